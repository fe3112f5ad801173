#include "editor/project/Mask.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

using kvr::project::Mask;
using kvr::project::MaskCombine;
using kvr::project::MaskContour;
using kvr::project::MaskPoint;
using kvr::project::MaskShape;
using kvr::project::MaskTrackFrame;

MaskContour TrackedContour() {
    MaskContour c;
    c.id = 2;
    c.shape = MaskShape::Object;
    c.x = vy::Curve{0.5, {}};
    c.x.SetKey(0, 0.5, vy::Interpolation::Linear);
    MaskPoint p;
    p.id = 3;
    p.x = vy::Curve{0.25, {}};
    c.points = {p};
    c.optionCurves[L"Combine"] = vy::Curve{1, {}};
    c.scoreWidth = 2;
    c.scoreHeight = 2;
    c.scores = {0, 64, 128, 255};
    c.model = "segmenter-v2";
    auto frames = std::make_shared<std::vector<MaskTrackFrame>>();
    frames->push_back({10, 0.1f, 0.2f, 1.0f, {}});
    c.trackingFrames = std::move(frames);
    return c;
}

TEST(Mask, TokensFollowTheEnumerationsAndUnknownValuesAreEmpty) {
    struct Case {
        uint32_t value;
        std::string shape;
        std::string combine;
    };
    const Case cases[] = {
        {0, "rectangle", "add"},
        {1, "ellipse", "subtract"},
        {2, "path", "intersect"},
        {3, "brush", "replace"},
        {4, "object", "exclude"},
        {5, "", ""},
        {7, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(kvr::project::MaskShapeKey(static_cast<MaskShape>(c.value)), c.shape);
        EXPECT_EQ(kvr::project::MaskCombineKey(static_cast<MaskCombine>(c.value)), c.combine);
    }
}

TEST(Mask, CopiesShareTrackingFramesButNothingElse) {
    Mask first;
    first.id = 1;
    first.name = L"Face";
    first.contours = {TrackedContour()};

    Mask copy = first;
    EXPECT_EQ(copy.contours[0].trackingFrames.get(), first.contours[0].trackingFrames.get());

    copy.name = L"Other";
    copy.contours[0].points[0].x.constant = 0.75;
    copy.contours[0].x.keys[0].value = 0.9;
    copy.contours[0].optionCurves[L"Enabled"] = vy::Curve{0, {}};
    copy.contours[0].scores[0] = 1;
    EXPECT_EQ(first.name, L"Face");
    EXPECT_EQ(first.contours[0].points[0].x.constant, 0.25);
    EXPECT_EQ(first.contours[0].x.keys[0].value, 0.5);
    EXPECT_EQ(first.contours[0].optionCurves.size(), 1u);
    EXPECT_EQ(first.contours[0].scores[0], 0);
}

TEST(Mask, MovingAContourEmptiesItsContainers) {
    MaskContour source = TrackedContour();
    const auto* frames = source.trackingFrames.get();
    MaskContour target = std::move(source);
    EXPECT_TRUE(source.points.empty());
    EXPECT_TRUE(source.scores.empty());
    EXPECT_TRUE(source.optionCurves.empty());
    EXPECT_TRUE(source.model.empty());
    EXPECT_EQ(source.trackingFrames, nullptr);
    EXPECT_EQ(target.trackingFrames.get(), frames);
    EXPECT_EQ(target.points.size(), 1u);

    MaskContour assigned;
    assigned = std::move(target);
    EXPECT_TRUE(target.points.empty());
    EXPECT_EQ(assigned.scores.size(), 4u);
}

}  // namespace
