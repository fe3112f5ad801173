#include "framework/color/GradientRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using vy::color::GradientColorStopValue;
using vy::color::GradientOpacityStopValue;
using vy::color::GradientRamp;
using vy::color::GradientRepeat;
using vy::color::GradientShape;
using vy::color::GradientSpace;
using vy::color::GradientStopInterpolation;

GradientRamp BlackToWhite(GradientSpace space, double midpoint = 50,
                          GradientStopInterpolation first = GradientStopInterpolation::Linear) {
    GradientRamp ramp;
    ramp.space = space;
    ramp.colorStops = {{0, 0, 0, 0, midpoint, first}, {100, 1, 1, 1, 50, GradientStopInterpolation::Linear}};
    return ramp;
}

TEST(GradientRamp, ARampWithoutStopsIsOpaqueBlack) {
    const auto c = vy::color::SampleGradientRamp(GradientRamp{}, 0.5);
    EXPECT_EQ(c, (std::array<double, 4>{0, 0, 0, 1}));
}

TEST(GradientRamp, TheMiddleOfBlackToWhiteDependsOnTheSpace) {
    struct Case {
        const char* label;
        GradientSpace space;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {"sRGB", GradientSpace::Srgb, 0.5, 1e-12},
        {"Linear", GradientSpace::Linear, 0.7354, 1e-3},
        {"Oklab", GradientSpace::Oklab, 0.389, 1e-3},
    };
    for (const Case& c : cases) {
        const auto color = vy::color::SampleGradientRamp(BlackToWhite(c.space), 0.5);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(color[i], c.expected, c.tolerance) << c.label;
        EXPECT_EQ(color[3], 1.0) << c.label;
    }
}

TEST(GradientRamp, AMidpointMovesWhereTheBlendIsHalfDone) {
    for (GradientSpace space : {GradientSpace::Srgb, GradientSpace::Linear, GradientSpace::Oklab}) {
        const auto even = vy::color::SampleGradientRamp(BlackToWhite(space), 0.5);
        const auto early = vy::color::SampleGradientRamp(BlackToWhite(space, 25), 0.25);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(early[i], even[i], 1e-12);
    }
}

TEST(GradientRamp, HoldKeepsTheLeftColourUpToTheNextStop) {
    const GradientRamp ramp = BlackToWhite(GradientSpace::Oklab, 50, GradientStopInterpolation::Hold);
    for (double t : {0.0, 0.3, 0.999})
        EXPECT_NEAR(vy::color::SampleGradientRamp(ramp, t)[0], 0.0, 1e-12) << t;
    EXPECT_NEAR(vy::color::SampleGradientRamp(ramp, 1.0)[0], 1.0, 1e-9);
}

TEST(GradientRamp, SmoothEasesTheBlendButKeepsItsMiddle) {
    const GradientRamp smooth = BlackToWhite(GradientSpace::Srgb, 50, GradientStopInterpolation::Smooth);
    EXPECT_NEAR(vy::color::SampleGradientRamp(smooth, 0.5)[0], 0.5, 1e-12);
    EXPECT_NEAR(vy::color::SampleGradientRamp(smooth, 0.25)[0], 0.15625, 1e-12);
}

TEST(GradientRamp, StopsAreOrderedByOffsetAndEqualOffsetsKeepListOrder) {
    GradientRamp ramp;
    ramp.space = GradientSpace::Srgb;
    ramp.colorStops = {{60, 0, 0, 1}, {30, 1, 0, 0}, {30, 0, 1, 0}};
    const auto at30 = vy::color::SampleGradientRamp(ramp, 0.3);
    EXPECT_EQ(at30[0], 1.0);
    EXPECT_EQ(at30[1], 0.0);
    const auto at45 = vy::color::SampleGradientRamp(ramp, 0.45);
    EXPECT_NEAR(at45[1], 0.5, 1e-12);
    EXPECT_NEAR(at45[2], 0.5, 1e-12);
}

TEST(GradientRamp, OpacityBlendsDirectlyAndStaysInsideZeroToOne) {
    GradientRamp ramp;
    ramp.opacityStops = {{0, 0}, {100, 100}};
    EXPECT_NEAR(vy::color::SampleGradientRamp(ramp, 0.25)[3], 0.25, 1e-12);
    ramp.opacityStops = {{0, -50}, {100, 250}};
    EXPECT_EQ(vy::color::SampleGradientRamp(ramp, 0.0)[3], 0.0);
    EXPECT_EQ(vy::color::SampleGradientRamp(ramp, 1.0)[3], 1.0);
}

TEST(GradientRamp, FoldingFollowsRepeatAndReverse) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        GradientRepeat repeat;
        bool reverse;
        double t;
        double expected;
    };
    const Case cases[] = {
        {"repeat past one", GradientRepeat::Repeat, false, 1.25, 0.25},
        {"repeat at one", GradientRepeat::Repeat, false, 1.0, 0.0},
        {"repeat below zero", GradientRepeat::Repeat, false, -0.25, 0.75},
        {"mirror at one and a half", GradientRepeat::Mirror, false, 1.5, 0.5},
        {"mirror at two", GradientRepeat::Mirror, false, 2.0, 0.0},
        {"mirror below zero", GradientRepeat::Mirror, false, -0.5, 0.5},
        {"clamp", GradientRepeat::Clamp, false, 1.5, 1.0},
        {"not a number", GradientRepeat::Clamp, false, nan, 0.0},
        {"not a number reversed", GradientRepeat::Clamp, true, nan, 1.0},
        {"reverse", GradientRepeat::Repeat, true, 0.25, 0.75},
    };
    for (const Case& c : cases) {
        GradientRamp ramp;
        ramp.repeat = c.repeat;
        ramp.reverse = c.reverse;
        EXPECT_DOUBLE_EQ(vy::color::NormalizeGradientCoordinate(ramp, c.t), c.expected) << c.label;
    }
}

TEST(GradientRamp, EachShapeMeasuresItsPositionFromTheCentre) {
    struct Case {
        const char* label;
        GradientShape shape;
        double angle, scale, aspect;
        double x, y, frameAspect;
        double expected;
    };
    const Case cases[] = {
        {"linear left edge", GradientShape::Linear, 0, 100, 100, 0, 0.5, 1, 0},
        {"linear centre", GradientShape::Linear, 0, 100, 100, 0.5, 0.5, 1, 0.5},
        {"linear on a wide frame spans one height", GradientShape::Linear, 0, 100, 100, 0.5 + 0.5 / 1.7778,
         0.5, 1.7778, 1},
        {"linear turned a quarter runs downwards", GradientShape::Linear, 90, 100, 100, 0.5, 1, 1, 1},
        {"radial centre", GradientShape::Radial, 0, 100, 100, 0.5, 0.5, 1, 0},
        {"radial half to the right", GradientShape::Radial, 0, 100, 100, 1, 0.5, 1, 1},
        {"angular positive u", GradientShape::Angular, 0, 100, 100, 0.75, 0.5, 1, 0.5},
        {"angular below", GradientShape::Angular, 0, 100, 100, 0.5, 0.75, 1, 0.75},
        {"reflected on the left", GradientShape::Reflected, 0, 100, 100, 0.25, 0.5, 1, 0.5},
        {"diamond diagonal", GradientShape::Diamond, 0, 100, 100, 0.75, 0.75, 1, 1},
        {"frame aspect 0 counts as 1", GradientShape::Radial, 0, 100, 100, 1, 0.5, 0, 1},
        {"aspect 0 counts as 1 percent", GradientShape::Radial, 0, 100, 0, 0.5, 0.51, 1, 2},
        {"scale 0 counts as 0.1 percent", GradientShape::Reflected, 0, 0, 100, 0.5005, 0.5, 1, 1},
    };
    for (const Case& c : cases) {
        GradientRamp ramp;
        ramp.shape = c.shape;
        ramp.angle = c.angle;
        ramp.scale = c.scale;
        ramp.aspect = c.aspect;
        EXPECT_NEAR(vy::color::GradientPositionCoordinate(ramp, c.x, c.y, c.frameAspect), c.expected, 1e-4)
            << c.label;
    }
    GradientRamp angular;
    angular.shape = GradientShape::Angular;
    const double negativeU = vy::color::GradientPositionCoordinate(angular, 0.25, 0.5, 1);
    EXPECT_TRUE(std::abs(negativeU) < 1e-12 || std::abs(negativeU - 1) < 1e-12) << negativeU;
}

TEST(GradientRamp, SamplingAFramePointPositionsFoldsAndSamples) {
    GradientRamp ramp = BlackToWhite(GradientSpace::Srgb);
    ramp.repeat = GradientRepeat::Repeat;
    EXPECT_NEAR(vy::color::SampleGradientRampAt(ramp, 0.25, 0.5, 1)[0], 0.25, 1e-12);
    ramp.scale = 50;  // two runs across the frame
    EXPECT_NEAR(vy::color::SampleGradientRampAt(ramp, 0.875, 0.5, 1)[0], 0.25, 1e-12);
    const vy::Color c = vy::color::GradientRampColorAt(BlackToWhite(GradientSpace::Srgb), 0.5);
    EXPECT_EQ(c, (vy::Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

TEST(GradientColorSpaces, OklabRoundTripsRandomColours) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> channel(-0.2, 1.2);
    for (int i = 0; i < 1000; ++i) {
        const double r = channel(random), g = channel(random), b = channel(random);
        for (GradientSpace space : {GradientSpace::Srgb, GradientSpace::Linear, GradientSpace::Oklab}) {
            double r2 = 0, g2 = 0, b2 = 0;
            vy::color::DecodeGradientColor(space, vy::color::EncodeGradientColor(space, r, g, b), &r2, &g2,
                                           &b2);
            ASSERT_NEAR(r2, r, 1e-8);
            ASSERT_NEAR(g2, g, 1e-8);
            ASSERT_NEAR(b2, b, 1e-8);
        }
    }
}

TEST(GradientColorSpaces, WhiteIsLightnessOneAndNegativeChannelsStayOnTheLinearSegment) {
    const auto white = vy::color::EncodeGradientColor(GradientSpace::Oklab, 1, 1, 1);
    EXPECT_NEAR(white.c0, 1.0, 1e-6);
    EXPECT_NEAR(white.c1, 0.0, 1e-6);
    EXPECT_NEAR(white.c2, 0.0, 1e-6);
    EXPECT_DOUBLE_EQ(vy::color::EncodeGradientColor(GradientSpace::Linear, -0.5, 0, 0).c0, -0.5 / 12.92);
}

}  // namespace
