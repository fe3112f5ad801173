#include "framework/color/GradientRamp.h"

#include <gtest/gtest.h>

namespace vy::color {
namespace {

GradientRamp BlackToWhite(GradientSpace space, double midpoint = 50,
                          GradientStopInterpolation first = GradientStopInterpolation::Linear) {
    GradientRamp ramp;
    ramp.space = space;
    ramp.colorStops = {{100, 1, 1, 1, 50, GradientStopInterpolation::Linear}, {0, 0, 0, 0, midpoint, first}};
    return ramp;
}

TEST(GradientRampTest, ColoursBlendInTheRampSpace) {
    struct Case {
        const char* label;
        GradientRamp ramp;
        double t;
        double grey;
    };
    const Case cases[] = {
        {"sRGB halfway", BlackToWhite(GradientSpace::Srgb), 0.5, 0.5},
        {"linear light halfway", BlackToWhite(GradientSpace::Linear), 0.5, 0.7354},
        {"Oklab halfway", BlackToWhite(GradientSpace::Oklab), 0.5, 0.3885},
        {"midpoint 25 is half done at a quarter", BlackToWhite(GradientSpace::Srgb, 25), 0.25, 0.5},
        {"smooth blend", BlackToWhite(GradientSpace::Srgb, 50, GradientStopInterpolation::Smooth), 0.25,
         0.15625},
        {"hold keeps the left colour", BlackToWhite(GradientSpace::Srgb, 50, GradientStopInterpolation::Hold),
         0.99, 0},
        {"hold ends at the right stop",
         BlackToWhite(GradientSpace::Srgb, 50, GradientStopInterpolation::Hold), 1, 1},
        {"before the first stop", BlackToWhite(GradientSpace::Oklab), -3, 0},
        {"after the last stop", BlackToWhite(GradientSpace::Oklab), 7, 1},
    };
    for (const Case& c : cases) {
        const auto sample = SampleGradientRamp(c.ramp, c.t);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(sample[i], c.grey, 1e-3) << c.label;
        EXPECT_EQ(sample[3], 1.0) << c.label;
    }
}

TEST(GradientRampTest, StopsAndOpacityAtTheEdges) {
    GradientRamp ramp;
    auto empty = SampleGradientRamp(ramp, 0.5);
    EXPECT_EQ(empty, (std::array<double, 4>{0, 0, 0, 1}));

    ramp.space = GradientSpace::Srgb;
    ramp.colorStops = {{30, 1, 0, 0, 50, {}}, {30, 0, 1, 0, 50, {}}, {60, 0, 0, 1, 50, {}}};
    ramp.opacityStops = {{0, 0, 50, {}}, {100, 100, 50, {}}};
    const auto at = SampleGradientRamp(ramp, 0.3);
    EXPECT_EQ(at[0], 1.0);  // the earlier of the two stops at 30
    EXPECT_NEAR(at[3], 0.3, 1e-12);
    ramp.opacityStops = {{0, -50, 50, {}}, {100, 300, 50, {}}};
    EXPECT_EQ(SampleGradientRamp(ramp, 0)[3], 0.0);
    EXPECT_EQ(SampleGradientRamp(ramp, 1)[3], 1.0);
    const vy::Color color = GradientRampColorAt(ramp, 1);
    EXPECT_EQ(color.b, 1.0f);
    EXPECT_EQ(color.a, 1.0f);
}

TEST(GradientRampTest, SpacesRoundTrip) {
    for (GradientSpace space : {GradientSpace::Srgb, GradientSpace::Linear, GradientSpace::Oklab}) {
        double r = 0, g = 0, b = 0;
        DecodeGradientColor(space, EncodeGradientColor(space, 0.2, 0.6, 0.9), &r, &g, &b);
        EXPECT_NEAR(r, 0.2, 1e-6);
        EXPECT_NEAR(g, 0.6, 1e-6);
        EXPECT_NEAR(b, 0.9, 1e-6);
    }
}

}  // namespace
}  // namespace vy::color
