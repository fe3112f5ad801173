#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/project/Transcript.h"
#include "framework/core/TimeBase.h"

namespace {

using namespace kvr::project;

constexpr std::int64_t kSecond = vy::kTicksPerSecond;
constexpr std::int64_t kD = kDefaultMinimumWordDuration;

TranscriptWord W(std::int64_t start, std::int64_t end, std::wstring text, float confidence = 0.0f,
                 bool interpolated = true) {
    return {start, end, std::move(text), confidence, interpolated};
}

// Recognised words: confidence 0.9, not interpolated.
TranscriptWord R(std::int64_t start, std::int64_t end, std::wstring text) {
    return W(start, end, std::move(text), 0.9f, false);
}

std::vector<TranscriptWord> Sentence() {
    return {R(0, 100, L"the"), R(100, 300, L"quick"), R(300, 500, L"brown"), R(1000, 1200, L"fox")};
}

TEST(TranscriptFlow, EditedTextKeepsOrRegainsWordTimes) {
    constexpr std::int64_t s = kSecond;
    const std::vector<TranscriptWord> gap = {R(0, s, L"one"), R(s + s / 2, 2 * s, L"three")};
    const std::vector<TranscriptWord> tight = {R(0, s, L"one"), R(s + 10, 2 * s, L"four")};
    struct Case {
        const char* label;
        std::vector<TranscriptWord> old;
        std::wstring text;
        std::vector<TranscriptWord> expected;
    };
    const Case cases[] = {
        {"empty text", Sentence(), L"", {}},
        {"whitespace only", Sentence(), L" \t\r\n ", {}},
        {"unchanged", Sentence(), L"the quick brown fox", Sentence()},
        {"case and edge punctuation keep times",
         Sentence(),
         L"The, quick brown \u201Cfox!\u201D",
         {R(0, 100, L"The,"), R(100, 300, L"quick"), R(300, 500, L"brown"),
          R(1000, 1200, L"\u201Cfox!\u201D")}},
        {"one word for another",
         Sentence(),
         L"the slow brown fox",
         {R(0, 100, L"the"), W(100, 300, L"slow"), R(300, 500, L"brown"), R(1000, 1200, L"fox")}},
        {"a word typed into a gap fills it",
         gap,
         L"one two three",
         {R(0, s, L"one"), W(s, s + s / 2, L"two"), R(s + s / 2, 2 * s, L"three")}},
        {"two words into a short gap last the minimum each",
         tight,
         L"one two three four",
         {R(0, s, L"one"), W(s, s + kD, L"two"), W(s + kD, s + 2 * kD, L"three"), R(s + kD, 2 * s, L"four")}},
        {"words before the first",
         gap,
         L"zero nil one three",
         {W(0, kD, L"zero"), W(kD, 2 * kD, L"nil"), R(kD, s, L"one"), R(s + s / 2, 2 * s, L"three")}},
        {"words after the last",
         gap,
         L"one three four five",
         {R(0, s, L"one"), R(s + s / 2, 2 * s, L"three"), W(2 * s, 2 * s + kD, L"four"),
          W(2 * s + kD, 2 * s + 2 * kD, L"five")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyTranscriptFlowText(c.old, c.text, kD, 0, 0), c.expected) << c.label;
    }
}

TEST(TranscriptFlow, TwoWordsReplacedByThreeShareTheirSpanByLength) {
    const std::vector<TranscriptWord> old = {R(0, 100, L"a"), R(1000, 2000, L"bb"), R(2000, 4000, L"cc"),
                                             R(5000, 6000, L"z")};
    const auto words = ApplyTranscriptFlowText(old, L"a xxxx yy zz z", 100, 0, 0);
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[1], W(1000, 2500, L"xxxx"));
    EXPECT_EQ(words[2], W(2500, 3250, L"yy"));
    EXPECT_EQ(words[3], W(3250, 4000, L"zz"));
    // Shares below the minimum are raised, and the last word still ends at the window end.
    const auto raised = ApplyTranscriptFlowText(old, L"a xxxxxxxxxx y z z", 600, 0, 0);
    EXPECT_EQ(raised[1], W(1000, 2800, L"xxxxxxxxxx"));
    EXPECT_EQ(raised[2], W(2800, 3400, L"y"));
    EXPECT_EQ(raised[3], W(3400, 4000, L"z"));
}

TEST(TranscriptFlow, NoOldWordsSpreadOverTheFallbackWindow) {
    EXPECT_EQ(ApplyTranscriptFlowText({}, L"ab cd", 10, 1000, 2000),
              (std::vector<TranscriptWord>{W(1000, 1500, L"ab"), W(1500, 2000, L"cd")}));
    EXPECT_EQ(ApplyTranscriptFlowText({}, L"solo", 10, 1000, 2000),
              (std::vector<TranscriptWord>{W(1000, 2000, L"solo")}));
    EXPECT_EQ(ApplyTranscriptFlowText({}, L"ab cd", 10, 1000, 500),
              (std::vector<TranscriptWord>{W(1000, 1010, L"ab"), W(1010, 1020, L"cd")}));
    EXPECT_EQ(ApplyTranscriptFlowText({}, L"ab", -10, 1000, 500),
              (std::vector<TranscriptWord>{W(1000, 1000, L"ab")}));
}

TEST(TranscriptFlow, MiddlesBeyondFiveHundredTwelveAreNotAligned) {
    struct Case {
        std::size_t changed;
        std::size_t typed;
        bool aligned;
    };
    for (const Case c : {Case{512, 512, true}, Case{513, 513, false}, Case{513, 514, false}}) {
        std::vector<TranscriptWord> old = {R(0, 10, L"start")};
        for (std::size_t i = 0; i < c.changed; ++i) {
            const auto t = static_cast<std::int64_t>(100 + 10 * i);
            old.push_back(R(t, t + 10, i == 1 ? L"keep" : L"old"));
        }
        const std::int64_t endOfMiddle = old.back().sourceEnd;
        old.push_back(R(endOfMiddle + 100, endOfMiddle + 200, L"end"));
        std::wstring text = L"start";
        for (std::size_t i = 0; i < c.typed; ++i) text += i == 1 ? L" keep" : L" new";
        text += L" end";
        const auto words = ApplyTranscriptFlowText(old, text, 1, 0, 0);
        ASSERT_EQ(words.size(), c.typed + 2) << c.changed;
        // An aligned middle keeps the matching word as recognised; otherwise it is one run.
        EXPECT_EQ(words[2].timeInterpolated, !c.aligned) << c.changed;
        EXPECT_EQ(words[1].sourceStart, 100) << c.changed;
        if (c.changed == c.typed) {
            EXPECT_EQ(words[c.typed].sourceEnd, endOfMiddle) << c.changed;
            EXPECT_EQ(words[c.typed].sourceStart, endOfMiddle - 10) << c.changed;
        } else {
            EXPECT_EQ(words[c.typed].sourceEnd, endOfMiddle) << c.changed;
        }
        EXPECT_EQ(words.back(), old.back()) << c.changed;
    }
}

TEST(TranscriptFlow, TokensReproduceWordTextsWhereTheyStand) {
    struct Case {
        const char* label;
        std::wstring text;
        std::vector<TranscriptWord> words;
        std::vector<std::wstring> tokens;
    };
    const Case cases[] = {
        {"a phrase entry stays whole", L"a b", {R(0, 1, L"a b")}, {L"a b"}},
        {"plain split without words", L"a b", {}, {L"a", L"b"}},
        {"vertical tab is a word character", L"a\vb c", {}, {L"a\vb", L"c"}},
        {"a phrase must end at whitespace", L"a bc", {R(0, 1, L"a b")}, {L"a", L"bc"}},
        {"a phrase behind the cursor splits, one ahead is found",
         L"x y a b",
         {R(0, 1, L"a b"), R(1, 2, L"x y")},
         {L"x y", L"a", L"b"}},
        {"case matters for reproduction", L"A B", {R(0, 1, L"a b")}, {L"A", L"B"}},
        {"line breaks separate", L"one\r\ntwo", {}, {L"one", L"two"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TokenizeTranscriptFlowText(c.text, c.words), c.tokens) << c.label;
}

TEST(TranscriptFlow, ComparisonKeysStripEdgesAndLowerAscii) {
    struct Case {
        std::wstring a;
        std::wstring b;
        bool equal;
    };
    const Case cases[] = {
        {L"...", L"...", true},
        {L"...", L"", false},
        {L"Hello,", L"hello", true},
        {L"\u00C9t\u00E9", L"\u00E9t\u00E9", false},
        {L"(it's)", L"IT'S", true},
        {L"a-b", L"ab", false},
        {L"\u00BFQu\u00E9?", L"qu\u00E9", true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(MatchKeysEqual(cases[i].a, cases[i].b), cases[i].equal) << i;
        EXPECT_EQ(MatchKey(cases[i].a) == MatchKey(cases[i].b), cases[i].equal) << i;
    }
    EXPECT_EQ(MatchKey(L"\u201CHi!\u201D"), L"hi");
    EXPECT_EQ(MatchKey(L"?!"), L"?!");
}

TEST(TranscriptFlow, BreaksAreInsertedBeforeAWordAndMergedAway) {
    Transcript t;
    t.words = {R(0, 10, L"a"), R(200, 210, L"b"), R(500, 510, L"c"), R(600, 610, L"d")};
    t.breakTicks = {500, 200};
    EXPECT_EQ(InsertTranscriptBreak(t, 0), t.breakTicks);
    EXPECT_EQ(InsertTranscriptBreak(t, 2), t.breakTicks);
    EXPECT_EQ(InsertTranscriptBreak(t, 9), t.breakTicks);
    EXPECT_EQ(InsertTranscriptBreak(t, 3), (std::vector<std::int64_t>{200, 500, 600}));

    struct Case {
        const char* label;
        std::vector<std::int64_t> breaks;
        std::size_t word;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {"the greatest governing break goes, whatever the order", {500, 200}, 3, {200}},
        {"sorted", {200, 500}, 3, {200}},
        {"duplicates go together", {200, 500, 500}, 2, {200}},
        {"before the first break", {200, 500}, 0, {200, 500}},
        {"index past the words", {200, 500}, 4, {200, 500}},
        {"no breaks", {}, 2, {}},
    };
    for (const Case& c : cases) {
        t.breakTicks = c.breaks;
        EXPECT_EQ(MergeTranscriptCue(t, c.word), c.expected) << c.label;
    }
}

TEST(TranscriptFlow, CaretsAndSourceTimesFindTheirWord) {
    struct CaretCase {
        std::wstring text;
        std::size_t caret;
        std::size_t index;
    };
    const CaretCase carets[] = {
        {L"hello world", 3, 0}, {L"hello world", 5, 1}, {L"hello world", 100, 1},
        {L"hello world", 0, 0}, {L"   ", 2, 0},         {L"", 0, 0},
        {L"a b c", 4, 2},       {L"a b c ", 6, 2},
    };
    for (std::size_t i = 0; i < std::size(carets); ++i) {
        EXPECT_EQ(TranscriptWordIndexFromFlowCaret(carets[i].text, carets[i].caret), carets[i].index) << i;
    }
    const std::vector<TranscriptWord> words = {R(0, 10, L"a"), R(20, 30, L"b"), R(30, 40, L"c")};
    struct TimeCase {
        std::int64_t time;
        std::size_t index;
    };
    for (const TimeCase c : {TimeCase{-5, 0}, {5, 0}, {10, 1}, {15, 1}, {30, 2}, {40, 2}, {99, 2}}) {
        EXPECT_EQ(TranscriptWordIndexAtSource(words, c.time), c.index) << c.time;
    }
    EXPECT_EQ(TranscriptWordIndexAtSource({}, 5), 0u);
}

TEST(TranscriptFlow, MonotonicCleanUpRaisesStartsAndEnds) {
    std::vector<TranscriptWord> words = {R(10, 5, L"a"), R(8, 20, L"b"), R(30, 25, L"c"), R(12, 40, L"d")};
    MakeTranscriptWordsMonotonic(words);
    EXPECT_EQ(words, (std::vector<TranscriptWord>{R(10, 10, L"a"), R(10, 20, L"b"), R(30, 30, L"c"),
                                                  R(30, 40, L"d")}));
}

}  // namespace
