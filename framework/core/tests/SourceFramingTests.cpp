#include "framework/core/SourceFraming.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

using vy::FramingFit;
using vy::Rect;
using vy::SourceFraming;

TEST(SourceFraming, TokensRoundTripAndUnknownValuesReadAsFit) {
    for (FramingFit fit : {FramingFit::Fit, FramingFit::Fill, FramingFit::Stretch}) {
        FramingFit parsed = static_cast<FramingFit>(7);
        ASSERT_TRUE(vy::ParseFramingFitKey(vy::FramingFitKey(fit), &parsed));
        EXPECT_EQ(parsed, fit);
    }
    EXPECT_EQ(vy::FramingFitKey(static_cast<FramingFit>(9)), "fit");
    FramingFit kept = FramingFit::Stretch;
    EXPECT_FALSE(vy::ParseFramingFitKey("Fill", &kept));
    EXPECT_FALSE(vy::ParseFramingFitKey("", &kept));
    EXPECT_EQ(kept, FramingFit::Stretch);
    EXPECT_FALSE(vy::ParseFramingFitKey("fit", nullptr));
}

TEST(SourceFraming, FullFrameAndCropIgnoreTinyDifferences) {
    SourceFraming f;
    EXPECT_TRUE(f.IsFullFrame());
    EXPECT_FALSE(f.HasCrop());
    f.fit = FramingFit::Fill;
    f.width = 0.9995f;
    f.cropLeft = 0.00005f;
    EXPECT_TRUE(f.IsFullFrame());
    f.cropBottom = 0.01f;
    EXPECT_TRUE(f.HasCrop());
    EXPECT_FALSE(f.IsFullFrame());
    SourceFraming moved;
    moved.x = 0.01f;
    EXPECT_FALSE(moved.IsFullFrame());
}

TEST(SourceFraming, NormalizingKeepsTheBoxInsideAndLimitsCrops) {
    SourceFraming f;
    f.width = 2.0f;
    f.x = 0.5f;
    f.cropLeft = 0.6f;
    f.cropRight = 0.6f;
    f.cropTop = 0.95f;
    f.cropBottom = -0.2f;
    f.fit = static_cast<FramingFit>(5);
    vy::NormalizeSourceFraming(f);
    EXPECT_EQ(f.width, 1.0f);
    EXPECT_EQ(f.x, 0.0f);
    EXPECT_FLOAT_EQ(f.cropLeft, 0.45f);
    EXPECT_FLOAT_EQ(f.cropRight, 0.45f);
    EXPECT_FLOAT_EQ(f.cropTop, 0.9f);
    EXPECT_EQ(f.cropBottom, 0.0f);
    EXPECT_EQ(f.fit, FramingFit::Fit);

    SourceFraming odd;
    odd.x = std::numeric_limits<float>::quiet_NaN();
    odd.y = 0.99f;
    odd.width = std::numeric_limits<float>::infinity();
    odd.height = 0.01f;
    odd.cropTop = std::numeric_limits<float>::quiet_NaN();
    vy::NormalizeSourceFraming(odd);
    EXPECT_EQ(odd.x, 0.0f);
    EXPECT_EQ(odd.width, 1.0f);
    EXPECT_EQ(odd.height, 0.05f);
    EXPECT_FLOAT_EQ(odd.y, 0.95f);
    EXPECT_EQ(odd.cropTop, 0.0f);
}

TEST(SourceFraming, BoxAndSourceRectangles) {
    SourceFraming f;
    f.x = 0.5f;
    f.y = 0.25f;
    f.width = 0.5f;
    f.height = 0.5f;
    EXPECT_EQ(vy::SourceFramingBox(f, {10, 20, 1920, 1080}), (Rect{970, 290, 960, 540}));
    f.cropLeft = 0.25f;
    f.cropTop = 0.5f;
    EXPECT_EQ(vy::SourceFramingSourceRect(f, 1000, 800), (Rect{250, 400, 750, 400}));
    EXPECT_EQ(vy::SourceFramingSourceRect(f, -5, 0), (Rect{0, 0, 1, 1}));
}

TEST(SourceFraming, FitScalesKeepOrCoverTheAspect) {
    auto [fx, fy] = vy::EvaluateFramingScale(FramingFit::Fit, 1920, 1080, 1080, 1920);
    EXPECT_DOUBLE_EQ(fx, 0.5625);
    EXPECT_DOUBLE_EQ(fy, 0.5625);
    auto [cx, cy] = vy::EvaluateFramingScale(FramingFit::Fill, 1920, 1080, 1080, 1920);
    EXPECT_DOUBLE_EQ(cx, 1920.0 / 1080.0);
    EXPECT_DOUBLE_EQ(cy, 1920.0 / 1080.0);
    auto [sx, sy] = vy::EvaluateFramingScale(FramingFit::Stretch, 1920, 1080, 1080, 1920);
    EXPECT_DOUBLE_EQ(sx, 1920.0 / 1080.0);
    EXPECT_DOUBLE_EQ(sy, 0.5625);
    for (auto args : {std::array<double, 4>{0, 1080, 10, 10}, std::array<double, 4>{1920, -1, 10, 10},
                      std::array<double, 4>{1920, 1080, 0, 10}, std::array<double, 4>{1920, 1080, 10, 0}}) {
        EXPECT_EQ(vy::EvaluateFramingScale(FramingFit::Fill, args[0], args[1], args[2], args[3]),
                  (std::pair<double, double>{1.0, 1.0}));
    }
}

TEST(SourceFraming, ImageRectCentresTheScaledCropInTheTarget) {
    SourceFraming f;
    EXPECT_EQ(vy::SourceFramingImageRect(f, {0, 0, 1920, 1080}, 1080, 1920),
              (Rect{656.25f, 0, 607.5f, 1080}));
    f.fit = FramingFit::Fill;
    const Rect filled = vy::SourceFramingImageRect(f, {0, 0, 1920, 1080}, 1080, 1920);
    EXPECT_FLOAT_EQ(filled.width, 1920);
    EXPECT_FLOAT_EQ(filled.y, (1080 - 1920 * 1920.0f / 1080.0f) / 2);
    f.fit = FramingFit::Fit;
    f.cropLeft = 0.5f;
    EXPECT_EQ(vy::SourceFramingImageRect(f, {100, 100, 200, 200}, 400, 200), (Rect{100, 100, 200, 200}));
    EXPECT_EQ(vy::SourceFramingImageRect(f, {5, 5, 0, 0}, 400, 200), (Rect{-95, -95, 200, 200}));
}

}  // namespace
