#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/project/Transcript.h"
#include "editor/project/tests/ProjectTesting.h"

namespace {

using namespace kvr::project;
using kvr::project::testing::kSecond;
using kvr::project::testing::MakeSequence;
using kvr::project::testing::MakeTrack;
using kvr::project::testing::SequenceTracks;

TranscriptWord W(std::int64_t start, std::int64_t end, std::wstring text, float confidence = 1.0f,
                 bool interpolated = false) {
    return {start, end, std::move(text), confidence, interpolated};
}

TranscriptRules Width(int charsPerLine) {
    TranscriptRules rules;
    rules.charsPerLine = charsPerLine;
    return rules;
}

TEST(TranscriptRules, DefaultsAreFortyTwoCharactersTwoLinesOneToSevenSecondsAndTwentyASecond) {
    const TranscriptRules rules = RulesForWords({});
    EXPECT_EQ(rules.charsPerLine, 42);
    EXPECT_EQ(rules.maxLines, 2);
    EXPECT_EQ(rules.minDuration, kSecond);
    EXPECT_EQ(rules.maxDuration, 7 * kSecond);
    EXPECT_EQ(rules.minGap, kSecond / 10);
    EXPECT_EQ(rules.charsPerSecond, 20.0);
    EXPECT_EQ(rules, TranscriptRules{});
}

TEST(TranscriptRules, MostlyCjkWordListsGetShorterLinesAndSlowerReading) {
    struct Case {
        const char* label;
        std::vector<std::wstring> texts;
        bool cjk;
    };
    const Case cases[] = {
        {"exactly half", {L"日本", L"ok"}, true},
        {"a third", {L"日本", L"okay"}, false},
        {"hangul", {L"\uAC00\uD7A3"}, true},
        {"kana", {L"\u3040\u30FF", L"ab"}, true},
        {"just outside the ranges", {L"\u303F\uD7B0"}, false},
        {"spaces inside a phrase count", {L"日本 ok"}, false},
        {"empty words add nothing", {L"", L"日"}, true},
        {"only empty words", {L"", L""}, false},
    };
    for (const Case& c : cases) {
        std::vector<TranscriptWord> words;
        for (const auto& t : c.texts) words.push_back(W(0, 1, t));
        const TranscriptRules rules = RulesForWords(words);
        EXPECT_EQ(rules.charsPerLine, c.cjk ? 16 : 42) << c.label;
        EXPECT_EQ(rules.charsPerSecond, c.cjk ? 8.0 : 20.0) << c.label;
        EXPECT_EQ(rules.maxLines, 2) << c.label;
    }
}

Clip TranscriptClip(std::uint64_t id, std::int64_t startSeconds, std::vector<TranscriptWord> words) {
    Clip clip = kvr::project::testing::MakeClip(id, ClipKind::Transcript, 0);
    clip.timelineStart = startSeconds * kSecond;
    clip.timelineDuration = kSecond;
    clip.transcript.words = std::move(words);
    return clip;
}

Track TranscriptTrack(std::uint64_t id, bool enabled, std::vector<Clip> clips = {}) {
    Track track = MakeTrack(id, TrackKind::Transcript, clips);
    track.MutableData().enabled = enabled;
    return track;
}

TEST(TranscriptRules, CaptionRowFollowsTheChosenTrackOrTheFirstEnabledTranscriptTrack) {
    struct Case {
        const char* label;
        std::uint64_t sourceTrack;
        std::uint64_t expected;  // 0 = none
    };
    const Case cases[] = {
        {"no choice takes the first enabled", 0, 21},  {"a chosen enabled track", 22, 22},
        {"a chosen disabled track gives none", 20, 0}, {"an audio track falls back", 30, 21},
        {"an unknown id falls back", 99, 21},
    };
    for (const Case& c : cases) {
        SequenceTracks tracks;
        tracks.audio = {MakeTrack(30, TrackKind::Audio, {})};
        tracks.transcript = {TranscriptTrack(20, false), TranscriptTrack(21, true),
                             TranscriptTrack(22, true)};
        Sequence sequence = MakeSequence(1, tracks);
        sequence.MutableData().captionSourceTrack = c.sourceTrack;
        const Track* row = CaptionRowFor(sequence);
        EXPECT_EQ(row ? (*row)->id : 0u, c.expected) << c.label;
        EXPECT_EQ(CaptionSourceTrack(sequence), nullptr) << c.label;
        sequence.MutableData().captionsEnabled = true;
        EXPECT_EQ(CaptionSourceTrack(sequence), row) << c.label;
    }
    EXPECT_EQ(CaptionRowFor(MakeSequence(2)), nullptr);
}

TEST(TranscriptRules, ResolvedRulesPreferTheSequenceThenTheCaptionRowsFirstTranscript) {
    const std::vector<TranscriptWord> japanese = {W(0, 1, L"日本語")};
    SequenceTracks tracks;
    tracks.transcript = {TranscriptTrack(
        20, true,
        {TranscriptClip(1, 0, {}), TranscriptClip(2, 2, japanese), TranscriptClip(3, 4, {W(0, 1, L"ok")})})};
    Sequence sequence = MakeSequence(1, tracks);
    EXPECT_EQ(ResolveTranscriptRules(sequence).charsPerLine, 16);

    Transcript english;
    english.words = {W(0, 1, L"hello")};
    EXPECT_EQ(ResolveTranscriptRules(sequence, english), TranscriptRules{});

    const TranscriptRules own{30, 3, 2, 900, 5, 11.0};
    sequence.MutableData().readingRules = own;
    Transcript japaneseTranscript;
    japaneseTranscript.words = japanese;
    EXPECT_EQ(ResolveTranscriptRules(sequence), own);
    EXPECT_EQ(ResolveTranscriptRules(sequence, japaneseTranscript), own);

    SequenceTracks empty;
    empty.transcript = {TranscriptTrack(20, true, {TranscriptClip(1, 0, {}), TranscriptClip(2, 2, {})})};
    EXPECT_EQ(ResolveTranscriptRules(MakeSequence(2, empty)), TranscriptRules{});
    EXPECT_EQ(ResolveTranscriptRules(MakeSequence(3)), TranscriptRules{});
}

TEST(TranscriptRules, PhraseEntriesExpandIntoWordsSharingTheirTime) {
    struct Case {
        const char* label;
        TranscriptWord input;
        std::vector<TranscriptWord> expected;
    };
    const Case cases[] = {
        {"two words share by length",
         W(0, 1000, L"hello world", 0.5f),
         {W(0, 500, L"hello", 0.5f, true), W(500, 1000, L"world", 0.5f, true)}},
        {"a span too short for the pieces",
         W(10, 10, L"a b c", 0.7f),
         {W(10, 11, L"a", 0.7f, true), W(11, 12, L"b", 0.7f, true), W(12, 12, L"c", 0.7f, true)}},
        {"surrounding spaces leave one word",
         W(3, 9, L" hello ", 0.2f, false),
         {W(3, 9, L"hello", 0.2f, false)}},
        {"all whitespace is copied", W(3, 9, L" \t", 0.2f), {W(3, 9, L" \t", 0.2f)}},
        {"empty is copied", W(3, 9, L"", 0.2f), {W(3, 9, L"", 0.2f)}},
        {"runs of phrase whitespace separate",
         W(0, 12, L"ab\r\n\tcd", 1.0f),
         {W(0, 6, L"ab", 1.0f, true), W(6, 12, L"cd", 1.0f, true)}},
        {"other spaces belong to the word", W(0, 12, L"ab\u00A0cd"), {W(0, 12, L"ab\u00A0cd")}},
        {"a negative span counts as zero",
         W(100, 50, L"ab cd"),
         {W(100, 101, L"ab", 1.0f, true), W(101, 101, L"cd", 1.0f, true)}},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandPhraseWords({c.input}), c.expected) << c.label;
}

TEST(TranscriptRules, ArticlesAndEdgePunctuationAreExactClasses) {
    for (const wchar_t* article : {L"a", L"A", L"an", L"The", L"THE"}) EXPECT_TRUE(IsArticleText(article));
    for (const wchar_t* other : {L"the,", L" the", L"", L"ane", L"th"}) EXPECT_FALSE(IsArticleText(other));
    for (const wchar_t c :
         std::wstring(L"!\"'(),-.:;<>?[]`{}\u00A1\u00AB\u00BB\u00BF\u2010\u2013\u2014\u2018\u2019"
                      L"\u201C\u201D\u2026\u3001\u3002\uFF01\uFF0C\uFF1A\uFF1B\uFF1F")) {
        EXPECT_TRUE(IsWordEdgePunctuation(c)) << static_cast<int>(c);
    }
    for (const wchar_t c : std::wstring(L"*&/ a\u2011\u00A0")) EXPECT_FALSE(IsWordEdgePunctuation(c));
}

TEST(TranscriptRules, CaptionTextBreaksIntoBalancedLines) {
    std::wstring sixty(60, L'x');
    struct Case {
        const char* label;
        std::wstring text;
        int width;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {"empty", L"", 42, {}},
        {"carriage return and line feed", L"\r\n", 42, {}},
        {"two line feeds", L"\n\n", 42, {}},
        {"paragraphs", L"one two\nthree", 42, {L"one two", L"three"}},
        {"a trailing carriage return goes", L"x\r", 42, {L"x"}},
        {"a carriage return inside stays", L"x\ry z", 42, {L"x\ry z"}},
        {"tabs and runs of spaces join as one", L" a\t\t b ", 42, {L"a b"}},
        {"equal costs take the earlier break", L"aaaa bbbb cccc", 10, {L"aaaa", L"bbbb cccc"}},
        {"a sentence end attracts the break",
         L"Hello there. How are you today",
         20,
         {L"Hello there.", L"How are you today"}},
        {"an article repels the break", L"I saw a very big cat", 12, {L"I saw a very", L"big cat"}},
        {"shape outweighs the article",
         L"The quick brown fox jumps over the lazy dog and keeps running far away",
         42,
         {L"The quick brown fox jumps over the", L"lazy dog and keeps running far away"}},
        {"a long word is never broken", sixty, 42, {sixty}},
        {"width zero counts as one", L"ab cd e", 0, {L"ab", L"cd", L"e"}},
        {"a negative width counts as one", L"ab cd", -5, {L"ab", L"cd"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptionLines(c.text, Width(c.width)), c.lines) << c.label;
        std::wstring joined;
        for (const auto& line : c.lines) joined += (joined.empty() ? L"" : L"\n") + line;
        EXPECT_EQ(CaptionLineText(c.text, Width(c.width)), joined) << c.label;
    }
}

TEST(TranscriptRules, CommaAndClosingMarksWeighTheBreak) {
    // Equal shapes either way: the comma behind a closing quote tips it.
    EXPECT_EQ(CaptionLines(L"aaaa bbbb, cccc", Width(10)),
              (std::vector<std::wstring>{L"aaaa bbbb,", L"cccc"}));
    EXPECT_EQ(CaptionLines(L"aaaa bbb,\u201D cccc", Width(10)),
              (std::vector<std::wstring>{L"aaaa bbb,\u201D", L"cccc"}));
    EXPECT_EQ(CaptionLines(L"aaa the bbbb", Width(8)), (std::vector<std::wstring>{L"aaa", L"the bbbb"}));
}

TEST(TranscriptRules, BalancingStopsAtTwoHundredFiftySixWordsAParagraph) {
    struct Case {
        std::size_t words;
        bool balanced;
    };
    for (const Case c : {Case{256, true}, Case{257, false}}) {
        // Words of lengths 1 and 5 alternating leave first-fit's last line short; balancing evens it.
        std::wstring text;
        for (std::size_t i = 0; i < c.words; ++i)
            text += (i ? L" " : L"") + std::wstring(i % 2 ? 5 : 1, L'w');
        std::vector<std::wstring_view> words;
        for (std::size_t i = 0, start = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == L' ') {
                words.emplace_back(std::wstring_view(text).substr(start, i - start));
                start = i + 1;
            }
        }
        const auto firstFit = detail::FirstFitLines(words, 42);
        const auto lines = CaptionLines(text, Width(42));
        EXPECT_EQ(lines.size(), firstFit.size()) << c.words;
        EXPECT_EQ(lines == firstFit, !c.balanced) << c.words;
    }
}

}  // namespace
