#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "editor/project/Gradient.h"

namespace {

using kvr::project::Gradient;
using kvr::project::GradientRepeat;
using kvr::project::GradientShape;
using kvr::project::GradientSpace;
using kvr::project::GradientStopInterpolation;

TEST(GradientOperations, AGradientBuiltWithoutArgumentsIsACentredDitheredOklabRampWithoutStops) {
    const Gradient g;
    EXPECT_EQ(g.space, GradientSpace::Oklab);
    EXPECT_TRUE(g.dither);
    EXPECT_EQ(kvr::project::NextGradientStopId(g), 1u);
    EXPECT_TRUE(g.ColorOrder(0).empty());
    EXPECT_TRUE(g.OpacityOrder(0).empty());
    EXPECT_TRUE(kvr::project::GradientStopIds(g).empty());
    const auto ramp = kvr::project::EvaluateGradient(g, 0);
    EXPECT_TRUE(ramp.colorStops.empty());
    EXPECT_TRUE(ramp.opacityStops.empty());
    EXPECT_EQ(ramp.centerX, 50);
    EXPECT_EQ(ramp.scale, 100);
    EXPECT_EQ(ramp.aspect, 100);
    EXPECT_EQ(kvr::project::GradientCurvePaths(g, 0).size(), 5u);
    const kvr::project::GradientColorStop stop;
    EXPECT_EQ(stop.red.Evaluate(0), 1);
    EXPECT_EQ(stop.midpoint.Evaluate(0), 50);
    EXPECT_EQ(kvr::project::GradientOpacityStop{}.alpha.Evaluate(0), 100);
}

TEST(GradientOperations, StopsAreFoundByNonzeroIdAndNewIdsNeverRepeat) {
    Gradient g = kvr::project::MakeFlatGradient(1, 0, 0);
    g.colorStops[1].id = 5;
    g.opacityStops[0].id = 9;
    EXPECT_EQ(g.FindColorStop(0), nullptr);
    EXPECT_EQ(g.FindOpacityStop(0), nullptr);
    EXPECT_EQ(g.FindColorStop(5), &g.colorStops[1]);
    EXPECT_EQ(std::as_const(g).FindOpacityStop(9), &g.opacityStops[0]);
    EXPECT_EQ(g.FindColorStop(9), nullptr);
    EXPECT_EQ(kvr::project::GradientStopIds(g), (std::vector<std::uint64_t>{1, 5, 9, 4}));
    EXPECT_EQ(kvr::project::NextGradientStopId(g), 10u);

    // The last 64-bit id leaves no id past it: the smallest free one is taken.
    g.colorStops[0].id = std::numeric_limits<std::uint64_t>::max();
    g.colorStops[1].id = 1;
    g.opacityStops[0].id = 2;
    EXPECT_EQ(kvr::project::NextGradientStopId(g), 3u);
}

TEST(GradientOperations, EvaluationCopiesEveryValueAtTheTimeInStorageOrder) {
    Gradient g = kvr::project::MakeFadeGradient(0.2, 0.4, 0.6);
    g.shape = GradientShape::Radial;
    g.reverse = true;
    g.colorStops[0].offset.SetKey(0, 80, vy::Interpolation::Linear);
    g.colorStops[0].offset.SetKey(100, 120, vy::Interpolation::Linear);
    g.colorStops[1].interpolation = GradientStopInterpolation::Hold;
    g.angle.constant = 45;
    const auto ramp = kvr::project::EvaluateGradient(g, 50);
    EXPECT_EQ(ramp.shape, GradientShape::Radial);
    EXPECT_TRUE(ramp.reverse);
    EXPECT_TRUE(ramp.dither);
    EXPECT_EQ(ramp.angle, 45);
    ASSERT_EQ(ramp.colorStops.size(), 2u);
    EXPECT_EQ(ramp.colorStops[0].offset, 100);  // neither sorted nor clamped
    EXPECT_EQ(ramp.colorStops[0].red, 0.2);
    EXPECT_EQ(ramp.colorStops[1].offset, 100);
    EXPECT_EQ(ramp.colorStops[1].interpolation, GradientStopInterpolation::Hold);
    ASSERT_EQ(ramp.opacityStops.size(), 2u);
    EXPECT_EQ(ramp.opacityStops[1].alpha, 0);
    EXPECT_EQ(ramp.colorStops.capacity(), 2u);
}

TEST(GradientOperations, FactoryGradientsShareTheirGeometryAndStopIds) {
    struct Case {
        const char* label;
        Gradient gradient;
        GradientSpace space;
        std::array<double, 3> first;
        std::array<double, 3> last;
        double endOpacity;
    };
    const Case cases[] = {
        {"flat",
         kvr::project::MakeFlatGradient(0.1, 0.2, 0.3),
         GradientSpace::Oklab,
         {0.1, 0.2, 0.3},
         {0.1, 0.2, 0.3},
         100},
        {"fade",
         kvr::project::MakeFadeGradient(0.1, 0.2, 0.3),
         GradientSpace::Oklab,
         {0.1, 0.2, 0.3},
         {0.1, 0.2, 0.3},
         0},
        {"value", kvr::project::MakeValueGradient(), GradientSpace::Srgb, {0, 0, 0}, {1, 1, 1}, 100},
        {"default", kvr::project::MakeDefaultGradient(), GradientSpace::Oklab, {0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        const Gradient& g = c.gradient;
        EXPECT_EQ(g.space, c.space) << c.label;
        EXPECT_EQ(kvr::project::GradientStopIds(g), (std::vector<std::uint64_t>{1, 2, 3, 4})) << c.label;
        const auto ramp = kvr::project::EvaluateGradient(g, 0);
        EXPECT_TRUE(ramp.dither && !ramp.reverse && ramp.shape == GradientShape::Linear) << c.label;
        EXPECT_EQ(ramp.colorStops[0].red, c.first[0]) << c.label;
        EXPECT_EQ(ramp.colorStops[1].blue, c.last[2]) << c.label;
        EXPECT_EQ(ramp.colorStops[1].offset, 100) << c.label;
        EXPECT_EQ(ramp.colorStops[0].midpoint, 50) << c.label;
        EXPECT_EQ(ramp.opacityStops[0].alpha, 100) << c.label;
        EXPECT_EQ(ramp.opacityStops[1].alpha, c.endOpacity) << c.label;
        for (const auto& s : g.colorStops)
            EXPECT_TRUE(s.offset.keys.empty() && s.red.keys.empty()) << c.label;
    }
}

TEST(GradientOperations, DisplayNamesReadBackExactlyAndFallBackOutsideTheTable) {
    EXPECT_EQ(std::wstring(kvr::project::GradientShapeName(static_cast<GradientShape>(7))), L"Linear");
    EXPECT_EQ(std::wstring(kvr::project::GradientShapeName(GradientShape::Diamond)), L"Diamond");
    EXPECT_EQ(std::wstring(kvr::project::GradientSpaceName(static_cast<GradientSpace>(5))), L"Oklab");
    EXPECT_EQ(std::wstring(kvr::project::GradientSpaceName(GradientSpace::Srgb)), L"sRGB");
    EXPECT_EQ(std::wstring(kvr::project::GradientRepeatName(static_cast<GradientRepeat>(3))), L"Clamp");
    EXPECT_EQ(std::wstring(kvr::project::StopInterpolationName(GradientStopInterpolation::Smooth)),
              L"Smooth");
    EXPECT_EQ(std::wstring(kvr::project::StopInterpolationName(static_cast<GradientStopInterpolation>(9))),
              L"Linear");

    GradientRepeat repeat = GradientRepeat::Repeat;
    EXPECT_FALSE(kvr::project::GradientRepeatFromName(L"mirror", &repeat));
    EXPECT_EQ(repeat, GradientRepeat::Repeat);
    EXPECT_TRUE(kvr::project::GradientRepeatFromName(L"Mirror", &repeat));
    EXPECT_EQ(repeat, GradientRepeat::Mirror);
    GradientSpace space = GradientSpace::Oklab;
    EXPECT_FALSE(kvr::project::GradientSpaceFromName(L"srgb", &space));
    EXPECT_TRUE(kvr::project::GradientSpaceFromName(L"Linear", &space));
    EXPECT_EQ(space, GradientSpace::Linear);
    GradientShape shape = GradientShape::Radial;
    EXPECT_FALSE(kvr::project::GradientShapeFromName(L"Linear ", &shape));
    EXPECT_TRUE(kvr::project::GradientShapeFromName(L"Angular", &shape));
    EXPECT_EQ(shape, GradientShape::Angular);
    GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;
    EXPECT_TRUE(kvr::project::StopInterpolationFromName(L"Hold", &interpolation));
    EXPECT_EQ(interpolation, GradientStopInterpolation::Hold);
}

TEST(GradientOperations, CoordinatesNormalizeByRepeatAndReverseOnly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        GradientRepeat repeat;
        bool reverse;
        double in;
        double out;
    };
    const Case cases[] = {
        {GradientRepeat::Mirror, false, 1.5, 0.5},    {GradientRepeat::Mirror, false, 2.25, 0.25},
        {GradientRepeat::Repeat, false, -0.25, 0.75}, {GradientRepeat::Clamp, false, 1.3, 1},
        {GradientRepeat::Clamp, true, 0.2, 0.8},      {GradientRepeat::Clamp, false, nan, 0},
        {GradientRepeat::Repeat, true, nan, 1},       {static_cast<GradientRepeat>(9), false, 0.4, 0.4},
    };
    for (const Case& c : cases) {
        Gradient g = kvr::project::MakeValueGradient();
        g.repeat = c.repeat;
        g.reverse = c.reverse;
        g.scale.constant = 5;  // plays no part
        EXPECT_DOUBLE_EQ(kvr::project::NormalizeGradientCoordinate(g, c.in), c.out) << c.in;
    }
}

TEST(GradientOperations, SamplingWrappersEvaluateTheGradientAtTheTime) {
    Gradient g = kvr::project::MakeValueGradient();
    g.colorStops[1].red.SetKey(0, 1, vy::Interpolation::Linear);
    g.colorStops[1].red.SetKey(100, 0, vy::Interpolation::Linear);
    const auto atStart = kvr::project::SampleGradient(g, 0, 1);
    const auto atEnd = kvr::project::SampleGradient(g, 100, 1);
    EXPECT_EQ(atStart[0], 1);
    EXPECT_EQ(atEnd[0], 0);
    EXPECT_EQ(kvr::project::GradientColorAt(g, 100, 1), (vy::Color{0, 1, 1, 1}));
    EXPECT_DOUBLE_EQ(kvr::project::GradientPositionCoordinate(g, 0, 0.75, 0.5, 1), 0.75);
    const auto left = kvr::project::SampleGradientAt(g, 0, -3, 0.5, 1);  // clamped to the start
    EXPECT_EQ(left[0], 0);
    EXPECT_EQ(left[3], 1);
}

TEST(GradientOperations, MovingAGradientLeavesTheSourceWithoutStopsOrKeys) {
    Gradient source = kvr::project::MakeFlatGradient(1, 1, 1);
    source.angle.SetKey(0, 10, vy::Interpolation::Linear);
    Gradient target;
    target = std::move(source);
    EXPECT_EQ(target.colorStops.size(), 2u);
    EXPECT_EQ(target.angle.keys.size(), 1u);
    EXPECT_TRUE(source.colorStops.empty());    // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(source.opacityStops.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(source.angle.keys.empty());    // NOLINT(bugprone-use-after-move)
}

}  // namespace
