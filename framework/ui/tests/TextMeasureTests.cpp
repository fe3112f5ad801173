#include "framework/ui/TextMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/base/UiText.h"
#include "framework/core/ThemeRegistry.h"
#include "testing/TestFonts.h"

// Every test runs in its own process: the cache starts empty and the theme is the default one.
namespace {

using vy::ui::MeasureUiText;
using vy::ui::detail::TextEngineMeasureCountForTesting;

class MeasureUiTextTest : public ::testing::Test {
protected:
    void SetUp() override { kvr::testing::TestFonts::Install(); }
};

TEST_F(MeasureUiTextTest, EmptyTextMeasuresNothing) {
    EXPECT_EQ(MeasureUiText(L"", 13, false, 100, 0, true, false), vy::Size{});
    EXPECT_EQ(TextEngineMeasureCountForTesting(), 0u);
}

TEST_F(MeasureUiTextTest, LongerTextIsWiderAndBoldIsWiderStill) {
    const vy::Size short_ = MeasureUiText(L"Import", 13, false, 1000000, 0, false, false);
    const vy::Size long_ = MeasureUiText(L"Import media files", 13, false, 1000000, 0, false, false);
    const vy::Size bold = MeasureUiText(L"Import media files", 13, true, 1000000, 0, false, false);
    EXPECT_GT(short_.width, 10.0f);
    EXPECT_GT(long_.width, short_.width * 2);
    EXPECT_GT(bold.width, long_.width);
    EXPECT_GT(short_.height, 10.0f);
    EXPECT_LT(short_.height, 30.0f);
    const vy::Size big = MeasureUiText(L"Import media files", 26, false, 1000000, 0, false, false);
    EXPECT_NEAR(big.width, long_.width * 2, long_.width * 0.05);
}

TEST_F(MeasureUiTextTest, SizeZeroTakesTheThemeSizeForTheFamily) {
    const auto& theme = vy::GetTheme();
    EXPECT_EQ(MeasureUiText(L"Timeline", 0, false, 1000000, 0, false, false),
              MeasureUiText(L"Timeline", theme.fontSize, false, 1000000, 0, false, false));
    EXPECT_EQ(MeasureUiText(L"Timeline", -3, false, 1000000, 1, false, false),
              MeasureUiText(L"Timeline", theme.codeFontSize, false, 1000000, 1, false, false));
}

TEST_F(MeasureUiTextTest, MonospacedCharactersShareOneAdvance) {
    const float one = MeasureUiText(L"0", 12, false, 1000000, 1, false, false).width;
    const float ten = MeasureUiText(L"0iWm.0iWm.", 12, false, 1000000, 1, false, false).width;
    EXPECT_GT(one, 3.0f);
    EXPECT_NEAR(ten, one * 10, 0.01);
}

TEST_F(MeasureUiTextTest, NarrowWidthsWrapAndWideOnesMeasureOneLine) {
    const std::wstring text = L"alpha beta gamma delta epsilon";
    const vy::Size line = MeasureUiText(text, 13, false, 1000000, 0, false, false);
    const vy::Size wrapped = MeasureUiText(text, 13, false, line.width / 2, 0, false, false);
    EXPECT_LE(wrapped.width, line.width / 2);
    EXPECT_GE(wrapped.height, line.height * 1.8f);
    EXPECT_EQ(wrapped.height, std::ceil(wrapped.height));  // wrapped heights round up to a whole point
    // A width of 0 is clamped to 1, where every word stands on its own line.
    const vy::Size clamped = MeasureUiText(text, 13, false, 0, 0, false, false);
    EXPECT_EQ(clamped, MeasureUiText(text, 13, false, 1, 0, false, false));
    EXPECT_GT(clamped.height, wrapped.height);
    // Widths of 100,000 and more are one line; 5,000,000 is clamped to 1,000,000.
    EXPECT_EQ(MeasureUiText(text, 13, false, 100000, 0, false, false), line);
    EXPECT_EQ(MeasureUiText(text, 13, false, 5000000, 0, false, false), line);
    // Line breaks do not make a single-line measurement taller.
    EXPECT_EQ(MeasureUiText(L"alpha\nbeta", 13, false, 1000000, 0, false, false).height, line.height);
}

TEST_F(MeasureUiTextTest, TranslationIsMeasuredOnlyWhenAsked) {
    vy::SetPseudoLocale(vy::PseudoLocale::Expanded);
    const float english = MeasureUiText(L"Import", 13, false, 1000000, 0, false, false).width;
    const float translated = MeasureUiText(L"Import", 13, false, 1000000, 0, true, false).width;
    EXPECT_GT(translated, english);
    EXPECT_EQ(translated,
              MeasureUiText(vy::TranslateUiText(L"Import"), 13, false, 1000000, 0, false, false).width);
}

TEST_F(MeasureUiTextTest, EqualArgumentsInTenthsShareOneCacheEntry) {
    MeasureUiText(L"Render", 12.0f, false, 300, 0, false, false);
    const uint64_t measured = TextEngineMeasureCountForTesting();
    MeasureUiText(L"Render", 12.04f, false, 300.04f, 0, false, false);
    EXPECT_EQ(TextEngineMeasureCountForTesting(), measured);
    MeasureUiText(L"Render", 12.06f, false, 300, 0, false, false);
    EXPECT_EQ(TextEngineMeasureCountForTesting(), measured + 1);
    MeasureUiText(L"Render", 12.0f, false, 300, 0, false, true);
    EXPECT_EQ(TextEngineMeasureCountForTesting(), measured + 2);
}

TEST_F(MeasureUiTextTest, ThemeChangesStartNewCacheEntries) {
    MeasureUiText(L"Render", 12, false, 300, 0, false, false);
    const uint64_t measured = TextEngineMeasureCountForTesting();
    ASSERT_TRUE(vy::SelectTheme("win31"));
    MeasureUiText(L"Render", 12, false, 300, 0, false, false);
    EXPECT_EQ(TextEngineMeasureCountForTesting(), measured + 1);
}

TEST_F(MeasureUiTextTest, TheOldestEntryIsEvictedFirstWhenTheCacheIsFull) {
    MeasureUiText(L"entry 0", 12, false, 1000000, 0, false, false);
    for (int i = 1; i < 2048; ++i)
        MeasureUiText(L"entry " + std::to_wstring(i), 12, false, 1000000, 0, false, false);
    const uint64_t full = TextEngineMeasureCountForTesting();
    MeasureUiText(L"entry 0", 12, false, 1000000, 0, false, false);  // a hit, which does not save it
    EXPECT_EQ(TextEngineMeasureCountForTesting(), full);
    MeasureUiText(L"entry 2048", 12, false, 1000000, 0, false, false);
    MeasureUiText(L"entry 1", 12, false, 1000000, 0, false, false);
    EXPECT_EQ(TextEngineMeasureCountForTesting(), full + 1);
    MeasureUiText(L"entry 0", 12, false, 1000000, 0, false, false);
    EXPECT_EQ(TextEngineMeasureCountForTesting(), full + 2);
}

}  // namespace
