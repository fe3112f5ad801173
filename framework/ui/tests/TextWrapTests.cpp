#include "framework/ui/TextWrap.h"

#include <gtest/gtest.h>

#include "framework/ui/TextMeasure.h"
#include "testing/TestFonts.h"

// Wrapping is measured in the carried monospaced face, so a width of n advances holds n characters.
namespace {

using Lines = std::vector<std::wstring>;

class WrapUiTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvr::testing::TestFonts::Install();
        advance_ =
            vy::ui::MeasureUiText(L"0", kSize, false, 1000000, vy::ui::kMonoFontFamily, false, false).width;
        ASSERT_GT(advance_, 1.0f);
    }
    // A width that holds exactly `characters` monospaced characters.
    float Columns(int characters) const { return advance_ * characters + advance_ * 0.5f; }
    Lines Wrap(std::wstring_view text, int columns) const {
        return vy::ui::WrapUiText(text, kSize, Columns(columns), false, vy::ui::kMonoFontFamily, false);
    }

    static constexpr float kSize = 12.0f;
    float advance_ = 0;
};

TEST_F(WrapUiTextTest, WordsFillLinesUpToTheWidth) {
    EXPECT_EQ(Wrap(L"the quick brown fox jumps", 10), (Lines{L"the quick", L"brown fox", L"jumps"}));
    EXPECT_EQ(Wrap(L"the quick brown fox jumps", 100), (Lines{L"the quick brown fox jumps"}));
}

TEST_F(WrapUiTextTest, SpacesCollapseAndVanishAtLineStarts) {
    EXPECT_EQ(Wrap(L"   lead   and    gaps", 40), (Lines{L"lead and gaps"}));
    EXPECT_EQ(Wrap(L"aaaa \t bbbb", 4), (Lines{L"aaaa", L"bbbb"}));
    EXPECT_EQ(Wrap(L"     ", 10), (Lines{L""}));
}

TEST_F(WrapUiTextTest, LineFeedsEndLinesWithoutATrailingEmptyLine) {
    EXPECT_EQ(Wrap(L"one\n", 10), (Lines{L"one"}));
    EXPECT_EQ(Wrap(L"one\n\ntwo", 10), (Lines{L"one", L"", L"two"}));
    EXPECT_EQ(Wrap(L"one  \n  two", 10), (Lines{L"one", L"two"}));
    EXPECT_EQ(Wrap(L"\n", 10), (Lines{L""}));
}

TEST_F(WrapUiTextTest, WordsWiderThanTheWidthSplitBetweenCharacters) {
    EXPECT_EQ(Wrap(L"abcdefghij xy z", 4), (Lines{L"abcd", L"efgh", L"ij", L"xy z"}));
    EXPECT_EQ(Wrap(L"ok abcdefghij", 4), (Lines{L"ok", L"abcd", L"efgh", L"ij"}));
    // Even a width below one character keeps one character per line.
    EXPECT_EQ(vy::ui::WrapUiText(L"abc", kSize, 1.0f, false, vy::ui::kMonoFontFamily, false),
              (Lines{L"a", L"b", L"c"}));
}

TEST_F(WrapUiTextTest, HyphensSlashesAndDashesOfferBreaks) {
    EXPECT_EQ(Wrap(L"folder/sub/file", 11), (Lines{L"folder/sub/", L"file"}));
    EXPECT_EQ(Wrap(L"well-known-fact", 11), (Lines{L"well-known-", L"fact"}));
    EXPECT_EQ(Wrap(L"long\u2014dash", 6), (Lines{L"long\u2014", L"dash"}));
    // A dash before a space, or at the end, stays with its word and adds no break.
    EXPECT_EQ(Wrap(L"aaa - bbb-", 6), (Lines{L"aaa -", L"bbb-"}));
}

TEST_F(WrapUiTextTest, NoWidthGivesTheWholeTextAsOneLine) {
    const std::wstring text = L"first line\nsecond line";
    EXPECT_EQ(vy::ui::WrapUiText(text, kSize, 0, false, vy::ui::kMonoFontFamily, false), (Lines{text}));
    EXPECT_EQ(vy::ui::WrapUiText(text, kSize, -5, false, vy::ui::kMonoFontFamily, false), (Lines{text}));
    EXPECT_TRUE(vy::ui::WrapUiText(L"", kSize, 100, false, vy::ui::kMonoFontFamily, false).empty());
}

TEST_F(WrapUiTextTest, CarriageReturnsAndNoBreakSpacesBelongToWords) {
    EXPECT_EQ(Wrap(L"ab\u00A0cd ef", 5), (Lines{L"ab\u00A0cd", L"ef"}));
    EXPECT_EQ(Wrap(L"ab\rcd", 10), (Lines{L"ab\rcd"}));
}

}  // namespace
