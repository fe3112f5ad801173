#include "editor/project/GradientSampling.h"

#include <gtest/gtest.h>

namespace kvr::project {
namespace {

TEST(GradientSamplingTest, EvaluatesEveryValueAtTheTimeAndSamplesIt) {
    Gradient gradient = MakeFlatGradient(1, 0, 0);
    gradient.space = GradientSpace::Srgb;
    gradient.colorStops[1].green.SetKey(0, 0, vy::Interpolation::Linear);
    gradient.colorStops[1].green.SetKey(100, 1, vy::Interpolation::Linear);
    gradient.angle.constant = 30;

    const vy::color::GradientRamp ramp = EvaluateGradient(gradient, 50);
    EXPECT_EQ(ramp.space, vy::color::GradientSpace::Srgb);
    EXPECT_EQ(ramp.angle, 30);
    ASSERT_EQ(ramp.colorStops.size(), 2u);
    EXPECT_DOUBLE_EQ(ramp.colorStops[1].green, 0.5);
    ASSERT_EQ(ramp.opacityStops.size(), 2u);
    EXPECT_EQ(ramp.opacityStops[0].alpha, 100);

    struct Case {
        std::int64_t time;
        double coordinate;
        float green;
    };
    for (const Case& c : {Case{0, 0.5, 0}, Case{100, 1, 1}, Case{100, 0.5, 0.5}, Case{100, 0, 0}}) {
        const vy::Color color = GradientColorAt(gradient, c.time, c.coordinate);
        EXPECT_FLOAT_EQ(color.r, 1) << c.time << " " << c.coordinate;
        EXPECT_NEAR(color.g, c.green, 1e-6) << c.time << " " << c.coordinate;
        EXPECT_FLOAT_EQ(color.a, 1);
    }
}

}  // namespace
}  // namespace kvr::project
