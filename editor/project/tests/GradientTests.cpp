#include "editor/project/Gradient.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvr::project::Gradient;

TEST(Gradient, FlatGradientIsOneOpaqueColourInOklab) {
    const Gradient g = kvr::project::MakeFlatGradient(0.25, 0.5, 0.75);
    EXPECT_EQ(g.shape, kvr::project::GradientShape::Linear);
    EXPECT_EQ(g.repeat, kvr::project::GradientRepeat::Clamp);
    EXPECT_EQ(g.space, kvr::project::GradientSpace::Oklab);
    EXPECT_TRUE(g.dither);
    EXPECT_FALSE(g.reverse);
    EXPECT_EQ(g.angle.Evaluate(0), 0);
    EXPECT_EQ(g.centerX.Evaluate(0), 50);
    EXPECT_EQ(g.centerY.Evaluate(0), 50);
    EXPECT_EQ(g.scale.Evaluate(0), 100);
    EXPECT_EQ(g.aspect.Evaluate(0), 100);
    ASSERT_EQ(g.colorStops.size(), 2u);
    ASSERT_EQ(g.opacityStops.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& c = g.colorStops[i];
        EXPECT_EQ(c.id, i + 1);
        EXPECT_EQ(c.offset.Evaluate(0), i * 100.0);
        EXPECT_EQ(c.red.Evaluate(0), 0.25);
        EXPECT_EQ(c.green.Evaluate(0), 0.5);
        EXPECT_EQ(c.blue.Evaluate(0), 0.75);
        EXPECT_EQ(c.midpoint.Evaluate(0), 50);
        const auto& o = g.opacityStops[i];
        EXPECT_EQ(o.id, i + 3);
        EXPECT_EQ(o.offset.Evaluate(0), i * 100.0);
        EXPECT_EQ(o.alpha.Evaluate(0), 100);
        EXPECT_EQ(o.midpoint.Evaluate(0), 50);
    }
}

TEST(Gradient, SubPathsAddressGeometryAndStopChannels) {
    Gradient g = kvr::project::MakeFlatGradient(0, 0, 0);
    g.colorStops[1].id = 12;
    const Gradient& read = g;
    struct Case {
        const char* label;
        const wchar_t* path;
        const vy::Curve* expected;
    };
    const Case cases[] = {
        {"angle", L"Angle", &g.angle},
        {"centre with a trailing slash", L"Center X/", &g.centerX},
        {"centre y", L"Center Y", &g.centerY},
        {"scale", L"Scale", &g.scale},
        {"aspect", L"Aspect", &g.aspect},
        {"lower case", L"angle", nullptr},
        {"empty", L"", nullptr},
        {"a lone slash", L"/", nullptr},
        {"colour stop red", L"Color Stop 1/Red", &g.colorStops[0].red},
        {"colour stop with leading zeros", L"Color Stop 012/Midpoint", &g.colorStops[1].midpoint},
        {"colour stop offset", L"Color Stop 12/Offset", &g.colorStops[1].offset},
        {"colour stop blue", L"Color Stop 1/Blue", &g.colorStops[0].blue},
        {"colour stop green", L"Color Stop 1/Green", &g.colorStops[0].green},
        {"colour stop without that channel", L"Color Stop 1/Opacity", nullptr},
        {"colour stop id zero", L"Color Stop 0/Red", nullptr},
        {"colour stop without an id", L"Color Stop /Red", nullptr},
        {"colour stop that is missing", L"Color Stop 2/Red", nullptr},
        {"colour stop id past 64 bits", L"Color Stop 18446744073709551617/Red", nullptr},
        {"colour stop id with a sign", L"Color Stop +1/Red", nullptr},
        {"opacity stop opacity", L"Opacity Stop 4/Opacity", &g.opacityStops[1].alpha},
        {"opacity stop midpoint", L"Opacity Stop 3/Midpoint", &g.opacityStops[0].midpoint},
        {"opacity stop without that channel", L"Opacity Stop 3/Red", nullptr},
        {"a value name holding a slash", L"Color Stop 1/Red/", nullptr},
        {"unknown stop kind", L"Colour Stop 1/Red", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvr::project::ResolveGradientCurve(g, c.path), c.expected) << c.label;
        EXPECT_EQ(kvr::project::ResolveGradientCurve(read, c.path), c.expected) << c.label;
    }
}

TEST(Gradient, CurvePathsFollowStopIdsAndLabelsFollowTheirPlaceAtTheTime) {
    Gradient g = kvr::project::MakeFlatGradient(1, 1, 1);
    // Colour stop 2 starts right of stop 1 and crosses it by one second.
    g.colorStops[1].offset = vy::Curve{100, {}};
    g.colorStops[1].offset.SetKeyValue(0, 100);
    g.colorStops[1].offset.SetKeyValue(vy::kTicksPerSecond, 0);
    g.colorStops[0].offset = vy::Curve{50, {}};
    struct Case {
        const char* label;
        std::int64_t time;
        std::size_t index;
        const wchar_t* path;
        const wchar_t* entryLabel;
        double minimum;
        double maximum;
        double defaultValue;
        double step;
    };
    const Case cases[] = {
        {"angle first", 0, 0, L"Angle", L"Angle", 0, 360, 0, 0.5},
        {"aspect last of the geometry", 0, 4, L"Aspect", L"Aspect", 10, 400, 100, 0.4},
        {"stop 1 first at the start", 0, 5, L"Color Stop 1/Offset", L"Color 1 Offset", 0, 100, 0, 0.3},
        {"stop 2 second at the start", 0, 11, L"Color Stop 2/Red", L"Color 2 Red", 0, 1, 1, 0.005},
        {"stop 2 first once it crossed", vy::kTicksPerSecond, 6, L"Color Stop 2/Red", L"Color 1 Red", 0, 1, 1,
         0.005},
        {"opacity stops after the colour stops", 0, 15, L"Opacity Stop 3/Offset", L"Opacity 1 Offset", 0, 100,
         0, 0.3},
        {"opacity value", 0, 19, L"Opacity Stop 4/Opacity", L"Opacity 2 Opacity", 0, 100, 100, 0.4},
        {"midpoint last", 0, 20, L"Opacity Stop 4/Midpoint", L"Opacity 2 Midpoint", 1, 99, 50, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto entries = kvr::project::GradientCurvePaths(g, c.time);
        ASSERT_EQ(entries.size(), 21u);
        const auto& e = entries[c.index];
        EXPECT_EQ(e.path, c.path);
        EXPECT_EQ(e.label, c.entryLabel);
        EXPECT_EQ(e.minimum, c.minimum);
        EXPECT_EQ(e.maximum, c.maximum);
        EXPECT_EQ(e.defaultValue, c.defaultValue);
        EXPECT_EQ(e.step, c.step);
        EXPECT_NE(kvr::project::ResolveGradientCurve(g, e.path), nullptr);
    }
    EXPECT_EQ(kvr::project::GradientCurvePaths(Gradient{}, 0).size(), 5u);
}

}  // namespace
