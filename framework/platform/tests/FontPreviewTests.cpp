#include "framework/platform/FontPreview.h"

#include "testing/TestFonts.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using vy::platform::EmbeddedFontSupportsText;
using vy::platform::FontPreviewBitmap;
using vy::platform::RasterizeFontPreview;

class FontPreview : public ::testing::Test {
protected:
    void SetUp() override { kvr::testing::TestFonts::Install(); }
};

uint64_t AlphaSum(const FontPreviewBitmap& bitmap) {
    uint64_t sum = 0;
    for (size_t i = 3; i < bitmap.pixels.size(); i += 4) sum += bitmap.pixels[i];
    return sum;
}

bool Premultiplied(const FontPreviewBitmap& bitmap) {
    for (size_t i = 0; i + 3 < bitmap.pixels.size(); i += 4) {
        const uint8_t a = bitmap.pixels[i + 3];
        if (bitmap.pixels[i] > a || bitmap.pixels[i + 1] > a || bitmap.pixels[i + 2] > a) return false;
    }
    return true;
}

TEST_F(FontPreview, DrawsAStripOfTheRequestedHeightInTheFamily) {
    const auto bitmap = RasterizeFontPreview(L"DejaVu Sans", L"Sample", 24.0f, 0xFF336699);
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_EQ(bitmap->height, 24u);
    // DejaVu Sans at 17.28 px sets "Sample" roughly 60 to 75 pixels wide.
    EXPECT_GT(bitmap->width, 50u);
    EXPECT_LT(bitmap->width, 90u);
    EXPECT_EQ(bitmap->pixels.size(), size_t{bitmap->width} * bitmap->height * 4);
    EXPECT_TRUE(bitmap->legible);
    EXPECT_GT(AlphaSum(*bitmap), 0u);
    EXPECT_TRUE(Premultiplied(*bitmap));
    // Nothing is drawn into the one-pixel margin at the left edge.
    for (uint32_t y = 0; y < bitmap->height; ++y)
        EXPECT_EQ(bitmap->pixels[size_t{y} * bitmap->width * 4 + 3], 0);
}

TEST_F(FontPreview, CarriedFamiliesDrawByName) {
    const auto urbanist = RasterizeFontPreview(L"Urbanist", L"Urbanist", 20.0f, 0xFF000000);
    ASSERT_TRUE(urbanist.has_value());
    EXPECT_GT(AlphaSum(*urbanist), 0u);
    const auto mono = RasterizeFontPreview(L"JetBrains Mono", L"iiii", 20.0f, 0xFF000000);
    const auto wide = RasterizeFontPreview(L"JetBrains Mono", L"MMMM", 20.0f, 0xFF000000);
    ASSERT_TRUE(mono && wide);
    // A monospaced face gives narrow and wide letters the same advance.
    EXPECT_NEAR(static_cast<int>(mono->width), static_cast<int>(wide->width), 1);
}

TEST_F(FontPreview, RefusesTinyHeightsAndEmptyTexts) {
    EXPECT_FALSE(RasterizeFontPreview(L"DejaVu Sans", L"x", 3.9f, 0xFF000000).has_value());
    EXPECT_FALSE(RasterizeFontPreview(L"DejaVu Sans", L"", 20.0f, 0xFF000000).has_value());
    const auto smallest = RasterizeFontPreview(L"DejaVu Sans", L"x", 4.0f, 0xFF000000);
    ASSERT_TRUE(smallest.has_value());
    EXPECT_EQ(smallest->height, 4u);
    // Halves round away from zero.
    EXPECT_EQ(RasterizeFontPreview(L"DejaVu Sans", L"x", 10.5f, 0xFF000000)->height, 11u);
}

TEST_F(FontPreview, WidthIsCutAt2048AndAnEmptyLineStillGivesTwoPixels) {
    const auto longText = RasterizeFontPreview(L"DejaVu Sans", std::wstring(1000, L'W'), 16.0f, 0xFF000000);
    ASSERT_TRUE(longText.has_value());
    EXPECT_EQ(longText->width, 2048u);
    const auto zeroWidth = RasterizeFontPreview(L"DejaVu Sans", L"\u200B", 16.0f, 0xFF000000);
    ASSERT_TRUE(zeroWidth.has_value());
    EXPECT_EQ(zeroWidth->width, 2u);
}

TEST_F(FontPreview, AColourWithZeroAlphaLeavesTheStripTransparent) {
    const auto bitmap = RasterizeFontPreview(L"DejaVu Sans", L"Sample", 24.0f, 0x00FFFFFF);
    ASSERT_TRUE(bitmap.has_value());
    for (uint8_t byte : bitmap->pixels) ASSERT_EQ(byte, 0);
}

TEST_F(FontPreview, WorkerThreadsDrawAtTheSameTime) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 10; ++i) {
                const auto bitmap = RasterizeFontPreview(L"Silkscreen", L"Preview", 18.0f, 0xFFFFFFFF);
                ASSERT_TRUE(bitmap.has_value());
                EXPECT_GT(AlphaSum(*bitmap), 0u);
            }
        });
    }
    for (auto& thread : threads) thread.join();
}

TEST(EmbeddedFontSupportsText, ChecksEveryCharacterOfTheCarriedFaces) {
    struct Case {
        const wchar_t* family;
        const wchar_t* text;
        bool supported;
        uint32_t firstMissing;
    };
    const Case cases[] = {
        {L"Urbanist", L"Hello, world!", true, 0},
        {L"SATOSHI", L"Tabs\tand\r\nbreaks", true, 0},
        {L"Urbanist", L"Caf\u00E9 \u6F22\u5B57", false, 0x6F22},
        {L"Silkscreen", L"ABC \U0001F600", false, 0x1F600},
        {L"jetbrains mono", L"fn main() {}", true, 0},
        {L"PxPlus IBM VGA 8x16", L"\u2588\u2591", true, 0},
        {L"unscii", L"", true, 0},
        {L"DejaVu Sans", L"abc", false, 0},
        {L"Helvetica", L"abc", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t missing = 12345;
        EXPECT_EQ(EmbeddedFontSupportsText(c.family, c.text, &missing), c.supported) << c.text;
        EXPECT_EQ(missing, c.firstMissing) << c.text;
    }
    EXPECT_TRUE(EmbeddedFontSupportsText(L"Urbanist", L"abc"));
}

}  // namespace
