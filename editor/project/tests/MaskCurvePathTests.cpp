#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "editor/project/Mask.h"

namespace {

using kvr::project::Mask;
using kvr::project::MaskCombine;
using kvr::project::MaskContour;
using kvr::project::MaskFalloff;
using kvr::project::MaskShape;

// Contours 1 and 12; point 3 belongs to contour 1 and point 9 to contour 12.
Mask TwoContours() {
    Mask m = kvr::project::MakeMask(MaskShape::Brush, 100, 1);
    MaskContour twelve = kvr::project::MakeMask(MaskShape::Ellipse, 100, 12).contours[0];
    twelve.combine = MaskCombine::Subtract;
    twelve.enabled = false;
    kvr::project::MaskPoint three;
    three.id = 3;
    kvr::project::MaskPoint nine;
    nine.id = 9;
    m.contours[0].points = {three};
    twelve.points = {nine};
    m.contours.push_back(twelve);
    m.falloff = MaskFalloff::EaseIn;
    return m;
}

TEST(MaskCurvePath, PathsNameExactlyOneCurve) {
    Mask m = TwoContours();
    m.optionCurves[L"Invert"] = vy::Curve{1, {}};
    m.contours[1].optionCurves[L"Combine"] = vy::Curve{1, {}};
    MaskContour& one = m.contours[0];
    MaskContour& twelve = m.contours[1];
    struct Case {
        const wchar_t* path;
        const vy::Curve* expected;
    };
    const Case cases[] = {
        {L"Feather", &m.feather},
        {L"Expand", &m.expand},
        {L"Opacity", &m.opacity},
        {L"Threshold", &m.threshold},
        {L"Invert", &m.optionCurves[L"Invert"]},
        {L"Contour 1/Opacity", &one.opacity},
        {L"Contour 1/Position X", &one.x},
        {L"Contour 1/Brush Size", &one.brushSize},
        {L"Contour 12/Width", &twelve.width},
        {L"Contour 12/Combine", &twelve.optionCurves[L"Combine"]},
        {L"Contour 1/Point 3/Out X", &one.points[0].outX},
        {L"Contour 12/Point 9/In Y", &twelve.points[0].inY},
        {L"Contour 1/Point 9/In Y", nullptr},
        {L"Contour 1/Point 3/Z", nullptr},
        {L"Contour 1/Scale", nullptr},
        {L"contour 1/Opacity", nullptr},
        {L"Contour 1/opacity", nullptr},
        {L"Contour 2/Width", nullptr},
        {L"Contour 1/Combine", nullptr},
        {L"Blur", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.path).size());
        EXPECT_EQ(kvr::project::ResolveMaskCurve(m, c.path), c.expected)
            << std::string(c.path, c.path + std::wcslen(c.path));
        EXPECT_EQ(kvr::project::ResolveMaskCurve(static_cast<const Mask&>(m), c.path), c.expected);
    }
}

TEST(MaskCurvePath, OptionValuesComeFromCurvesOnceAnimated) {
    Mask m = TwoContours();
    struct Case {
        const wchar_t* name;
        double expected;
    };
    const Case staticValues[] = {
        {L"Falloff", 2},
        {L"Direction", 0},
        {L"Enabled", 1},
        {L"Invert", 0},
        {L"Antialias", 1},
        {L"Contour 12/Enabled", 0},
        {L"Contour 12/Combine", 1},
        {L"Contour 1/Combine", 0},
        {L"Feather", 0},
        {L"Contour 1/Brush Size", 24},
        {L"Blur", -1},
        {L"Contour 5/Enabled", -1},
    };
    for (const Case& c : staticValues) {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        EXPECT_EQ(kvr::project::MaskOptionValue(m, c.name, 0), c.expected);
    }

    EXPECT_FALSE(kvr::project::EnableMaskOptionAnimation(m, L"Blur"));
    EXPECT_FALSE(kvr::project::EnableMaskOptionAnimation(m, L"Feather"));
    EXPECT_FALSE(kvr::project::EnableMaskOptionAnimation(m, L"Contour 1/Opacity"));
    ASSERT_TRUE(kvr::project::EnableMaskOptionAnimation(m, L"Falloff"));
    EXPECT_EQ(m.optionCurves.at(L"Falloff").constant, 2);
    m.optionCurves[L"Falloff"].SetKey(500, 3, vy::Interpolation::Hold);
    ASSERT_TRUE(kvr::project::EnableMaskOptionAnimation(m, L"Falloff"));  // the existing curve stays
    EXPECT_EQ(kvr::project::MaskOptionValue(m, L"Falloff", 600), 3);
    m.falloff = MaskFalloff::Linear;
    EXPECT_EQ(kvr::project::MaskOptionValue(m, L"Falloff", 600), 3);

    ASSERT_TRUE(kvr::project::EnableMaskOptionAnimation(m, L"Contour 12/Combine"));
    EXPECT_EQ(m.contours[1].optionCurves.at(L"Combine").constant, 1);
    EXPECT_TRUE(m.contours[0].optionCurves.empty());

    kvr::project::EnableAllMaskOptionAnimation(m);
    EXPECT_EQ(m.optionCurves.size(), 5u);
    EXPECT_EQ(m.contours[0].optionCurves.size(), 2u);
    EXPECT_EQ(m.contours[1].optionCurves.at(L"Enabled").constant, 0);
    EXPECT_EQ(m.optionCurves.at(L"Falloff").keys.size(), 1u);
    std::string error;
    EXPECT_TRUE(kvr::project::ValidateMask(m, &error)) << error;
}

}  // namespace
