#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editor/project/Transcript.h"
#include "framework/core/TimeBase.h"

namespace {

using namespace kvr::project;

constexpr std::int64_t kSecond = vy::kTicksPerSecond;
constexpr std::int64_t kD = kDefaultMinimumWordDuration;

TranscriptWord R(std::int64_t start, std::int64_t end, std::wstring text) {
    return {start, end, std::move(text), 0.9f, false};
}

TranscriptCueStyleOverride Bold(std::int64_t tick) {
    TranscriptCueStyleOverride o;
    o.sourceStart = tick;
    o.bold = {true, true};
    return o;
}

// Three cues forced by breaks: [one two] at 0 s, [three] at 3 s, [four five] at 6 s.
Transcript ThreeCues() {
    Transcript t;
    t.words = {R(0, kSecond, L"one"), R(kSecond, 2 * kSecond, L"two"), R(3 * kSecond, 4 * kSecond, L"three"),
               R(6 * kSecond, 7 * kSecond, L"four"), R(7 * kSecond, 8 * kSecond, L"five")};
    t.breakTicks = {3 * kSecond, 6 * kSecond};
    return t;
}

std::vector<std::wstring> CueTexts(const Transcript& t) {
    std::vector<std::wstring> texts;
    const TranscriptSegmentation s = SegmentTranscriptDocument(t);
    for (const auto& cue : s.cues) texts.push_back(CueText(s.words, cue));
    return texts;
}

TEST(TranscriptCueEdits, RefusalsLeaveTheTranscriptEqual) {
    struct Case {
        const char* label;
        std::function<bool(Transcript&)> edit;
    };
    const Case cases[] = {
        {"times with start at end", [](Transcript& t) { return SetTranscriptCueTimes(t, 0, 5, 5, 0); }},
        {"times with start after end", [](Transcript& t) { return SetTranscriptCueTimes(t, 0, 6, 5, 0); }},
        {"times of a missing cue", [](Transcript& t) { return SetTranscriptCueTimes(t, 3, 0, 5, 0); }},
        {"text of a missing cue", [](Transcript& t) { return SetTranscriptCueText(t, 3, L"x", 0, 0, 10); }},
        {"delete of a missing cue", [](Transcript& t) { return DeleteTranscriptCue(t, 3); }},
        {"move of a missing cue", [](Transcript& t) { return MoveTranscriptCue(t, 7, 0, 0); }},
        {"text of a segmentation from elsewhere",
         [](Transcript& t) {
             TranscriptSegmentation other;
             other.cues = {{0, 50, 0, 1}};
             return SetSegmentedTranscriptCueText(t, other, 0, L"x", 0, 0, 1);
         }},
    };
    for (const Case& c : cases) {
        Transcript t = ThreeCues();
        t.cueStyleOverrides = {Bold(0)};
        const Transcript before = t;
        EXPECT_FALSE(c.edit(t)) << c.label;
        EXPECT_EQ(t, before) << c.label;
    }
    Transcript empty;
    EXPECT_FALSE(SetTranscriptCueText(empty, 1, L"x", 0, 0, 10));
    EXPECT_FALSE(MoveTranscriptCue(empty, 0, 0, 0));
    Transcript zeroLength;
    zeroLength.words = {R(5, 5, L"a")};
    TranscriptRules noMinimum;
    noMinimum.minDuration = 0;
    EXPECT_FALSE(MoveTranscriptCue(zeroLength, 0, 100, 0, noMinimum));
    EXPECT_EQ(zeroLength.words, (std::vector<TranscriptWord>{R(5, 5, L"a")}));
}

TEST(TranscriptCueEdits, CueTimesMoveTheEdgeWordsAndTheirNeighbours) {
    constexpr std::int64_t s = kSecond;
    struct Case {
        const char* label;
        std::size_t cue;
        std::int64_t start;
        std::int64_t end;
        std::vector<TranscriptWord> words;
        std::vector<std::int64_t> breaks;
    };
    const Case cases[] = {
        {"stretch the middle cue",
         1,
         2 * s + s / 2,
         5 * s,
         {R(0, s, L"one"), R(s, 2 * s, L"two"), R(2 * s + s / 2, 5 * s, L"three"), R(6 * s, 7 * s, L"four"),
          R(7 * s, 8 * s, L"five")},
         {2 * s + s / 2, 6 * s}},
        {"start before the previous word's end trims it",
         1,
         s + s / 2,
         4 * s,
         {R(0, s, L"one"), R(s, s + s / 2, L"two"), R(s + s / 2, 4 * s, L"three"), R(6 * s, 7 * s, L"four"),
          R(7 * s, 8 * s, L"five")},
         {s + s / 2, 6 * s}},
        {"start before the previous word's start",
         1,
         s / 2,
         4 * s,
         {R(0, s, L"one"), R(s, s / 2 + 0, L"two"), R(s, 4 * s, L"three"), R(6 * s, 7 * s, L"four"),
          R(7 * s, 8 * s, L"five")},
         {s, 6 * s}},
        {"end past the next word's start pushes it",
         1,
         3 * s,
         6 * s + s / 2,
         {R(0, s, L"one"), R(s, 2 * s, L"two"), R(3 * s, 6 * s + s / 2, L"three"),
          R(6 * s + s / 2, 7 * s, L"four"), R(7 * s, 8 * s, L"five")},
         {3 * s, 6 * s + s / 2}},
        {"a short two-word cue keeps the minimum at both ends",
         0,
         s - s / 50,
         s - s / 50 + kD,
         {R(s - s / 50, s - s / 50 + kD, L"one"), R(s - s / 50, s - s / 50 + kD, L"two"),
          R(3 * s, 4 * s, L"three"), R(6 * s, 7 * s, L"four"), R(7 * s, 8 * s, L"five")},
         {3 * s, 6 * s}},
    };
    for (const Case& c : cases) {
        Transcript t = ThreeCues();
        ASSERT_TRUE(SetTranscriptCueTimes(t, c.cue, c.start, c.end, kD)) << c.label;
        std::vector<TranscriptWord> expected = c.words;
        MakeTranscriptWordsMonotonic(expected);
        EXPECT_EQ(t.words, expected) << c.label;
        EXPECT_EQ(t.breakTicks, c.breaks) << c.label;
    }
}

TEST(TranscriptCueEdits, OverridesFollowTheirCues) {
    constexpr std::int64_t s = kSecond;
    Transcript t = ThreeCues();
    t.cueStyleOverrides = {Bold(0), Bold(3 * s), Bold(6 * s), Bold(99)};
    ASSERT_TRUE(SetTranscriptCueTimes(t, 1, 2 * s + s / 2, 4 * s, kD));
    EXPECT_EQ(t.cueStyleOverrides, (std::vector{Bold(0), Bold(99), Bold(2 * s + s / 2), Bold(6 * s)}));

    // The first cue keeps its first word but its start moves: the override follows the cue.
    t = ThreeCues();
    t.cueStyleOverrides = {Bold(0)};
    ASSERT_TRUE(SetTranscriptCueTimes(t, 0, s / 4, 2 * s, kD));
    EXPECT_EQ(t.cueStyleOverrides, (std::vector{Bold(s / 4)}));

    t = ThreeCues();
    t.cueStyleOverrides = {Bold(3 * s), Bold(6 * s)};
    ASSERT_TRUE(MoveTranscriptCue(t, 1, 4 * s, kD));
    EXPECT_EQ(t.breakTicks, (std::vector<std::int64_t>{4 * s, 6 * s}));
    EXPECT_EQ(t.cueStyleOverrides, (std::vector{Bold(4 * s), Bold(6 * s)}));
    EXPECT_EQ(t.words[2], R(4 * s, 5 * s, L"three"));

    t = ThreeCues();
    t.cueStyleOverrides = {Bold(0), Bold(3 * s)};
    ASSERT_TRUE(DeleteTranscriptCue(t, 1));
    EXPECT_EQ(t.cueStyleOverrides, (std::vector{Bold(0)}));
    EXPECT_EQ(t.breakTicks, (std::vector<std::int64_t>{6 * s}));
    EXPECT_EQ(CueTexts(t), (std::vector<std::wstring>{L"one two", L"four five"}));
}

TEST(TranscriptCueEdits, TimeChangesStoreExpandedWords) {
    Transcript t;
    t.words = {{0, 2 * kSecond, L"hello world", 0.5f, false}};
    ASSERT_TRUE(SetTranscriptCueTimes(t, 0, 0, 2 * kSecond, kD));
    ASSERT_EQ(t.words.size(), 2u);
    EXPECT_EQ(t.words[0].text, L"hello");
    EXPECT_TRUE(t.words[1].timeInterpolated);
}

TEST(TranscriptCueEdits, CueTextIsReplacedInPlace) {
    Transcript t = ThreeCues();
    ASSERT_TRUE(SetTranscriptCueText(t, 1, L"Three!", 0, 0, 0));
    EXPECT_EQ(t.words[2], R(3 * kSecond, 4 * kSecond, L"Three!"));
    ASSERT_TRUE(SetTranscriptCueText(t, 1, L"", 0, 0, 0));
    EXPECT_EQ(CueTexts(t), (std::vector<std::wstring>{L"one two", L"four five"}));
    EXPECT_EQ(t.breakTicks, (std::vector<std::int64_t>{3 * kSecond, 6 * kSecond}));

    Transcript empty;
    ASSERT_TRUE(SetTranscriptCueText(empty, 0, L"hi there", 10, 1000, 2000));
    EXPECT_EQ(empty.words.size(), 2u);
    EXPECT_EQ(empty.words[0].sourceStart, 1000);
    EXPECT_EQ(empty.words[1].sourceEnd, 2000);
}

TEST(TranscriptCueEdits, InsertedCuesStandAlone) {
    constexpr std::int64_t s = kSecond;
    struct Case {
        const char* label;
        Transcript before;
        std::int64_t start;
        std::int64_t end;
        std::vector<std::int64_t> breaks;
        std::size_t index;
        std::int64_t wordEnd;
    };
    Transcript plain;
    plain.words = {R(2 * s, 3 * s, L"a"), R(3 * s, 4 * s, L"b")};
    const Case cases[] = {
        {"into an empty transcript", Transcript{}, s, 2 * s, {}, 0, 2 * s},
        {"before the first word", plain, 0, s, {0, 2 * s}, 0, s},
        {"after the last word", plain, 5 * s, 6 * s, {5 * s}, 2, 6 * s},
        {"inside a word",
         plain,
         2 * s + s / 2,
         2 * s + s / 2 + 10,
         {2 * s + s / 2, 3 * s},
         1,
         2 * s + s / 2 + kD},
    };
    for (const Case& c : cases) {
        Transcript t = c.before;
        ASSERT_TRUE(InsertTranscriptCue(t, c.start, c.end, L"new cue", 0)) << c.label;
        EXPECT_EQ(t.breakTicks, c.breaks) << c.label;
        ASSERT_LT(c.index, t.words.size()) << c.label;
        EXPECT_EQ(t.words[c.index], (TranscriptWord{c.start, c.wordEnd, L"new cue", 1.0f, false})) << c.label;
        const std::vector<std::wstring> texts = CueTexts(t);
        EXPECT_NE(std::find(texts.begin(), texts.end(), L"new cue"), texts.end()) << c.label;
    }
}

TEST(TranscriptCueEdits, DeletionRemovesTheStartingAndInnerBreaksOnly) {
    constexpr std::int64_t s = kSecond;
    Transcript t = ThreeCues();
    t.breakTicks = {3 * s, 3 * s + 1, 6 * s};
    t.words[2].sourceEnd = 6 * s;  // the cue ends exactly at the next break
    ASSERT_TRUE(DeleteTranscriptCue(t, 1));
    EXPECT_EQ(t.breakTicks, (std::vector<std::int64_t>{6 * s}));
}

TEST(TranscriptCueEdits, MovesStopAtTheNeighbours) {
    constexpr std::int64_t s = kSecond;
    constexpr std::int64_t lowest = -(std::int64_t{1} << 62);
    constexpr std::int64_t highest = (std::int64_t{1} << 62) - 1;
    struct Case {
        const char* label;
        std::size_t cue;
        std::int64_t request;
        std::int64_t firstWordStart;
    };
    const Case cases[] = {
        {"first cue far earlier", 0, std::numeric_limits<std::int64_t>::min(), lowest},
        {"last cue far later", 2, std::numeric_limits<std::int64_t>::max(), highest},
        {"into the next cue", 1, 10 * s, 5 * s},
        {"into the previous cue", 1, 0, 2 * s},
        {"no change", 1, 3 * s, 3 * s},
    };
    for (const Case& c : cases) {
        Transcript t = ThreeCues();
        const auto cues = SegmentTranscript(t);
        ASSERT_TRUE(MoveTranscriptCue(t, c.cue, c.request, kD)) << c.label;
        EXPECT_EQ(t.words[cues[c.cue].firstWord].sourceStart, c.firstWordStart) << c.label;
    }
}

TEST(TranscriptCueEdits, OverrideListsStaySortedAndUnique) {
    std::vector<TranscriptCueStyleOverride> list = {Bold(5), TranscriptCueStyleOverride{3, 0, {}, {}, 0},
                                                    Bold(1)};
    TranscriptCueStyleOverride italicAtFive = Bold(5);
    italicAtFive.bold = {};
    italicAtFive.italic = {true, false};
    list.push_back(italicAtFive);
    NormalizeCueStyles(list);
    EXPECT_EQ(list, (std::vector{Bold(1), Bold(5)}));

    Transcript t;
    t.cueStyleOverrides = list;
    SetTranscriptCueStyleOverride(t, TranscriptCueStyleOverride{4, 0, {}, {}, 0});
    EXPECT_EQ(t.cueStyleOverrides, list);
    SetTranscriptCueStyleOverride(t, italicAtFive);
    SetTranscriptCueStyleOverride(t, Bold(3));
    EXPECT_EQ(t.cueStyleOverrides, (std::vector{Bold(1), Bold(3), italicAtFive}));
    SetTranscriptCueStyleOverride(t, TranscriptCueStyleOverride{1, 0, {}, {}, 0});
    EXPECT_EQ(t.cueStyleOverrides, (std::vector{Bold(3), italicAtFive}));
    ASSERT_NE(TranscriptCueStyleAt(t, 5), nullptr);
    EXPECT_EQ(*TranscriptCueStyleAt(t, 5), italicAtFive);
    EXPECT_EQ(TranscriptCueStyleAt(t, 4), nullptr);
    EXPECT_EQ(TranscriptCueStyleAt(t, 6), nullptr);
}

TEST(TranscriptCueEdits, TicksAtTheLimitsSaturateInsteadOfWrapping) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const auto expanded = ExpandPhraseWords({{kMin, kMax, L"ab cd", 1.0f, false}});
    ASSERT_EQ(expanded.size(), 2u);
    EXPECT_EQ(expanded[0].sourceEnd, kMin + kMax / 2);
    EXPECT_EQ(expanded[1].sourceEnd, kMax);

    Transcript t;
    t.words = {{kMax - 5, kMax, L"last", 1.0f, false}};
    const auto cues = SegmentTranscript(t);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].endTick, kMax);

    ASSERT_TRUE(InsertTranscriptCue(t, kMax - 1, 0, L"late", 0));
    EXPECT_EQ(t.words.back().sourceEnd, kMax);

    ASSERT_TRUE(SetTranscriptCueTimes(t, 0, kMin, kMax, kMax));
    EXPECT_EQ(t.words.front().sourceStart, kMin);
    EXPECT_EQ(t.words.front().sourceEnd, kMax);

    const auto spread = ApplyTranscriptFlowText({}, L"x y", kMax, kMin, kMax);
    ASSERT_EQ(spread.size(), 2u);
    EXPECT_EQ(spread[0].sourceEnd, kMin + kMax);
    EXPECT_EQ(spread[1].sourceEnd, kMax);
}

}  // namespace
