#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "editor/project/Transcript.h"
#include "framework/core/TimeBase.h"

namespace {

using namespace kvr::project;

constexpr std::int64_t kSecond = vy::kTicksPerSecond;
constexpr std::int64_t kTenth = kSecond / 10;

// count words of the given text length, each `tenths` tenths of a second, back to back from start.
std::vector<TranscriptWord> Words(std::size_t count, std::size_t length, std::int64_t tenths,
                                  bool interpolated = false, std::int64_t start = 0) {
    std::vector<TranscriptWord> words;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t s = start + static_cast<std::int64_t>(i) * tenths * kTenth;
        words.push_back({s, s + tenths * kTenth, std::wstring(length, static_cast<wchar_t>(L'a' + i % 26)),
                         1.0f, interpolated});
    }
    return words;
}

struct Expected {
    std::uint64_t first;
    std::uint64_t end;
    std::int64_t start;
    std::int64_t stop;
};

std::vector<TranscriptCueView> Views(const std::vector<Expected>& expected) {
    std::vector<TranscriptCueView> views;
    for (const Expected& e : expected) views.push_back({e.first, e.end, e.start, e.stop});
    return views;
}

TEST(TranscriptSegmentation, SplitsWordsIntoCuesUnderTheRules) {
    std::vector<TranscriptWord> seeTheCat = {{0, 3 * kTenth, L"see", 1, false},
                                             {3 * kTenth, 6 * kTenth, L"the", 1, false},
                                             {6 * kTenth, 9 * kTenth, L"cat", 1, false}};
    TranscriptRules narrow;
    narrow.charsPerLine = 10;
    narrow.maxLines = 1;
    std::vector<TranscriptWord> shortThenLong = {{0, 2 * kTenth, L"hi", 1, false},
                                                 {5 * kTenth, 30 * kTenth, L"there", 1, false}};
    std::vector<TranscriptWord> mixed = Words(3, 3, 3);
    for (auto& w : Words(10, 12, 5, true, 9 * kTenth)) mixed.push_back(w);
    std::vector<TranscriptWord> allKept = mixed;
    for (auto& w : allKept) w.timeInterpolated = true;

    struct Case {
        const char* label;
        std::vector<TranscriptWord> words;
        std::vector<std::int64_t> breaks;
        TranscriptRules rules;
        std::vector<Expected> cues;
    };
    const Case cases[] = {
        {"no words", {}, {5}, {}, {}},
        {"one long word",
         {{0, 100 * kSecond, std::wstring(300, L'x'), 1, false}},
         {},
         {},
         {{0, 1, 0, 100 * kSecond}}},
        {"thirty short words",
         Words(30, 3, 3),
         {},
         {},
         {{0, 21, 0, 63 * kTenth}, {21, 30, 63 * kTenth, 90 * kTenth}}},
        {"twelve fast words grow to the budget",
         Words(12, 10, 2),
         {},
         {},
         {{0, 7, 0, 14 * kTenth}, {7, 12, 14 * kTenth, 24 * kTenth}}},
        {"the next cue keeps its second",
         seeTheCat,
         {},
         narrow,
         {{0, 1, 0, 3 * kTenth}, {1, 3, 3 * kTenth, 13 * kTenth}}},
        {"lengthening pushes the next start",
         shortThenLong,
         {5 * kTenth},
         {},
         {{0, 1, 0, kSecond}, {1, 2, kSecond, 30 * kTenth}}},
        {"a break at the start keeps interpolated words",
         Words(10, 12, 5, true),
         {0},
         {},
         {{0, 10, 0, 5 * kSecond}}},
        {"without the break the rules cut them",
         Words(10, 12, 5, true),
         {},
         {},
         {{0, 6, 0, 3 * kSecond}, {6, 10, 3 * kSecond, 5 * kSecond}}},
        {"a rule cue clears the kept mark",
         mixed,
         {0, 9 * kTenth},
         {},
         {{0, 3, 0, kSecond}, {3, 9, kSecond, 39 * kTenth}, {9, 13, 39 * kTenth, 59 * kTenth}}},
        {"kept regions chain",
         allKept,
         {0, 9 * kTenth},
         {},
         {{0, 3, 0, kSecond}, {3, 13, kSecond, 59 * kTenth}}},
    };
    for (const Case& c : cases) {
        Transcript t;
        t.words = c.words;
        t.breakTicks = c.breaks;
        const TranscriptSegmentation s = SegmentTranscriptDocument(t, c.rules);
        EXPECT_EQ(s.words, c.words) << c.label;
        EXPECT_EQ(s.cues, Views(c.cues)) << c.label;
        EXPECT_EQ(SegmentTranscript(t, c.rules), s.cues) << c.label;
    }
}

TEST(TranscriptSegmentation, ThirtyWordCueHoldsEightyThreeCharacters) {
    Transcript t;
    t.words = Words(30, 3, 3);
    const auto cues = SegmentTranscript(t);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(CueText(t, cues[0]).size(), 83u);
    // First-fit needs three lines of 42; balancing gives seven words each.
    const std::wstring lines = CueLines(t.words, cues[0], TranscriptRules{});
    EXPECT_EQ(lines, CueText(t, {0, 7, 0, 0}) + L"\n" + CueText(t, {7, 14, 0, 0}) + L"\n" +
                         CueText(t, {14, 21, 0, 0}));
    t.words = Words(12, 10, 2);
    for (const auto& cue : SegmentTranscript(t)) EXPECT_TRUE(CueTooFast(t, cue, TranscriptRules{}));
}

TEST(TranscriptSegmentation, BreaksAtBetweenOrRepeatedGiveTheSameRegions) {
    const std::vector<TranscriptWord> words = Words(6, 4, 3);
    const auto third = words[3].sourceStart;
    struct Case {
        const char* label;
        std::vector<std::int64_t> breaks;
        std::uint64_t secondCueStart;
    };
    const Case cases[] = {
        {"equal to a word start", {third}, 3},
        {"between two starts", {third - 1}, 3},
        {"just after a start", {words[2].sourceStart + 1}, 3},
        {"duplicated and unsorted", {999 * kSecond, third, -5, third}, 3},
        {"after the last start", {words[5].sourceStart + 1}, 6},
    };
    for (const Case& c : cases) {
        Transcript t;
        t.words = words;
        t.breakTicks = c.breaks;
        const auto cues = SegmentTranscript(t);
        ASSERT_FALSE(cues.empty()) << c.label;
        EXPECT_EQ(cues[0].endWord, c.secondCueStart) << c.label;
    }
}

TEST(TranscriptSegmentation, AWordSpanningLaterWordsLeavesNoOverlap) {
    // The second cue is pushed to 1.5 s by the first; the third starts at 1.3 s inside it.
    Transcript t;
    t.words = {{0, 15 * kTenth, L"aaaa", 1, false},
               {12 * kTenth, 25 * kTenth, L"bbbb", 1, false},
               {13 * kTenth, 20 * kTenth, L"cccc", 1, false}};
    t.breakTicks = {11 * kTenth, 13 * kTenth};
    TranscriptRules rules;
    rules.minDuration = 0;
    const auto cues = SegmentTranscript(t, rules);
    EXPECT_EQ(
        cues,
        Views({{0, 1, 0, 15 * kTenth}, {1, 2, 15 * kTenth, 15 * kTenth}, {2, 3, 15 * kTenth, 20 * kTenth}}));
}

TEST(TranscriptSegmentation, RandomTranscriptsGiveCoveringOrderedCues) {
    std::mt19937_64 random(17);
    for (int run = 0; run < 300; ++run) {
        Transcript t;
        std::int64_t at = static_cast<std::int64_t>(random() % 1000);
        const std::size_t n = random() % 60;
        for (std::size_t i = 0; i < n; ++i) {
            at += static_cast<std::int64_t>(random() % (kSecond / 2));
            const auto length = static_cast<std::int64_t>(random() % kSecond);
            const std::wstring text = random() % 7 == 0 ? L"the" : std::wstring(1 + random() % 14, L'w');
            t.words.push_back({at, at + length, text, 1.0f, random() % 3 == 0});
        }
        for (std::size_t b = random() % 6; b > 0; --b)
            t.breakTicks.push_back(static_cast<std::int64_t>(random() % (n * kSecond / 2 + 1)));
        TranscriptRules rules;
        rules.charsPerLine = static_cast<int>(random() % 50) - 2;
        rules.maxLines = static_cast<int>(random() % 4);
        const auto cues = SegmentTranscript(t, rules);
        std::uint64_t next = 0;
        for (std::size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(cues[i].firstWord, next) << run;
            EXPECT_LT(cues[i].firstWord, cues[i].endWord) << run;
            EXPECT_LE(cues[i].startTick, cues[i].endTick) << run;
            if (i > 0) {
                EXPECT_LE(cues[i - 1].endTick, cues[i].startTick) << run;
            }
            next = cues[i].endWord;
        }
        EXPECT_EQ(next, t.words.size()) << run;
    }
}

TEST(TranscriptSegmentation, CueTextToleratesOutOfRangeViews) {
    const std::vector<TranscriptWord> words = {
        {0, 1, L"one", 1, false}, {1, 2, L"", 1, false}, {2, 3, L"two", 1, false}};
    struct Case {
        const char* label;
        TranscriptCueView cue;
        std::wstring text;
        bool tooFast;
    };
    const Case cases[] = {
        {"whole", {0, 3, 0, 100 * kSecond}, L"one  two", false},
        {"past the end", {2, 9, 0, 100 * kSecond}, L"two", false},
        {"empty range", {2, 2, 0, 0}, L"", false},
        {"zero length with a word", {0, 1, 5, 5}, L"one", true},
        {"fast", {0, 3, 0, kTenth}, L"one  two", true},
        {"empty word text only", {1, 2, 0, 1}, L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CueText(words, c.cue), c.text) << c.label;
        EXPECT_EQ(CueTooFast(words, c.cue, TranscriptRules{}), c.tooFast) << c.label;
    }
}

TEST(TranscriptSegmentation, VisibleCuesAreHalfOpenOnBothEnds) {
    const std::vector<TranscriptCueView> cues = {{0, 1, 0, 10}, {1, 2, 10, 20}, {2, 3, 30, 40}};
    struct Case {
        const char* label;
        std::int64_t from;
        std::int64_t to;
        std::pair<std::size_t, std::size_t> expected;
    };
    const Case cases[] = {
        {"empty range", 15, 15, {0, 0}},    {"reversed range", 20, 10, {0, 0}},
        {"ends at a start", 0, 10, {0, 1}}, {"starts at an end", 10, 25, {1, 2}},
        {"in a gap", 22, 28, {2, 2}},       {"everything", -5, 100, {0, 3}},
        {"after all", 50, 60, {3, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(VisibleCues(cues, c.from, c.to), c.expected) << c.label;
    EXPECT_EQ(VisibleCues({}, 0, 10), (std::pair<std::size_t, std::size_t>{0, 0}));
}

}  // namespace
