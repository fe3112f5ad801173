#include "framework/look/LookNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

TEST(LookNoise, TheIntegerHashMatchesValuesWorkedByHand) {
    struct Case {
        std::uint32_t x, y, z, w;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0x00000000u},           {1, 0, 0, 0, 0xE9E294B5u},   {0, 1, 0, 0, 0xB0354BB3u},
        {0xFFFFFFFFu, 0, 7, 1, 0xBFBD7304u}, {3, 5, 11, 17, 0x6942BA27u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vy::look::StableHashBits(c.x, c.y, c.z, c.w), c.bits) << c.x << "," << c.y;
        EXPECT_EQ(vy::look::StableHashNoise(static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y),
                                            static_cast<std::int32_t>(c.z), static_cast<std::int32_t>(c.w)),
                  static_cast<float>(c.bits & 0xFFFFFFu) / 16777216.0f);
    }
}

TEST(LookNoise, StableValueNoiseAtALatticePointIsItsCornerExactly) {
    const int points[][2] = {{0, 0}, {3, 7}, {-1, 0}, {-40, -3}, {1000, -1000}};
    for (const auto& p : points) {
        EXPECT_EQ(vy::look::LookStableSmoothNoise(float(p[0]), float(p[1]), 5, 17),
                  vy::look::StableHashNoise(p[0], p[1], 5, 17))
            << p[0] << "," << p[1];
    }
    const float between = vy::look::LookStableSmoothNoise(0.5f, 0.5f, 5, 17);
    EXPECT_GE(between, 0.0f);
    EXPECT_LT(between, 1.0f);
}

TEST(LookNoise, FloatNoiseStaysInsideZeroToOne) {
    for (int i = 0; i < 2000; ++i) {
        const float x = static_cast<float>(i) * 1.37f - 900.0f, y = static_cast<float>(i % 97) * 2.9f;
        const float hash = vy::look::LookHashNoise(x, y, 0.25f);
        const float smooth = vy::look::LookSmoothNoise(x, y, 0.25f);
        ASSERT_GE(hash, 0.0f);
        ASSERT_LT(hash, 1.0f);
        ASSERT_GE(smooth, 0.0f);
        ASSERT_LE(smooth, 1.0f);
    }
}

TEST(LookGrain, AveragesToNothingAndIsGreyWithoutChroma) {
    const int size = 256;
    for (float chroma : {0.0f, 60.0f}) {
        double sum[3] = {0, 0, 0};
        double square = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const vy::look::LookColor g = vy::look::LookGrainValue((x + 0.5f) / size, (y + 0.5f) / size,
                                                                       size, size, 50, 0.3f, chroma);
                if (chroma == 0) {
                    ASSERT_TRUE(g.r == g.g && g.g == g.b);
                }
                sum[0] += g.r;
                sum[1] += g.g;
                sum[2] += g.b;
                square += double(g.g) * g.g;
            }
        const double n = double(size) * size;
        for (double s : sum) EXPECT_NEAR(s / n, 0.0, 0.01) << chroma;
        EXPECT_GT(std::sqrt(square / n), 0.05) << chroma;
    }
}

TEST(LookGrain, ResponseVanishesAtPureBlackAndWhite) {
    const float percents[][3] = {{0, 0, 0}, {100, 100, 100}, {60, 100, 40}, {100, 0, 100}};
    for (const auto& p : percents) {
        EXPECT_EQ(vy::look::LookGrainResponse(0, p[0], p[1], p[2]), 0.0f);
        EXPECT_EQ(vy::look::LookGrainResponse(1, p[0], p[1], p[2]), 0.0f);
    }
    EXPECT_NEAR(vy::look::LookGrainResponse(0.45f, 60, 100, 40), 1.0f, 1e-6f);
    EXPECT_NEAR(vy::look::LookGrainResponse(0.2f, 100, 0, 0), 1.0f - vy::look::Smoothstep(0, 0.35f, 0.2f),
                1e-6f);
}

}  // namespace
