#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "editor/project/MaskRaster.h"

namespace {

using kvr::project::BoxBlurCoverage;
using kvr::project::DistanceField;
using kvr::project::MaskEdgeCoverage;
using kvr::project::MaskFalloff;
using kvr::project::MaskFeatherDirection;
using kvr::project::MaskLineRect;

constexpr float kNoSeed = 1e20f;

std::vector<float> RandomCoverage(int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<float> partial(0.0f, 1.0f);
    std::vector<float> image(static_cast<std::size_t>(width) * height);
    for (float& value : image) {
        const int kind = pick(random);
        value = kind < 5 ? 0.0f : kind < 8 ? 1.0f : partial(random);
    }
    return image;
}

// The definition itself: the smallest seed plus squared anisotropic distance over every pixel.
std::vector<double> BruteDistance(const std::vector<float>& coverage, int width, int height, double sx,
                                  double sy, bool inside) {
    const double k = std::min(sx, sy) * std::min(sx, sy);
    std::vector<double> out(coverage.size(), 1e300);
    for (int qy = 0; qy < height; ++qy) {
        for (int qx = 0; qx < width; ++qx) {
            double best = 1e300;
            for (int py = 0; py < height; ++py) {
                for (int px = 0; px < width; ++px) {
                    const double c = coverage[py * width + px];
                    if (inside ? !(c < 1) : !(c > 0)) continue;
                    const double edge = std::max(inside ? c - 0.5 : 0.5 - c, 0.0);
                    const double dx = sx * (qx - px);
                    const double dy = sy * (qy - py);
                    best = std::min(best, dx * dx + dy * dy + static_cast<float>(edge * edge * k));
                }
            }
            out[qy * width + qx] = best;
        }
    }
    return out;
}

TEST(MaskDistanceField, MatchesTheBruteForceMinimumWithUnequalSpacing) {
    struct Case {
        const char* label;
        double sx;
        double sy;
        std::uint32_t seed;
    };
    const Case cases[] = {
        {"wider pixels", 1.5, 0.75, 1}, {"taller pixels", 0.5, 2.25, 2}, {"square", 1, 1, 3}};
    constexpr int kWidth = 37;
    constexpr int kHeight = 23;
    for (const Case& c : cases) {
        const std::vector<float> coverage = RandomCoverage(kWidth, kHeight, c.seed);
        for (const bool inside : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (inside ? " inside" : " outside"));
            std::vector<float> field;
            ASSERT_TRUE(DistanceField(coverage, kWidth, kHeight, c.sx, c.sy, inside, &field, {}));
            const std::vector<double> expected = BruteDistance(coverage, kWidth, kHeight, c.sx, c.sy, inside);
            ASSERT_EQ(field.size(), expected.size());
            for (std::size_t i = 0; i < field.size(); ++i) {
                ASSERT_NEAR(field[i], expected[i], 1e-5 * std::max(1.0, expected[i])) << "pixel " << i;
            }
        }
    }
}

TEST(MaskDistanceField, FullCoverageHasNoInsideSeedAndAHalfPixelSeedsBoth) {
    const std::vector<float> full(12 * 5, 1.0f);
    std::vector<float> outside;
    std::vector<float> inside;
    ASSERT_TRUE(DistanceField(full, 12, 5, 1, 1, false, &outside, {}));
    ASSERT_TRUE(DistanceField(full, 12, 5, 1, 1, true, &inside, {}));
    for (std::size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(outside[i], 0.0f);
        EXPECT_EQ(inside[i], kNoSeed);
    }
    const float distance = std::sqrt(outside[0]) - std::sqrt(inside[0]);
    EXPECT_EQ(MaskEdgeCoverage(distance, 4, 0, 1, MaskFalloff::Smooth, MaskFeatherDirection::BothSides, true),
              1.0f);

    std::vector<float> half(5 * 3, 0.0f);
    half[7] = 0.5f;
    ASSERT_TRUE(DistanceField(half, 5, 3, 2, 3, false, &outside, {}));
    ASSERT_TRUE(DistanceField(half, 5, 3, 2, 3, true, &inside, {}));
    EXPECT_EQ(outside[7], 0.0f);
    EXPECT_EQ(inside[7], 0.0f);
    EXPECT_EQ(outside[8], 4.0f);  // one column away, 2 frame pixels per column
    EXPECT_EQ(outside[2], 9.0f);  // one row away, 3 frame pixels per row
}

TEST(MaskDistanceField, ReportsCancellationBeforeWriting) {
    const std::vector<float> coverage(64, 1.0f);
    std::vector<float> field;
    EXPECT_FALSE(DistanceField(coverage, 8, 8, 1, 1, false, &field, [] { return true; }));
}

TEST(MaskEdgeCoverage, PlacesTheFeatherBandByDirectionAndFalloff) {
    struct Case {
        const char* label;
        double distance;
        double feather;
        double expand;
        double pixelSize;
        MaskFalloff falloff;
        MaskFeatherDirection direction;
        bool antialias;
        double expected;
    };
    constexpr auto kLinear = MaskFalloff::Linear;
    constexpr auto kInside = MaskFeatherDirection::Inside;
    constexpr auto kOutside = MaskFeatherDirection::Outside;
    constexpr auto kBoth = MaskFeatherDirection::BothSides;
    const Case cases[] = {
        {"inside band, 10 inside", -10, 10, 0, 1, kLinear, kInside, false, 1},
        {"inside band, on the edge", 0, 10, 0, 1, kLinear, kInside, false, 0},
        {"inside band, halfway", -5, 10, 0, 1, kLinear, kInside, false, 0.5},
        {"outside band, on the edge", 0, 10, 0, 1, kLinear, kOutside, false, 1},
        {"outside band, 10 outside", 10, 10, 0, 1, kLinear, kOutside, false, 0},
        {"both sides, 5 inside", -5, 10, 0, 1, kLinear, kBoth, false, 1},
        {"both sides, 5 outside", 5, 10, 0, 1, kLinear, kBoth, false, 0},
        {"both sides, on the edge", 0, 10, 0, 1, kLinear, kBoth, false, 0.5},
        {"hard edge, exactly on it", 0, 0, 0, 1, kLinear, kBoth, false, 0},
        {"hard edge, just inside", -1e-9, 0, 0, 1, kLinear, kBoth, false, 1},
        {"expansion moves the edge", 2.5, 0, 3, 1, kLinear, kBoth, false, 1},
        {"negative feather is none", 0.2, -4, 0, 1, kLinear, kBoth, false, 0},
        {"smooth profile", 2.5, 10, 0, 1, MaskFalloff::Smooth, kBoth, false, 0.25 * 0.25 * (3 - 0.5)},
        {"ease in profile", 2.5, 10, 0, 1, MaskFalloff::EaseIn, kBoth, false, 0.0625},
        {"ease out profile", 2.5, 10, 0, 1, MaskFalloff::EaseOut, kBoth, false, 1 - 0.75 * 0.75},
        {"unknown profile acts as linear", 2.5, 10, 0, 1, static_cast<MaskFalloff>(9), kBoth, false, 0.25},
        {"antialiased hard edge", 0.25, 0, 0, 2, kLinear, kBoth, true, 0.375},
        {"antialiased zero pixel falls back", 0.25, 0, 0, 0, kLinear, kBoth, true, 0},
        // Linear averages to the centre value inside the band.
        {"antialiased band averages four positions", 1, 10, 0, 1, kLinear, kBoth, true, 0.4},
        {"antialiased band at its end", 5, 10, 0, 2, kLinear, kBoth, true, (0.075 + 0.025) / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(MaskEdgeCoverage(c.distance, c.feather, c.expand, c.pixelSize, c.falloff, c.direction,
                                     c.antialias),
                    c.expected, 1e-6);
    }
}

// Three passes of a window of 2r + 1 samples, zero beyond the image, summed sample by sample.
std::vector<float> DirectBlur(std::vector<float> image, int width, int height, int across, int down) {
    std::vector<float> next(image.size());
    for (int pass = 0; pass < 3; ++pass) {
        if (across > 0) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    double sum = 0;
                    for (int k = x - across; k <= x + across; ++k) {
                        if (k >= 0 && k < width) sum += image[y * width + k];
                    }
                    next[y * width + x] = static_cast<float>(sum / (2 * across + 1));
                }
            }
            image.swap(next);
        }
        if (down > 0) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    double sum = 0;
                    for (int k = y - down; k <= y + down; ++k) {
                        if (k >= 0 && k < height) sum += image[k * width + x];
                    }
                    next[y * width + x] = static_cast<float>(sum / (2 * down + 1));
                }
            }
            image.swap(next);
        }
    }
    return image;
}

TEST(MaskBoxBlur, EqualsDirectConvolutionWithTheRoundedRadii) {
    struct Case {
        const char* label;
        int width;
        int height;
        int frameWidth;
        int frameHeight;
        double blur;
        int across;  // the radii the blur value must round to
        int down;
    };
    const Case cases[] = {
        {"same scale", 19, 13, 19, 13, 4, 2, 2},
        {"half pixels round away from zero", 19, 13, 19, 13, 3, 2, 2},
        {"across rounds to zero", 19, 13, 190, 13, 6, 0, 3},
        {"down rounds to zero", 19, 13, 19, 130, 6, 3, 0},
        {"wider than the image is clamped", 7, 5, 7, 5, 100, 14, 10},
        {"wide enough for several column blocks", 150, 9, 150, 9, 10, 5, 5},
        {"one pixel wide", 1, 6, 1, 6, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<float> image = RandomCoverage(c.width, c.height, 7);
        const std::vector<float> expected = DirectBlur(image, c.width, c.height, c.across, c.down);
        std::vector<float> work;
        ASSERT_TRUE(BoxBlurCoverage(image, work, c.width, c.height, c.frameWidth, c.frameHeight, c.blur,
                                    {0, 0, c.width, c.height}, {}));
        ASSERT_EQ(image.size(), expected.size());
        for (std::size_t i = 0; i < image.size(); ++i)
            ASSERT_NEAR(image[i], expected[i], 1e-6) << "pixel " << i;
    }
}

TEST(MaskBoxBlur, KeepsAThirdPerPassOnAOnePixelLine) {
    std::vector<float> image = {0.9f};
    std::vector<float> work;
    ASSERT_TRUE(BoxBlurCoverage(image, work, 1, 1, 2, 10, 2, {0, 0, 1, 1}, {}));  // down rounds to 0
    EXPECT_NEAR(image[0], 0.9 / 27, 1e-7);
}

TEST(MaskBoxBlur, CopiesLinesOutsideTheRequestedRectangle) {
    const int width = 9;
    const int height = 7;
    std::vector<float> image = RandomCoverage(width, height, 11);
    const std::vector<float> original = image;
    std::vector<float> work;
    // Only rows 2..4 across; no column is filtered down.
    const MaskLineRect lines{0, 2, 0, 5};
    ASSERT_TRUE(BoxBlurCoverage(image, work, width, height, width, height, 2, lines, {}));
    for (int y = 0; y < height; ++y) {
        const bool filtered = y >= 2 && y < 5;
        if (filtered) continue;
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(image[y * width + x], original[y * width + x]) << x << "," << y;
    }
    EXPECT_NE(image[3 * width + 4], original[3 * width + 4]);
}

TEST(MaskBoxBlur, ReportsCancellation) {
    std::vector<float> image(16, 1.0f);
    std::vector<float> work;
    EXPECT_FALSE(BoxBlurCoverage(image, work, 4, 4, 4, 4, 2, {0, 0, 4, 4}, [] { return true; }));
}

}  // namespace
