#include "framework/platform/CommandSearch.h"

#include <gtest/gtest.h>

namespace {

using namespace vy::platform::search;

TEST(CommandSearch, TokenizeSplitsFieldsAndKeepsQuotedSpaces) {
    const auto terms = Tokenize(L"Name:\"My Clip\" size:10MB");
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms[0].text, L"name:my clip");
    EXPECT_TRUE(terms[0].hasField);
    EXPECT_EQ(terms[0].field, L"name");
    EXPECT_EQ(terms[0].value, L"my clip");
    EXPECT_EQ(terms[1].text, L"size:10mb");
    EXPECT_EQ(terms[1].field, L"size");
    EXPECT_EQ(terms[1].value, L"10mb");
}

TEST(CommandSearch, TokenizeFieldRulesAndEscapes) {
    struct Case {
        const wchar_t* line;
        std::wstring text;
        bool hasField;
        std::wstring field;
        std::wstring value;
    };
    const Case cases[] = {
        {L":abc", L":abc", false, L"", L""},         {L"abc:", L"abc:", true, L"abc", L""},
        {L"a\\b", L"a\\b", false, L"", L""},         {L"\"say \\\"hi\\\"\"", L"say \"hi\"", false, L"", L""},
        {L"\"open \\", L"open \\", false, L"", L""}, {L"  spaced  ", L"spaced", false, L"", L""},
    };
    for (const auto& c : cases) {
        const auto terms = Tokenize(c.line);
        ASSERT_EQ(terms.size(), 1u) << c.line;
        EXPECT_EQ(terms[0].text, c.text) << c.line;
        EXPECT_EQ(terms[0].hasField, c.hasField) << c.line;
        EXPECT_EQ(terms[0].field, c.field) << c.line;
        EXPECT_EQ(terms[0].value, c.value) << c.line;
    }
    EXPECT_TRUE(Tokenize(L"   \"\"  ").empty());
}

TEST(CommandSearch, ParseBooleanIsExact) {
    EXPECT_EQ(ParseBoolean(L"yes"), true);
    EXPECT_EQ(ParseBoolean(L"1"), true);
    EXPECT_EQ(ParseBoolean(L"false"), false);
    EXPECT_EQ(ParseBoolean(L"no"), false);
    EXPECT_FALSE(ParseBoolean(L"Yes").has_value());
    EXPECT_FALSE(ParseBoolean(L"").has_value());
}

TEST(CommandSearch, ParseDurationSecondsUnits) {
    struct Case {
        const wchar_t* text;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {L"1.5m", 90.0}, {L"250ms", 0.25}, {L"5", 5.0},  {L"3S", 3.0}, {L"2min", 120.0},
        {L"-2s", -2.0},  {L"2h", {}},      {L"5 s", {}}, {L"abc", {}}, {L"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDurationSeconds(c.text), c.seconds) << c.text;
}

TEST(CommandSearch, ParseByteSizeUnitsAndLimits) {
    struct Case {
        const wchar_t* text;
        std::optional<uint64_t> bytes;
    };
    const Case cases[] = {
        {L"1.5k", 1536},
        {L"2GB", 2147483648ull},
        {L"7", 7},
        {L"9b", 9},
        {L"3MB", 3145728},
        {L"-1", {}},
        {L"10 mb", {}},
        {L"1tb", {}},
        {L"18446744073709551616", UINT64_MAX},
        {L"1e30", {}},
        {L"inf", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseByteSize(c.text), c.bytes) << c.text;
}

TEST(CommandSearch, NormalizeTrimsCollapsesAndLowers) {
    EXPECT_EQ(NormalizeCommandSearchText(L"  Open\t\tFILE \n now "), L"open file now");
    EXPECT_EQ(NormalizeCommandSearchText(L"   "), L"");
}

TEST(CommandSearch, FuzzyScoresContiguousAndScatteredMatches) {
    EXPECT_EQ(FuzzyCommandScore(L"", L"anything"), 1);
    EXPECT_EQ(FuzzyCommandScore(L"open", L"Open File"), 99995);
    EXPECT_EQ(FuzzyCommandScore(L"of", L"open file"), 67);
    EXPECT_EQ(FuzzyCommandScore(L"longer query", L"short"), -1);
    EXPECT_EQ(FuzzyCommandScore(L"zz", L"open file"), -1);
    // Matches spread wider than 3m + 8 characters do not count.
    EXPECT_EQ(FuzzyCommandScore(L"ab", L"a" + std::wstring(20, L'x') + L"b"), -1);
    EXPECT_EQ(FuzzyCommandScore(L"ab", L"a-b ab"), 100000 + 2 - 6 - 12);
}

TEST(CommandSearch, PreparedQueryScoresInOnePass) {
    EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"", L"x"), 1);
    EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"a", L""), -1);
    EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"o", L"Open"), 100000 + 1 - 4);
    EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"open", L"Open File"), 99995);
    EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"file", L"Open File"), 100000 + 4 - 9 - 15);
    EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"of", L"Open File"), 67);
    // The scattered match completes before the contiguous occurrence is reached.
    EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"ab", L"a-b ab"), 35 + 17 + 18 - 2);
    // A run broken by a character equal to the query's first restarts there...
    EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"ab", L"aab"), 100000 + 2 - 3 - 3);
    // ...with length one only, so an overlapping occurrence is found by the scattered match alone.
    EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"aab", L"xaaab"), 17 + 22 + 17 - 1 - 1);
}

TEST(CommandSearch, PreparedQueryAgreesWithTheNormalizedScoreOnPlainTitles) {
    const wchar_t* titles[] = {L"new project", L"export media", L"toggle full screen", L"open recent file",
                               L"add marker",  L"split clip",   L"select all",         L"render preview"};
    const wchar_t* queries[] = {L"ex", L"clip", L"tfs", L"re", L"sel a", L"prev", L"q"};
    for (const wchar_t* title : titles) {
        for (const wchar_t* query : queries) {
            const int32_t full = FuzzyCommandScoreNormalized(query, title);
            const int32_t prepared = FuzzyCommandScorePreparedQuery(query, title);
            // The one-pass form may miss a contiguous run found only after the scattered match ends.
            if (full >= 100000 && prepared < 100000) continue;
            EXPECT_EQ(prepared, full) << query << " / " << title;
        }
    }
}

TEST(CommandSearch, PaletteCharacterMaskSetsLetterAndDigitBits) {
    EXPECT_EQ(PaletteCharacterMask(L"Ab9"), (1ull << 0) | (1ull << 1) | (1ull << 35));
    EXPECT_EQ(PaletteCharacterMask(L" -_."), 0u);
    const uint64_t query = PaletteCharacterMask(L"xp");
    EXPECT_EQ(PaletteCharacterMask(L"Export") & query, query);
    EXPECT_NE(PaletteCharacterMask(L"Import") & query, query);
}

}  // namespace
