#include "framework/look/LookImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/look/LookMath.h"
#include "framework/look/LookParams.h"
#include "framework/look/LookPyramid.h"

namespace {

using vy::look::LookColor;
using vy::look::LookImage;

LookImage Filled(std::uint32_t width, std::uint32_t height) {
    LookImage image{width, height, {}};
    for (std::uint32_t i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), {static_cast<float>(i), 0.5f, 1.0f});
    return image;
}

TEST(LookImageFromBgra8, BadInputGivesAnEmptyImage) {
    const std::vector<std::uint8_t> bytes(64, 128);
    for (const LookImage& image : {vy::look::LookImageFromBgra8(nullptr, 4, 4, 0, 256),
                                   vy::look::LookImageFromBgra8(bytes.data(), 0, 4, 0, 256),
                                   vy::look::LookImageFromBgra8(bytes.data(), 4, -1, 0, 256)}) {
        EXPECT_EQ(image.width, 0u);
        EXPECT_EQ(image.height, 0u);
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(LookImageFromBgra8, StepsDownByAWholeFactorToTheMaximumWidth) {
    struct Case {
        int width, height, maxWidth;
        std::uint32_t expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {1920, 1080, 256, 240, 135}, {300, 200, 256, 150, 100}, {200, 100, 256, 200, 100}, {10, 4, 0, 1, 1},
        {10, 30, 1, 1, 3},           {7, 3, 2, 1, 1},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.width) * c.height * 4, 200);
        const LookImage image = vy::look::LookImageFromBgra8(bytes.data(), c.width, c.height, 0, c.maxWidth);
        EXPECT_EQ(image.width, c.expectedWidth) << c.width << "x" << c.height << " at " << c.maxWidth;
        EXPECT_EQ(image.height, c.expectedHeight) << c.width << "x" << c.height << " at " << c.maxWidth;
        EXPECT_EQ(image.pixels.size(), std::size_t{c.expectedWidth} * c.expectedHeight * 3);
    }
}

TEST(LookImageFromBgra8, DecodesSrgbBytesAsBlueGreenRed) {
    struct Case {
        std::uint8_t byte;
        float expected;
    };
    const Case cases[] = {{0, 0.0f}, {255, 1.0f}, {10, 10.0f / 255.0f / 12.92f}, {128, 0.2158605f}};
    for (const Case& c : cases) {
        const std::uint8_t pixel[4] = {0, 0, c.byte, 255};
        const LookImage image = vy::look::LookImageFromBgra8(pixel, 1, 1, 0, 256);
        ASSERT_EQ(image.pixels.size(), 3u);
        EXPECT_NEAR(image.pixels[0], c.expected, 1e-6f) << int(c.byte);
        EXPECT_EQ(image.pixels[1], 0.0f);
        EXPECT_EQ(image.pixels[2], 0.0f);
    }
    const std::uint8_t white[4] = {255, 255, 255, 0};
    EXPECT_EQ(vy::look::LookImageFromBgra8(white, 1, 1, 0, 256).pixels, (std::vector<float>{1, 1, 1}));
}

TEST(LookImageFromBgra8, AveragesEachBlockAndSkipsTheStridePadding) {
    // Two rows of four pixels, each row followed by eight bytes of padding that must never be read.
    const unsigned stride = 4 * 4 + 8;
    std::vector<std::uint8_t> bytes(stride * 2, 77);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column) {
            std::uint8_t* p =
                &bytes[static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(column) * 4];
            p[0] = p[1] = p[2] = (row + column) % 2 ? 255 : 0;
            p[3] = 9;
        }
    const LookImage image = vy::look::LookImageFromBgra8(bytes.data(), 4, 2, stride, 2);
    ASSERT_EQ(image.width, 2u);
    ASSERT_EQ(image.height, 1u);
    for (float value : image.pixels) EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST(LookImage, HalvingDropsTheRemainderAndBlendsOddColumns) {
    const LookImage three = vy::look::HalveImage(Filled(3, 3));
    EXPECT_EQ(three.width, 1u);
    EXPECT_EQ(three.height, 1u);
    EXPECT_FLOAT_EQ(three.pixels[0], 4.0f);  // the centre of 0..8

    const LookImage source = Filled(5, 4);
    const LookImage halved = vy::look::HalveImage(source);
    ASSERT_EQ(halved.width, 2u);
    ASSERT_EQ(halved.height, 2u);
    // The taps of column 0 land at 0.15 and 0.35 of the width: between source columns 0 and 1, and 1 and 2.
    const float u = 0.25f, du = 0.1f, v = 0.25f, dv = 0.125f;
    const float expected =
        (vy::look::Sample(source, u - du, v - dv).r + vy::look::Sample(source, u + du, v - dv).r +
         vy::look::Sample(source, u - du, v + dv).r + vy::look::Sample(source, u + du, v + dv).r) /
        4.0f;
    EXPECT_FLOAT_EQ(halved.pixels[0], expected);
    EXPECT_NE(halved.pixels[0], std::floor(halved.pixels[0]));

    LookImage shortVector = Filled(4, 4);
    shortVector.pixels.resize(10);
    const LookImage zeros = vy::look::HalveImage(shortVector);
    EXPECT_EQ(zeros.width, 2u);
    EXPECT_EQ(zeros.pixels, std::vector<float>(12, 0.0f));
    EXPECT_TRUE(vy::look::HalveImage(LookImage{}).pixels.empty());
}

TEST(LookImage, SamplingClampsToTheEdgesAndReadsNothingOfAnInvalidImage) {
    const LookImage image = Filled(4, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* label;
        float u;
        float expected;
    };
    const Case cases[] = {{"left edge", 0, 0}, {"right edge", 1, 3},     {"far left", -3, 0},
                          {"far right", 7, 3}, {"not a number", nan, 0}, {"between columns", 0.5f, 1.5f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(vy::look::Sample(image, c.u, 0.5f).r, c.expected) << c.label;
    LookImage broken = image;
    broken.pixels.pop_back();
    EXPECT_EQ(vy::look::Sample(broken, 0.5f, 0.5f), LookColor{});
    EXPECT_EQ(vy::look::Sample(LookImage{}, 0.5f, 0.5f), LookColor{});
}

TEST(LookPyramid, HalvesSevenTimesWithoutStoppingEarly) {
    const vy::look::LookPyramid pyramid = vy::look::BuildLookPyramid(Filled(4, 4));
    const std::uint32_t expected[7] = {2, 1, 1, 1, 1, 1, 1};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(pyramid.levels[i].width, expected[i]) << i;
        EXPECT_EQ(pyramid.levels[i].height, expected[i]) << i;
    }
    EXPECT_FLOAT_EQ(pyramid.levels[1].pixels[0], 7.5f);  // the mean of 0..15
    for (const LookImage& level : vy::look::BuildLookPyramid(LookImage{}).levels)
        EXPECT_FALSE(level.IsValid());
}

TEST(LookPyramid, BlendsReadTheLevelsTheirSizeSelects) {
    vy::look::LookPyramid pyramid;
    for (std::size_t i = 0; i < 7; ++i) pyramid.levels[i] = LookImage{1, 1, {float(i), float(i), float(i)}};
    struct Case {
        const char* label;
        LookColor (*blend)(const vy::look::LookPyramid&, float, float, float);
        float size;
        float expected;
    };
    const Case cases[] = {
        {"three levels at 0", vy::look::LookPyramidBlend, 0, 0},
        {"three levels at 25", vy::look::LookPyramidBlend, 25, 0.5f},
        {"three levels at 50", vy::look::LookPyramidBlend, 50, 1},
        {"three levels at 100", vy::look::LookPyramidBlend, 100, 2},
        {"wide at 50", vy::look::LookPyramidBlendWide, 50, 3},
        {"wide at 100", vy::look::LookPyramidBlendWide, 100, 6},
        {"bloom at 0", vy::look::LookPyramidBloom, 0, 0},
        {"bloom at 100", vy::look::LookPyramidBloom, 100, 3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.blend(pyramid, 0.5f, 0.5f, c.size).g, c.expected, 1e-5f) << c.label;
}

TEST(LookNeedsPyramid, ReadsTheSwitchesAndAmountsOfAPayload) {
    struct Case {
        const char* label;
        std::vector<std::pair<const wchar_t*, double>> settings;
        bool expected;
    };
    const Case cases[] = {
        {"defaults", {}, false},
        {"negative clarity alone", {{L"Clarity", -20}}, true},
        {"diffusion with the lens off", {{L"Diffusion", 40}, {L"Lens", 0}}, false},
        {"soften", {{L"Soften", 10}}, true},
        {"bloom", {{L"Bloom", 10}}, true},
        {"streaks", {{L"Streak Amount", 10}}, true},
        {"focus switched off", {{L"Focus Amount", 10}, {L"Focus", 0}}, false},
        {"ink and plastic read the source", {{L"Ink", 50}, {L"Plastic", 50}}, false},
    };
    for (const Case& c : cases) {
        vy::look::LookDocument document;
        for (const auto& [key, value] : c.settings) document.settings.push_back({key, value});
        EXPECT_EQ(vy::look::LookNeedsPyramid(vy::look::ResolveLookDocument(document)), c.expected) << c.label;
    }
}

TEST(LookMath, HsvOfGreysAndPrimaries) {
    struct Case {
        const char* label;
        LookColor rgb;
        LookColor hsv;
    };
    const Case cases[] = {
        {"grey", {0.4f, 0.4f, 0.4f}, {0, 0, 0.4f}},
        {"black", {0, 0, 0}, {0, 0, 0}},
        {"red", {1, 0, 0}, {0, 1, 1}},
        {"blue", {0, 0, 1}, {2.0f / 3.0f, 1, 1}},
        {"green", {0, 0.5f, 0}, {1.0f / 3.0f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        const LookColor hsv = vy::look::RgbToHsv(c.rgb);
        EXPECT_NEAR(hsv.r, c.hsv.r, 1e-6f) << c.label;
        EXPECT_NEAR(hsv.g, c.hsv.g, 1e-6f) << c.label;
        EXPECT_NEAR(hsv.b, c.hsv.b, 1e-6f) << c.label;
        const LookColor back = vy::look::HsvToRgb(hsv.r, hsv.g, hsv.b);
        EXPECT_NEAR(back.r, c.rgb.r, 1e-5f) << c.label;
        EXPECT_NEAR(back.b, c.rgb.b, 1e-5f) << c.label;
    }
    EXPECT_EQ(vy::look::HueColor(120), (LookColor{0, 1, 0}));
    EXPECT_NEAR(vy::look::LogCToLinear(vy::look::LinearToLogC(0.18f)), 0.18f, 1e-5f);
    EXPECT_NEAR(vy::look::LinearToLogC(0.18f), 0.391f, 1e-3f);
    EXPECT_GT(vy::look::LookSkinWeight({0.8f, 0.55f, 0.42f}), 0.9f);
    EXPECT_EQ(vy::look::LookSkinWeight({0.2f, 0.4f, 0.9f}), 0.0f);
    EXPECT_NEAR(vy::look::SoftLight({0.3f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.5f}).r, 0.3f, 1e-6f);
}

}  // namespace
