#include "editor/media/FollowCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kvr::media {
namespace {

std::vector<FollowInputSample> Moving(int count, double step) {
    std::vector<FollowInputSample> inputs;
    for (int i = 0; i < count; ++i) inputs.push_back({0.2 + step * i, 0.5, true});
    return inputs;
}

TEST(FollowCameraTest, AimPathHoldsGapsAndFollowsOutsideTheDeadZone) {
    struct Case {
        const char* label;
        std::vector<FollowInputSample> inputs;
        double deadZone;
        double smoothing;
        std::vector<FollowAimSample> expected;
    };
    const Case cases[] = {
        {"gaps hold the last valid position",
         {{0.3, 0.4, true}, {0.9, 0.9, false}, {0.1, 0.1, false}, {0.7, 0.6, true}},
         0,
         0,
         {{0.3, 0.4}, {0.3, 0.4}, {0.3, 0.4}, {0.7, 0.6}}},
        {"samples before the first valid one take its position",
         {{0.9, 0.9, false}, {0.2, 0.8, true}},
         0,
         0,
         {{0.2, 0.8}, {0.2, 0.8}}},
        {"no valid sample aims at the centre",
         {{0.1, 0.2, false}, {0.3, 0.4, false}},
         0.1,
         1,
         {{0.5, 0.5}, {0.5, 0.5}}},
        {"smoothing 0.1 has radius 0",
         {{0.1, 0.1, true}, {0.9, 0.9, true}},
         0,
         0.1,
         {{0.1, 0.1}, {0.9, 0.9}}},
        {"empty input", {}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<FollowAimSample> out;
        BuildFollowAim(c.inputs, c.deadZone, c.smoothing, out);
        ASSERT_EQ(out.size(), c.expected.size()) << c.label;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].x, c.expected[i].x, 1e-12) << c.label << " #" << i;
            EXPECT_NEAR(out[i].y, c.expected[i].y, 1e-12) << c.label << " #" << i;
        }
    }
}

TEST(FollowCameraTest, AimTrailsAMovingSubjectByExactlyTheDeadZone) {
    const auto inputs = Moving(20, 0.01);
    std::vector<FollowAimSample> out;
    BuildFollowAim(inputs, 0.05, 0, out);
    for (size_t i = 0; i < inputs.size(); ++i) {
        const double expected = i <= 5 ? 0.2 : inputs[i].x - 0.05;
        EXPECT_NEAR(out[i].x, expected, 1e-9) << i;
    }
}

TEST(FollowCameraTest, FullSmoothingAveragesOverFortyFiveSamplesEachSide) {
    // A step from 0 to 1 in the middle of 200 samples: the smoothed value at the step is one half, and
    // sigma 18 leaves a visible ramp 30 samples away.
    std::vector<FollowInputSample> inputs;
    for (int i = 0; i < 200; ++i) inputs.push_back({i < 100 ? 0.0 : 1.0, 0.5, true});
    std::vector<FollowAimSample> out;
    BuildFollowAim(inputs, 0, 1, out);
    double weights = 0;
    double upper = 0;
    for (int k = -45; k <= 45; ++k) {
        const double w = std::exp(-(k * k) / (2.0 * 18 * 18));
        weights += w;
        if (99 + k >= 100) upper += w;
    }
    EXPECT_NEAR(out[99].x, upper / weights, 1e-12);
    EXPECT_NEAR(out[0].x, 0.0, 1e-12);
    EXPECT_NEAR(out[199].x, 1.0, 1e-12);
}

TEST(FollowCameraTest, CropCentresStayInsideThePicture) {
    struct Case {
        const char* label;
        FollowAimSample aim;
        double zoom, offsetX, offsetY;
        FollowCameraSample expected;
    };
    const Case cases[] = {
        {"zoom 2 clamps into the picture", {0.1, 0.9}, 2, 0, 0, {0.25, 0.75}},
        {"zoom below 1 counts as 1", {0.1, 0.9}, 0.5, 0, 0, {0.5, 0.5}},
        {"offset 0.5 puts the subject on the right edge", {0.6, 0.5}, 2, 0.5, 0, {0.35, 0.5}},
        {"offset -0.5 on the top edge", {0.5, 0.5}, 2, 0, -0.5, {0.5, 0.75}},
        {"offsets beyond a half are clamped", {0.5, 0.5}, 4, 3, 0, {0.375, 0.5}},
    };
    for (const Case& c : cases) {
        const FollowCameraSample got = FinishFollowCamera(c.aim, c.zoom, c.offsetX, c.offsetY);
        EXPECT_NEAR(got.x, c.expected.x, 1e-12) << c.label;
        EXPECT_NEAR(got.y, c.expected.y, 1e-12) << c.label;
    }
}

TEST(FollowCameraTest, WholePathScalesTheDeadZoneByTheCrop) {
    // Zoom 2: half-size 0.25, dead zone 0.2 of it = 0.05 picture units.
    const auto inputs = Moving(20, 0.01);
    FollowCameraSettings settings;
    settings.zoom = 2;
    settings.deadZone = 0.2;
    std::vector<FollowCameraSample> out;
    BuildFollowCamera(inputs, settings, out);
    ASSERT_EQ(out.size(), inputs.size());
    EXPECT_NEAR(out[0].x, 0.25, 1e-12);  // aim 0.2 clamped to the half-size
    EXPECT_NEAR(out[19].x, inputs[19].x - 0.05, 1e-9);
    BuildFollowCamera({}, settings, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace kvr::media
