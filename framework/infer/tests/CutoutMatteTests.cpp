#include "framework/infer/CutoutMatte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace vy::infer {
namespace {

std::vector<std::uint8_t> Uniform(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return rgba;
}

TEST(CutoutMatteTest, BorderBandFollowsTheShorterSide) {
    struct Case {
        int width, height, band;
    };
    for (const Case& c :
         {Case{1, 1, 1}, Case{95, 95, 2}, Case{96, 400, 3}, Case{3200, 1800, 56}, Case{1, 500, 1}})
        EXPECT_EQ(CutoutBorderBand(c.width, c.height), c.band) << c.width << "x" << c.height;
}

TEST(CutoutMatteTest, ScoresEqualTheFormulaOnRandomPictures) {
    std::mt19937 random(7);
    for (const auto& [width, height] : {std::pair{37, 23}, std::pair{128, 96}, std::pair{1, 1}}) {
        std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        for (auto& byte : rgba) byte = static_cast<std::uint8_t>(random());
        std::vector<float> scores(static_cast<size_t>(width) * height);
        ComputeCutoutScores(rgba, width, height, scores);

        // The background median, found here by a full sort of the border samples.
        const int b = CutoutBorderBand(width, height);
        std::vector<double> lists[3];
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool vertical = y < b || y >= height - b;
                int times = (y < b) + (y >= height - b);
                if (!vertical) times = (x < b) + (x >= width - b);
                for (int t = 0; t < times; ++t)
                    for (int c = 0; c < 3; ++c)
                        lists[c].push_back(rgba[(static_cast<size_t>(y) * width + x) * 4 + c] / 255.0);
            }
        }
        double background[3];
        for (int c = 0; c < 3; ++c) {
            std::sort(lists[c].begin(), lists[c].end());
            background[c] = lists[c][lists[c].size() / 2];
        }
        const double cx = (width - 1) / 2.0;
        const double cy = (height - 1) / 2.0;
        const double radius = std::sqrt(cx * cx + cy * cy) + 1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                double d = 0;
                for (int c = 0; c < 3; ++c) d += std::pow(p[c] / 255.0 - background[c], 2);
                const double rho = std::hypot(x - cx, y - cy);
                const double expected = std::clamp(1.15 * std::sqrt(d) + 0.18 * (1 - rho / radius), 0.0, 1.0);
                ASSERT_NEAR(scores[static_cast<size_t>(y) * width + x], expected, 1e-5) << x << "," << y;
            }
        }
    }
}

TEST(CutoutMatteTest, UniformPicturesHaveNoSubjectAndInvertSwaps) {
    const auto rgba = Uniform(50, 40, 90, 120, 30);
    std::vector<std::uint8_t> matte(50 * 40, 7);
    ComputeCutoutMatte(rgba, 50, 40, matte, CutoutRefine{0.5f, 0, 0, false});
    EXPECT_TRUE(std::all_of(matte.begin(), matte.end(), [](std::uint8_t v) { return v == 0; }));
    ComputeCutoutMatte(rgba, 50, 40, matte, CutoutRefine{0.5f, 0, 0, true});
    EXPECT_TRUE(std::all_of(matte.begin(), matte.end(), [](std::uint8_t v) { return v == 255; }));
}

TEST(CutoutMatteTest, ThresholdAndFeatherAreClamped) {
    // The centre pixel of a uniform 3 x 3 picture scores exactly 0.18.
    const auto rgba = Uniform(3, 3, 10, 10, 10);
    struct Case {
        const char* label;
        CutoutRefine refine;
        std::uint8_t centre;
    };
    const Case cases[] = {
        {"threshold 0 acts as 0.02", {0, 0, 0, false}, 255},
        {"feather above a half acts as a half", {0.18f, 3, 0, false}, 128},
        {"feather 0 is hard", {0.17f, 0, 0, false}, 255},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> matte(9);
        ComputeCutoutMatte(rgba, 3, 3, matte, c.refine);
        EXPECT_NEAR(matte[4], c.centre, 1) << c.label;
    }
}

TEST(CutoutMatteTest, RefusesShortBuffers) {
    const auto rgba = Uniform(4, 4, 0, 0, 0);
    std::vector<std::uint8_t> matte(15, 9);
    ComputeCutoutMatte(rgba, 4, 4, matte, {});
    ComputeCutoutMatte(std::span(rgba).first(63), 4, 4, std::span(matte).first(15), {});
    ComputeCutoutMatte(rgba, 0, 4, matte, {});
    EXPECT_TRUE(std::all_of(matte.begin(), matte.end(), [](std::uint8_t v) { return v == 9; }));
}

}  // namespace
}  // namespace vy::infer
