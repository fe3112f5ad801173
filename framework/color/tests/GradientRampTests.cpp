#include "framework/color/GradientRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using vy::color::GradientColorStopValue;
using vy::color::GradientOpacityStopValue;
using vy::color::GradientRamp;
using vy::color::GradientShape;
using vy::color::GradientSpace;
using vy::color::GradientStopInterpolation;

GradientRamp BlackToWhite(GradientSpace space, double midpoint = 50,
                          GradientStopInterpolation interpolation = GradientStopInterpolation::Linear) {
    GradientRamp ramp;
    ramp.space = space;
    // Stored out of order: sampling orders them by position.
    ramp.colorStops = {{100, 1, 1, 1, 50, GradientStopInterpolation::Linear},
                       {0, 0, 0, 0, midpoint, interpolation}};
    return ramp;
}

TEST(GradientRamp, ColoursBlendBetweenTheStopsAroundTheCoordinate) {
    struct Case {
        const char* label;
        GradientRamp ramp;
        double u;
        double red;
    };
    GradientRamp single;
    single.colorStops = {{40, 0.3, 0.6, 0.9}};
    GradientRamp together = BlackToWhite(GradientSpace::Srgb);
    together.colorStops[0].position = 50.000000001;
    together.colorStops.push_back({50, 0.5, 0.5, 0.5});
    GradientRamp unordered = BlackToWhite(GradientSpace::Srgb);
    unordered.colorStops[1].position = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"no stops give black", GradientRamp{}, 0.5, 0},
        {"one stop gives its colour", single, 0.9, 0.3},
        {"before the first stop", BlackToWhite(GradientSpace::Srgb), -1, 0},
        {"after the last stop", BlackToWhite(GradientSpace::Srgb), 2, 1},
        {"half way in sRGB", BlackToWhite(GradientSpace::Srgb), 0.5, 0.5},
        {"half way in linear light", BlackToWhite(GradientSpace::Linear), 0.5, vy::color::LinearToSrgb(0.5)},
        {"a midpoint at a quarter is half done there", BlackToWhite(GradientSpace::Srgb, 25), 0.25, 0.5},
        {"hold keeps the left colour", BlackToWhite(GradientSpace::Srgb, 50, GradientStopInterpolation::Hold),
         0.9, 0},
        {"smooth eases", BlackToWhite(GradientSpace::Srgb, 50, GradientStopInterpolation::Smooth), 0.25,
         3 * 0.0625 - 2 * 0.015625},
        {"a position that is not a number picks a stop and reads nothing outside", unordered, 0.5, 1},
        {"stops closer than a billionth take the right one", together, 0.5 + 5e-12, 1},
    };
    for (const Case& c : cases) {
        const auto sample = vy::color::SampleGradientRamp(c.ramp, c.u);
        EXPECT_NEAR(sample[0], c.red, 1e-9) << c.label;
        EXPECT_EQ(sample[3], 1) << c.label;
    }
}

TEST(GradientRamp, OklabFollowsThePublishedTransform) {
    struct Case {
        std::array<double, 3> rgb;
        std::array<double, 3> lab;
    };
    const Case cases[] = {
        {{1, 1, 1}, {1.0, 0.0, 0.0}},
        {{1, 0, 0}, {0.627955, 0.224863, 0.125846}},
        {{0, 1, 0}, {0.866440, -0.233888, 0.179498}},
        {{0, 0, 1}, {0.452014, -0.032457, -0.311528}},
    };
    for (const Case& c : cases) {
        const auto lab = vy::color::LinearSrgbToOklab(c.rgb);
        const auto back = vy::color::OklabToLinearSrgb(lab);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lab[i], c.lab[i], 1e-4) << i;
            EXPECT_NEAR(back[i], c.rgb[i], 1e-6) << i;
        }
    }
    // Red to blue half way in Oklab is the colour whose OKLab value lies half way.
    GradientRamp ramp;
    ramp.space = GradientSpace::Oklab;
    ramp.colorStops = {{0, 1, 0, 0}, {100, 0, 0, 1}};
    const auto mid = vy::color::SampleGradientRamp(ramp, 0.5);
    const auto lab = vy::color::LinearSrgbToOklab(
        {vy::color::SrgbToLinear(mid[0]), vy::color::SrgbToLinear(mid[1]), vy::color::SrgbToLinear(mid[2])});
    EXPECT_NEAR(lab[0], (0.627955 + 0.452014) / 2, 1e-4);
    EXPECT_NEAR(lab[2], (0.125846 - 0.311528) / 2, 1e-4);
}

TEST(GradientRamp, AlphaFollowsTheOpacityStopsClamped) {
    GradientRamp ramp;
    EXPECT_EQ(vy::color::SampleGradientRamp(ramp, 0.5)[3], 1);
    ramp.opacityStops = {GradientOpacityStopValue{0, 100}, GradientOpacityStopValue{100, 0}};
    EXPECT_NEAR(vy::color::SampleGradientRamp(ramp, 0.25)[3], 0.75, 1e-12);
    ramp.opacityStops = {GradientOpacityStopValue{0, 250}};
    EXPECT_EQ(vy::color::SampleGradientRamp(ramp, 0.25)[3], 1);
    EXPECT_EQ(vy::color::GradientRampColorAt(ramp, 0.25), (vy::Color{0, 0, 0, 1}));
}

TEST(GradientRamp, ShapesMapPointsToCoordinates) {
    struct Case {
        GradientShape shape;
        double angle;
        double x;
        double y;
        double aspect;
        double u;
    };
    const Case cases[] = {
        {GradientShape::Linear, 0, 0.75, 0.5, 1, 0.75},
        {GradientShape::Linear, 0, 0.75, 0.5, 2, 1.0},
        {GradientShape::Linear, 90, 0.5, 0.75, 1, 0.75},
        {GradientShape::Radial, 0, 0.75, 0.5, 1, 0.5},
        {GradientShape::Angular, 0, 0.75, 0.5, 1, 0.5},
        {GradientShape::Reflected, 0, 0.25, 0.5, 1, 0.5},
        {GradientShape::Diamond, 0, 0.75, 0.75, 1, 1.0},
        {static_cast<GradientShape>(8), 0, 0.75, 0.5, 0, 0.75},
    };
    for (const Case& c : cases) {
        GradientRamp ramp;
        ramp.shape = c.shape;
        ramp.angle = c.angle;
        EXPECT_NEAR(vy::color::GradientPositionCoordinate(ramp, c.x, c.y, c.aspect), c.u, 1e-12)
            << static_cast<int>(c.shape) << " " << c.angle;
    }
    GradientRamp clamped;
    clamped.colorStops = {{0, 0, 0, 0}, {100, 1, 1, 1}};
    EXPECT_EQ(vy::color::SampleGradientRampAt(clamped, 5, 0.5, 1)[0], 1);
}

}  // namespace
