#include "framework/core/Color.h"

#include <gtest/gtest.h>

#include "framework/base/UiText.h"

namespace {

using vy::Color;

void ExpectColorNear(const Color& actual, const Color& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

TEST(Color, HexTextParsesInEveryAcceptedForm) {
    struct Case {
        const wchar_t* text;
        int r, g, b, a;
    };
    const Case cases[] = {
        {L"#abc", 0xAA, 0xBB, 0xCC, 255},
        {L"ABC", 0xAA, 0xBB, 0xCC, 255},
        {L"#ABCD", 0xAA, 0xBB, 0xCC, 0xDD},
        {L"  #AABBCC\t", 0xAA, 0xBB, 0xCC, 255},
        {L" #AABBCCDD ", 0xAA, 0xBB, 0xCC, 0xDD},
        {L"#FFF", 255, 255, 255, 255},
        {L"#00000080", 0, 0, 0, 128},
        {L"0a1B2c", 0x0A, 0x1B, 0x2C, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        Color color{9, 9, 9, 9};
        ASSERT_TRUE(vy::ColorFromHex(c.text, &color));
        EXPECT_EQ(color, (Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}));
    }
}

TEST(Color, MalformedHexTextIsRefusedAndLeavesTheColour) {
    for (const wchar_t* text : {L"#AABBC", L"", L"#", L"# ", L"   ", L"##abc", L"#abg", L"#abcde", L"#a bc",
                                L"#AABBCCDDE", L"ab"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        Color color{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_FALSE(vy::ColorFromHex(text, &color));
        EXPECT_EQ(color, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    }
    EXPECT_FALSE(vy::ColorFromHex(L"#abc", nullptr));
}

TEST(Color, HexTextWritesAlphaOnlyWhenNotOpaque) {
    EXPECT_EQ(vy::ColorToHex({1, 0, 0, 1}), L"#FF0000");
    EXPECT_EQ(vy::ColorToHex({1, 0, 0, 0.5f}), L"#FF000080");
    EXPECT_EQ(vy::ColorToHex({2, -1, 0.5f, 3}), L"#FF0080");
    EXPECT_EQ(vy::ColorToHex({0, 0, 0, -1}), L"#00000000");
    Color parsed;
    ASSERT_TRUE(vy::ColorFromHex(vy::ColorToHex({0.2f, 0.4f, 0.6f, 0.8f}), &parsed));
    EXPECT_EQ(vy::ColorToHex(parsed), L"#336699CC");
}

TEST(Color, LerpMovesEachChannelWithoutClampingT) {
    const Color a{0, 0.5f, 1, 1};
    const Color b{1, 0.5f, 0, 0};
    ExpectColorNear(a.Lerp(b, 0.25f), {0.25f, 0.5f, 0.75f, 0.75f});
    ExpectColorNear(a.Lerp(b, 2.0f), {2.0f, 0.5f, -1.0f, -1.0f});
}

TEST(Color, HsvConvertsBothWays) {
    ExpectColorNear(vy::HsvToRgb({0, 1, 1, 0.5f}), {1, 0, 0, 0.5f});
    ExpectColorNear(vy::HsvToRgb({120, 1, 1, 1}), {0, 1, 0, 1});
    ExpectColorNear(vy::HsvToRgb({240, 1, 1, 1}), {0, 0, 1, 1});
    ExpectColorNear(vy::HsvToRgb({-120, 1, 1, 1}), vy::HsvToRgb({240, 1, 1, 1}));
    ExpectColorNear(vy::HsvToRgb({720 + 30, 2, 0.5f, 1}), vy::HsvToRgb({30, 1, 0.5f, 1}));
    const vy::Hsv grey = vy::RgbToHsv({0.4f, 0.4f, 0.4f, 1});
    EXPECT_EQ(grey.hue, 0.0f);
    EXPECT_EQ(grey.saturation, 0.0f);
    EXPECT_FLOAT_EQ(grey.value, 0.4f);
    EXPECT_EQ(vy::RgbToHsv({0, 0, 0, 1}).saturation, 0.0f);
    for (float hue : {10.f, 75.f, 150.f, 200.f, 275.f, 330.f}) {
        SCOPED_TRACE(hue);
        const vy::Hsv back = vy::RgbToHsv(vy::HsvToRgb({hue, 0.6f, 0.8f, 0.3f}));
        EXPECT_NEAR(back.hue, hue, 1e-3f);
        EXPECT_NEAR(back.saturation, 0.6f, 1e-5f);
        EXPECT_NEAR(back.value, 0.8f, 1e-5f);
        EXPECT_EQ(back.alpha, 0.3f);
    }
}

TEST(Color, SwatchesAreFixedOpaqueColoursWithTranslatedNames) {
    EXPECT_EQ(vy::SwatchColor(vy::Swatch::None), (Color{0, 0, 0, 0}));
    EXPECT_EQ(vy::SwatchColor(vy::Swatch::Red), (Color{0xE5 / 255.0f, 0x48 / 255.0f, 0x4D / 255.0f, 1}));
    EXPECT_EQ(vy::SwatchColor(9), (Color{0x8D / 255.0f, 0x8D / 255.0f, 0x8D / 255.0f, 1}));
    EXPECT_EQ(vy::SwatchColor(10), (Color{0, 0, 0, 0}));
    EXPECT_EQ(vy::SwatchColor(-1), (Color{0, 0, 0, 0}));
    EXPECT_EQ(vy::SwatchName(vy::Swatch::Magenta), L"Magenta");
    EXPECT_EQ(vy::SwatchName(42), L"None");

    static const vy::UiTranslation table[] = {
        {L"Teal", L"uk", L"Petrol", L"es", L"fr", L"zh", L"ko", L"ja", L"ru", L"it", L"pl", L"nl", L"sv"},
        {L"None", L"uk", L"Keine", L"es", L"fr", L"zh", L"ko", L"ja", L"ru", L"it", L"pl", L"nl", L"sv"},
    };
    vy::SetFrameworkUiTranslationsForTesting(table);
    vy::SetUiTranslationLookup(vy::LookupFrameworkUiText);
    vy::SetUiLanguage(L"de");
    EXPECT_EQ(vy::SwatchName(vy::Swatch::Teal), L"Petrol");
    EXPECT_EQ(vy::SwatchName(-3), L"Keine");
}

TEST(Color, ReadableOnPicksTheHigherContrastAndTheFirstOnATie) {
    const Color black{0, 0, 0, 1};
    const Color white{1, 1, 1, 1};
    const Color yellow{1, 1, 0, 1};
    EXPECT_EQ(&vy::ReadableOn(yellow, white, black), &black);
    EXPECT_EQ(&vy::ReadableOn(black, yellow, white), &white);
    EXPECT_EQ(&vy::ReadableOn(black, white, white), &white);
    const Color same{0.3f, 0.3f, 0.3f, 1};
    const Color twin{0.3f, 0.3f, 0.3f, 0};
    EXPECT_EQ(&vy::ReadableOn(black, same, twin), &same);
}

TEST(Color, ReadableInkFallsBackToBlackOrWhiteWhenBothCandidatesAreWeak) {
    const Color lightGrey{0.55f, 0.55f, 0.55f, 1};  // luminance about 0.26
    const Color darkGrey{0.4f, 0.4f, 0.4f, 1};      // luminance about 0.13
    const Color a{0.5f, 0.5f, 0.5f, 1};
    const Color b{0.6f, 0.6f, 0.6f, 1};
    EXPECT_EQ(vy::ReadableInkOn(lightGrey, a, b), (Color{0, 0, 0, 1}));
    EXPECT_EQ(vy::ReadableInkOn(darkGrey, a, b), (Color{1, 1, 1, 1}));
    const Color navy{0, 0, 0.3f, 1};
    const Color yellow{1, 1, 0, 1};
    EXPECT_EQ(vy::ReadableInkOn(navy, a, yellow), yellow);
}

TEST(Color, ContrastRatioIsSymmetricAndIgnoresAlpha) {
    const Color black{0, 0, 0, 1};
    const Color white{1, 1, 1, 0.2f};
    EXPECT_FLOAT_EQ(vy::ContrastRatio(black, white), 21.0f);
    EXPECT_FLOAT_EQ(vy::ContrastRatio(white, black), 21.0f);
    EXPECT_FLOAT_EQ(vy::ContrastRatio(white, white), 1.0f);
    EXPECT_FLOAT_EQ(vy::RelativeLuminance(Color{0.03928f, 0, 0, 1}), 0.2126f * 0.03928f / 12.92f);
}

}  // namespace
