#include "framework/look/LookImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace vy::look {
namespace {

TEST(LookImageTest, BgraPicturesAreReducedByAWholeFactorAndLinearised) {
    struct Case {
        const char* label;
        int width, height, maxWidth;
        std::uint32_t outWidth, outHeight;
    };
    const Case cases[] = {
        {"narrow enough stays", 64, 48, 256, 64, 48},
        {"1000 across steps by 4", 1000, 600, 256, 250, 150},
        {"1001 across steps by 4 and drops the rest", 1001, 9, 256, 250, 2},
        {"a maximum below 2 counts as 1", 5, 3, 0, 1, 1},
        {"lower than one step keeps one row", 1000, 2, 256, 250, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bgra(static_cast<size_t>(c.width) * c.height * 4);
        for (size_t i = 0; i < bgra.size(); i += 4) {
            bgra[i] = 0;        // blue
            bgra[i + 1] = 255;  // green
            bgra[i + 2] = 188;  // red: about a half in linear light
        }
        const LookImage image = LookImageFromBgra8(bgra.data(), c.width, c.height, 0, c.maxWidth);
        ASSERT_TRUE(image.Valid()) << c.label;
        EXPECT_EQ(image.width, c.outWidth) << c.label;
        EXPECT_EQ(image.height, c.outHeight) << c.label;
        for (size_t i = 0; i < image.pixels.size(); i += 3) {
            ASSERT_NEAR(image.pixels[i], 0.5029, 1e-3) << c.label;
            ASSERT_FLOAT_EQ(image.pixels[i + 1], 1.0f) << c.label;
            ASSERT_EQ(image.pixels[i + 2], 0.0f) << c.label;
        }
    }
    EXPECT_FALSE(LookImageFromBgra8(nullptr, 4, 4, 0, 256).Valid());
    const std::uint8_t one[4] = {};
    EXPECT_FALSE(LookImageFromBgra8(one, 0, 1, 0, 256).Valid());
    EXPECT_FALSE(LookImageFromBgra8(one, 1, -1, 0, 256).Valid());
}

TEST(LookImageTest, BoxesAverageTheirPixelsAndFollowTheStride) {
    // Two columns, one row, stride 12 (a padding pixel): black and white average to half of linear white.
    const std::uint8_t bgra[12] = {0, 0, 0, 255, 255, 255, 255, 255, 9, 9, 9, 9};
    const LookImage image = LookImageFromBgra8(bgra, 2, 1, 12, 1);
    ASSERT_EQ(image.width, 1u);
    EXPECT_FLOAT_EQ(image.pixels[0], 0.5f);
}

}  // namespace
}  // namespace vy::look
