#include "editor/project/CaptionWords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/project/tests/ProjectTesting.h"

namespace {

using kvr::project::CaptionClipCue;
using kvr::project::CaptionSpokenState;
using kvr::project::CaptionStyle;
using kvr::project::CaptionTextCase;
using kvr::project::CaptionWindow;
using kvr::project::CaptionWordCursor;
using kvr::project::CaptionWordSchedule;
using kvr::project::CaptionWordState;
using kvr::project::CaptionWordUnit;
using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::kNoCaptionWord;
using kvr::project::Sequence;
using kvr::project::TitleAnimationPreset;
using kvr::project::TitleUnitFrame;
using kvr::project::TrackKind;
using kvr::project::TranscriptCueView;
using kvr::project::TranscriptRules;
using kvr::project::TranscriptSegmentation;
using kvr::project::TranscriptWord;
using kvr::project::testing::kSecond;

constexpr std::int64_t kTenth = kSecond / 10;

TranscriptWord Word(const wchar_t* text, std::int64_t start, std::int64_t end, bool interpolated = false) {
    TranscriptWord word;
    word.text = text;
    word.sourceStart = start;
    word.sourceEnd = end;
    word.timeInterpolated = interpolated;
    return word;
}

// A transcript clip on the timeline from `start` playing source [sourceIn, sourceOut) at normal speed.
Clip SpokenClip(std::uint64_t id, std::int64_t start, std::int64_t sourceIn, std::int64_t sourceOut,
                std::vector<TranscriptWord> words = {}) {
    Clip clip;
    clip.id = id;
    clip.kind = ClipKind::Transcript;
    clip.timelineStart = start;
    clip.sourceIn = sourceIn;
    clip.sourceOut = sourceOut;
    clip.timelineDuration = sourceOut - sourceIn;
    clip.transcript.words = std::move(words);
    return clip;
}

// Two transcript tracks, 20 and 21, each with one clip over the first ten seconds, and a video track 10.
Sequence TwoTranscriptTracks(const std::function<void(Sequence::Data&)>& change) {
    using kvr::project::testing::MakeTrack;
    const std::vector<TranscriptWord> words{Word(L"hi", 0, kSecond)};
    Sequence sequence = kvr::project::testing::MakeSequence(
        1, {{MakeTrack(10, TrackKind::Video, {})},
            {},
            {MakeTrack(20, TrackKind::Transcript, {SpokenClip(200, 0, 0, 10 * kSecond, words)}),
             MakeTrack(21, TrackKind::Transcript, {SpokenClip(210, 0, 0, 10 * kSecond, words)})}});
    sequence.MutableData().captionsEnabled = true;
    change(sequence.MutableData());
    return sequence;
}

TEST(CaptionWords, TheCaptionClipComesFromTheChosenOrFirstEnabledTranscriptTrack) {
    struct Case {
        const char* label;
        std::function<void(Sequence::Data&)> change;
        std::uint64_t clip;
    };
    const Case cases[] = {
        {"captions off", [](Sequence::Data& d) { d.captionsEnabled = false; }, 0},
        {"no source named", [](Sequence::Data&) {}, 200},
        {"the named source", [](Sequence::Data& d) { d.captionSourceTrack = 21; }, 210},
        {"the named source disabled",
         [](Sequence::Data& d) {
             d.captionSourceTrack = 21;
             d.transcriptTracks[1].MutableData().enabled = false;
         },
         0},
        {"the named source deleted", [](Sequence::Data& d) { d.captionSourceTrack = 99; }, 200},
        {"a video track named", [](Sequence::Data& d) { d.captionSourceTrack = 10; }, 200},
        {"the first track disabled",
         [](Sequence::Data& d) { d.transcriptTracks[0].MutableData().enabled = false; }, 210},
        {"the clip disabled",
         [](Sequence::Data& d) { d.transcriptTracks[0].MutableClipAt(0).enabled = false; }, 0},
    };
    for (const Case& c : cases) {
        const Sequence sequence = TwoTranscriptTracks(c.change);
        const Clip* clip = kvr::project::CaptionClipAt(sequence, kSecond / 2);
        EXPECT_EQ(clip ? clip->id : 0u, c.clip) << c.label;
    }
    EXPECT_EQ(kvr::project::CaptionClipAt(TwoTranscriptTracks([](Sequence::Data&) {}), 11 * kSecond),
              nullptr);
}

// Words a, b, two empty words and c, one second each; the first two cues overlap, the third holds only
// the empty words and the last one claims more words than there are.
TranscriptSegmentation HandSegmentation() {
    TranscriptSegmentation s;
    s.words = {Word(L"a", 0, kSecond), Word(L"b", kSecond, 2 * kSecond), Word(L"", 2 * kSecond, 3 * kSecond),
               Word(L"", 3 * kSecond, 4 * kSecond), Word(L"c", 4 * kSecond, 5 * kSecond)};
    s.cues = {TranscriptCueView{0, 2, 0, 2 * kSecond}, TranscriptCueView{1, 2, kSecond, 2 * kSecond},
              TranscriptCueView{2, 4, 2 * kSecond, 4 * kSecond},
              TranscriptCueView{4, 9, 4 * kSecond, 5 * kSecond}};
    return s;
}

TEST(CaptionWords, TheCueOfAClipIsTheFirstVisibleOneWithText) {
    const TranscriptSegmentation s = HandSegmentation();
    const Clip clip = SpokenClip(7, 10 * kSecond, 0, 10 * kSecond);
    Clip trimmed = SpokenClip(7, 10 * kSecond, kSecond / 2, 10 * kSecond);
    Clip disabled = clip;
    disabled.enabled = false;
    Clip video = clip;
    video.kind = ClipKind::Video;
    struct Case {
        const char* label;
        const Clip* clip;
        std::int64_t time;
        CaptionClipCue expected;
    };
    const Case cases[] = {
        {"the first cue",
         &clip,
         10 * kSecond + kTenth,
         {true, 0, 2, 0, 2 * kSecond, 10 * kSecond, 12 * kSecond, L"a b"}},
        {"the earlier of two cues",
         &clip,
         11 * kSecond + kTenth,
         {true, 0, 2, 0, 2 * kSecond, 10 * kSecond, 12 * kSecond, L"a b"}},
        {"a cue of empty words is skipped", &clip, 12 * kSecond + kTenth, {}},
        {"the word range is limited to the words",
         &clip,
         14 * kSecond + kTenth,
         {true, 4, 5, 4 * kSecond, 5 * kSecond, 14 * kSecond, 15 * kSecond, L"c"}},
        {"after the last cue", &clip, 15 * kSecond, {}},
        {"cut to the clip",
         &trimmed,
         10 * kSecond,
         {true, 0, 2, 0, 2 * kSecond, 10 * kSecond, 11 * kSecond + kSecond / 2, L"a b"}},
        {"before the clip", &trimmed, 10 * kSecond - 1, {}},
        {"a disabled clip", &disabled, 10 * kSecond + kTenth, {}},
        {"not a transcript clip", &video, 10 * kSecond + kTenth, {}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(kvr::project::CaptionCueInClip(*c.clip, s, c.time) == c.expected) << c.label;
    }
}

std::vector<std::int64_t> Begins(const CaptionWordSchedule& s) {
    std::vector<std::int64_t> out;
    for (const CaptionWordUnit& w : s.words) out.push_back(w.begin);
    return out;
}

std::vector<std::int64_t> Ends(const CaptionWordSchedule& s) {
    std::vector<std::int64_t> out;
    for (const CaptionWordUnit& w : s.words) out.push_back(w.end);
    return out;
}

TranscriptSegmentation OneCue(std::vector<TranscriptWord> words) {
    TranscriptSegmentation s;
    s.words = std::move(words);
    s.cues = {TranscriptCueView{0, s.words.size(), 0, 2 * kSecond}};
    return s;
}

TEST(CaptionWords, WordTimesAreCueRelativeAndOrderedOnForwardClips) {
    const std::int64_t t = kTenth;
    struct Case {
        const char* label;
        Clip clip;
        std::vector<TranscriptWord> words;
        std::vector<std::int64_t> begins;
        std::vector<std::int64_t> ends;
        bool timed;
        bool interpolated = false;
    };
    Clip trimmed = SpokenClip(1, 0, 2 * t, 15 * t);
    Clip reversed = SpokenClip(1, 0, 0, 20 * t);
    reversed.reverse = true;
    const Case cases[] = {
        {"words clamp to the visible range",
         trimmed,
         {Word(L"a", 0, 5 * t), Word(L"b", 5 * t, 20 * t)},
         {0, 3 * t},
         {3 * t, 13 * t},
         true},
        {"begins rise and ends stop at the next begin",
         SpokenClip(1, 0, 0, 20 * t),
         {Word(L"a", 0, 8 * t), Word(L"b", 5 * t, 9 * t), Word(L"c", 2 * t, 12 * t)},
         {0, 5 * t, 5 * t},
         {5 * t, 5 * t, 12 * t},
         true},
        {"a reversed clip keeps the mapped times unsorted",
         reversed,
         {Word(L"a", 0, 5 * t, true), Word(L"b", 5 * t, 10 * t)},
         {15 * t, 10 * t},
         {20 * t, 15 * t},
         false,
         true},
        {"one word with a length", SpokenClip(1, 0, 0, 20 * t), {Word(L"a", 0, t)}, {0}, {t}, true},
        {"one word without length", SpokenClip(1, 0, 0, 20 * t), {Word(L"a", t, t)}, {t}, {t}, false},
        {"words sharing one start",
         SpokenClip(1, 0, 0, 20 * t),
         {Word(L"a", t, 2 * t), Word(L"b", t, 3 * t)},
         {t, t},
         {t, 3 * t},
         false},
        {"a word holding a space",
         SpokenClip(1, 0, 0, 20 * t),
         {Word(L"New York", 0, t), Word(L"now", t, 2 * t)},
         {0, t},
         {t, 2 * t},
         false},
    };
    for (const Case& c : cases) {
        const CaptionWordSchedule s = kvr::project::CaptionWordsInClip(c.clip, OneCue(c.words), t);
        EXPECT_EQ(s.clipId, 1u) << c.label;
        EXPECT_EQ(Begins(s), c.begins) << c.label;
        EXPECT_EQ(Ends(s), c.ends) << c.label;
        EXPECT_EQ(s.timed, c.timed) << c.label;
        EXPECT_EQ(s.interpolated, c.interpolated) << c.label;
        EXPECT_EQ(s.UnitSchedule().intervals.size(), c.timed ? c.words.size() : 0u) << c.label;
    }
    const CaptionWordSchedule none = kvr::project::CaptionWordsInClip(SpokenClip(1, 0, 0, t), OneCue({}), 0);
    EXPECT_TRUE(none == CaptionWordSchedule{});
}

// Words of one tenth of a second at the given begins.
CaptionWordSchedule Timed(const std::vector<std::int64_t>& begins, std::int64_t length = kSecond) {
    CaptionWordSchedule s;
    s.begin = 100 * kSecond;
    s.end = s.begin + length;
    s.timed = true;
    const wchar_t* names[] = {L"zero", L"one", L"two", L"three", L"four", L"five", L"six", L"seven"};
    for (std::size_t i = 0; i < begins.size(); ++i) {
        s.words.push_back({names[i % 8], 0, 0, begins[i], begins[i] + kTenth, false});
    }
    return s;
}

TEST(CaptionWords, TheCursorFindsTheSpokenAndSaidWords) {
    const CaptionWordSchedule s = Timed({0, kTenth, 3 * kTenth});
    const auto S = CaptionWordState::Said;
    const auto P = CaptionWordState::Speaking;
    const auto C = CaptionWordState::Coming;
    struct Case {
        std::int64_t time;
        CaptionWordCursor cursor;
        std::vector<CaptionWordState> states;
    };
    const Case cases[] = {
        {-1, {kNoCaptionWord, 0}, {C, C, C}}, {0, {0, 0}, {P, C, C}},
        {kTenth + 1, {1, 1}, {S, P, C}},      {2 * kTenth + 5, {kNoCaptionWord, 2}, {S, S, C}},
        {3 * kTenth, {2, 2}, {S, S, P}},      {5 * kTenth, {kNoCaptionWord, 3}, {S, S, S}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(kvr::project::CaptionWordCursorAt(s, c.time) == c.cursor) << c.time;
        EXPECT_EQ(kvr::project::CaptionWordStatesAt(s, c.time), c.states) << c.time;
    }
    // Half a frame later: a frame of two tenths reaches word 1 one tenth early.
    EXPECT_TRUE(kvr::project::CaptionWordCursorAtFrame(s, s.begin, 2 * kTenth) == (CaptionWordCursor{1, 1}));
    EXPECT_TRUE(kvr::project::CaptionWordCursorAtFrame(s, s.begin, -5) == (CaptionWordCursor{0, 0}));
    CaptionWordSchedule untimed = s;
    untimed.timed = false;
    EXPECT_TRUE(kvr::project::CaptionWordCursorAt(untimed, 0) == CaptionWordCursor{});
    EXPECT_TRUE(kvr::project::CaptionWordStatesAt(untimed, 0).empty());
    EXPECT_EQ(std::wstring(kvr::project::CaptionWordStateDisplayName(S)), L"Said");
    EXPECT_EQ(std::wstring(kvr::project::CaptionWordStateDisplayName(P)), L"Speaking");
    EXPECT_EQ(std::wstring(kvr::project::CaptionWordStateDisplayName(C)), L"Coming");
    EXPECT_EQ(std::wstring(kvr::project::CaptionWordStateDisplayName(static_cast<CaptionWordState>(7))),
              L"Coming");
}

TEST(CaptionWords, FittingToFramesGivesEachWordAFrameOrSpreadsThemEvenly) {
    const std::int64_t f = kTenth;
    struct Case {
        const char* label;
        CaptionWordSchedule schedule;
        bool fitted;
        std::vector<std::int64_t> begins;
        std::vector<std::int64_t> ends;
    };
    CaptionWordSchedule thirty = Timed(std::vector<std::int64_t>(30, 0));
    std::vector<std::int64_t> spreadBegins;
    std::vector<std::int64_t> spreadEnds;
    for (std::int64_t i = 0; i < 30; ++i) {
        spreadBegins.push_back(i * kSecond / 30);
        spreadEnds.push_back((i + 1) * kSecond / 30);
    }
    CaptionWordSchedule crowded = Timed({0, 0, 9 * f});
    crowded.words[0].end = 0;
    crowded.words[2].end = 10 * f;
    CaptionWordSchedule empty = Timed({});
    CaptionWordSchedule zeroLength = Timed({0}, 0);
    const Case cases[] = {
        {"thirty words in ten frames", thirty, false, spreadBegins, spreadEnds},
        {"each word gets a frame and the last one room before the end",
         crowded,
         true,
         {0, f, 9 * f},
         {f, 2 * f, 10 * f}},
        {"a schedule without words", empty, true, {}, {}},
        {"a cue without length", zeroLength, false, {0}, {f}},
    };
    for (const Case& c : cases) {
        CaptionWordSchedule s = c.schedule;
        EXPECT_EQ(kvr::project::FitCaptionWordsToFrameGrid(&s, f), c.fitted) << c.label;
        EXPECT_EQ(Begins(s), c.begins) << c.label;
        EXPECT_EQ(Ends(s), c.ends) << c.label;
    }
    CaptionWordSchedule unchanged = crowded;
    EXPECT_TRUE(kvr::project::FitCaptionWordsToFrameGrid(&unchanged, 0));
    EXPECT_TRUE(unchanged == crowded);
    EXPECT_TRUE(kvr::project::FitCaptionWordsToFrameGrid(nullptr, f));
}

TEST(CaptionWords, FittedSchedulesStayInsideTheCueWithBeginsInOrder) {
    std::mt19937_64 random(20261217);
    for (int round = 0; round < 2000; ++round) {
        const std::int64_t frame = std::uniform_int_distribution<std::int64_t>(1, kSecond)(random);
        const std::int64_t length = std::uniform_int_distribution<std::int64_t>(1, 20 * kSecond)(random);
        const auto n = std::uniform_int_distribution<std::size_t>(1, 40)(random);
        std::uniform_int_distribution<std::int64_t> anywhere(-kSecond, length + kSecond);
        CaptionWordSchedule s;
        s.begin = anywhere(random);
        s.end = s.begin + length;
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t a = anywhere(random);
            s.words.push_back({L"w", 0, 0, a, a + anywhere(random) / 4, false});
        }
        kvr::project::FitCaptionWordsToFrameGrid(&s, frame);
        for (std::size_t i = 0; i < n; ++i) {
            const CaptionWordUnit& w = s.words[i];
            ASSERT_GE(w.begin, 0) << round;
            ASSERT_LE(w.end, length) << round;
            ASSERT_LE(w.begin, w.end) << round;
            if (i > 0) {
                ASSERT_GE(w.begin, s.words[i - 1].begin) << round;
            }
        }
    }
}

CaptionClipCue CueOf(const CaptionWordSchedule& s) {
    CaptionClipCue cue;
    cue.found = true;
    cue.text = s.Text();
    return cue;
}

TEST(CaptionWords, WordAndRunWindowsShowTheSpokenWords) {
    const CaptionWordSchedule s =
        Timed({0, kTenth, 2 * kTenth, 3 * kTenth, 4 * kTenth, 5 * kTenth, 7 * kTenth});
    CaptionWordSchedule reversed = s;
    reversed.timed = false;
    struct Case {
        const char* label;
        CaptionWindow window;
        const CaptionWordSchedule* schedule;
        std::int64_t time;
        std::wstring text;
        std::vector<std::uint64_t> indexes;
        CaptionTextCase textCase = CaptionTextCase::AsWritten;
    };
    const std::wstring line = L"zero one two three four five six";
    const Case cases[] = {
        {"the run up to the spoken word", CaptionWindow::Run, &s, 5 * kTenth, L"three four five", {3, 4, 5}},
        {"the run stays between words",
         CaptionWindow::Run,
         &s,
         6 * kTenth + 1,
         L"three four five",
         {3, 4, 5}},
        {"a short run at the start", CaptionWindow::Run, &s, kTenth, L"zero one", {0, 1}},
        {"no run before the first word", CaptionWindow::Run, &s, -1, L"", {}},
        {"the spoken word alone", CaptionWindow::Word, &s, 5 * kTenth, L"five", {5}},
        {"no word between words", CaptionWindow::Word, &s, 6 * kTenth + 1, L"", {}},
        {"the run in upper case",
         CaptionWindow::Run,
         &s,
         2 * kTenth,
         L"ZERO ONE TWO",
         {0, 1, 2},
         CaptionTextCase::Uppercase},
        {"the line window shows the cue", CaptionWindow::Line, &s, 5 * kTenth, line, {0, 1, 2, 3, 4, 5, 6}},
        {"an untimed schedule falls back to the line",
         CaptionWindow::Word,
         &reversed,
         5 * kTenth,
         line,
         {0, 1, 2, 3, 4, 5, 6}},
    };
    TranscriptRules wide;
    wide.charsPerLine = 100;
    for (const Case& c : cases) {
        CaptionStyle style;
        style.window = c.window;
        style.runWords = 3;
        style.textCase = c.textCase;
        const auto visible = kvr::project::VisibleCaptionTextFor(CueOf(s), wide, *c.schedule, c.time, style);
        EXPECT_EQ(visible.text, c.text) << c.label;
        EXPECT_EQ(visible.wordIndexes, c.indexes) << c.label;
    }
    // Lines broken by the rules keep their word indexes; a cue the schedule does not match has none.
    const auto broken = kvr::project::VisibleCaptionTextFor(CueOf(s), TranscriptRules{.charsPerLine = 12}, s,
                                                            0, CaptionStyle{});
    EXPECT_NE(broken.text.find(L'\n'), std::wstring::npos);
    EXPECT_EQ(broken.wordIndexes.size(), 7u);
    CaptionClipCue other = CueOf(s);
    other.text = L"something else";
    EXPECT_TRUE(kvr::project::VisibleCaptionTextFor(other, wide, s, 0, CaptionStyle{}).wordIndexes.empty());
    EXPECT_TRUE(kvr::project::VisibleCaptionTextFor(CaptionClipCue{}, wide, s, 0, CaptionStyle{}) ==
                kvr::project::VisibleCaptionText{});
}

TEST(CaptionWords, TextCaseUsesTheWideMappingBeyondAscii) {
    struct Case {
        const wchar_t* text;
        CaptionTextCase textCase;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"café ß", CaptionTextCase::Uppercase, L"CAFÉ ß"},
        {L"\u0130STANBUL", CaptionTextCase::Lowercase, L"istanbul"},
        {L"HELLO\nWORLD  there", CaptionTextCase::TitleCase, L"Hello\nWorld  There"},
        {L"éCOLE\r\nÉTÉ", CaptionTextCase::TitleCase, L"École\r\nÉté"},
        {L"MiXed", static_cast<CaptionTextCase>(9), L"Mixed"},
        {L"As\tIt IS", CaptionTextCase::AsWritten, L"As\tIt IS"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvr::project::ApplyCaptionTextCase(c.text, c.textCase), c.expected);
    }
}

TEST(CaptionWords, VisibleWordsRestrictTheSchedule) {
    const CaptionWordSchedule s = Timed({0, kTenth, 2 * kTenth});
    EXPECT_TRUE(kvr::project::CaptionWordsForVisible(s, {}) == CaptionWordSchedule{});
    EXPECT_TRUE(kvr::project::CaptionWordsForVisible(s, {0, 1, 2}) == s);
    const CaptionWordSchedule some = kvr::project::CaptionWordsForVisible(s, {2, 0, 7});
    EXPECT_EQ(some.begin, s.begin);
    EXPECT_TRUE(some.timed);
    ASSERT_EQ(some.words.size(), 2u);
    EXPECT_EQ(some.words[0].text, L"two");
    EXPECT_EQ(some.words[1].text, L"zero");
}

TEST(CaptionWords, AWordsMotionLastsItsUnitDurationOrThePresetsCappedByTheWord) {
    kvr::project::UnitMotion own;
    own.unitDuration = 5 * kTenth;
    const kvr::project::UnitMotion preset;
    struct Case {
        const kvr::project::UnitMotion* motion;
        TitleAnimationPreset preset;
        std::int64_t word;
        std::int64_t expected;
    };
    const Case cases[] = {
        {&own, TitleAnimationPreset::WordPop, 0, 5 * kTenth},
        {&own, TitleAnimationPreset::WordPop, kTenth, kTenth},
        {&preset, TitleAnimationPreset::FadeUnits, 0, 20'321'280'000},
        {&preset, TitleAnimationPreset::WordPop, -3, 30'481'920'000},
        {&preset, TitleAnimationPreset::WordPop, 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvr::project::WordsMotionDuration(*c.motion, c.preset, c.word), c.expected);
    }
}

CaptionSpokenState Spoken(std::int64_t attack) {
    CaptionSpokenState state;
    state.schedule = Timed({0, kSecond, 2 * kSecond}, 3 * kSecond);
    for (auto& w : state.schedule.words) w.end = w.begin + kSecond;
    state.highlight.enabled = true;
    state.highlight.attack = attack;
    state.highlight.spokenScale = 1.5;
    state.highlight.comingOpacity = 0.4;
    state.highlight.saidFill = {1, 1, 0, 1};
    return state;
}

TEST(CaptionWords, SpokenDrawsHighlightTheWordBeingSpoken) {
    const std::wstring text = L"zero one two";
    struct Case {
        const char* label;
        std::int64_t attack;
        std::int64_t time;
        double strength;
    };
    const Case cases[] = {
        {"no attack is full at once", 0, kSecond, 1},
        {"half way through a one second attack", kSecond, kSecond + kSecond / 2, 0.5},
        {"a second into a one second attack", kSecond, 2 * kSecond - 1, (kSecond - 1.0) / kSecond},
    };
    for (const Case& c : cases) {
        const auto draws = kvr::project::BuildSpokenCaptionDraws(text, Spoken(c.attack), c.time);
        ASSERT_EQ(draws.size(), 3u) << c.label;
        EXPECT_EQ(draws[1].begin, 5u);
        EXPECT_EQ(draws[1].end, 9u);
        const TitleUnitFrame& speaking = draws[1].frame;
        EXPECT_NEAR(speaking.colorMix, c.strength, 1e-9) << c.label;
        EXPECT_NEAR(speaking.scaleX, 1 + 0.5 * c.strength, 1e-9) << c.label;
        EXPECT_EQ(speaking.color, Spoken(0).highlight.spokenFill) << c.label;
        EXPECT_EQ(draws[0].frame.colorMix, 1) << c.label;  // said, in a fill unlike the text's
        EXPECT_EQ(draws[0].frame.color, (vy::Color{1, 1, 0, 1})) << c.label;
        EXPECT_EQ(draws[2].frame.opacity, 0.4) << c.label;  // coming
    }
    // Said words in the text's own fill stay neutral.
    CaptionSpokenState plain = Spoken(0);
    plain.highlight.saidFill = plain.fill;
    EXPECT_TRUE(kvr::project::BuildSpokenCaptionDraws(text, plain, 2 * kSecond)[0].frame == TitleUnitFrame{});
    // Half a frame later: one frame of a second reaches word 1 half a second early.
    CaptionSpokenState framed = Spoken(0);
    framed.frameTicks = kSecond;
    EXPECT_EQ(kvr::project::BuildSpokenCaptionDraws(text, framed, kSecond / 2)[1].frame.colorMix, 1);
}

TEST(CaptionWords, NothingIsDrawnWordByWordWithoutHighlightOrMotion) {
    const std::wstring text = L"zero one two";
    CaptionSpokenState still = Spoken(0);
    still.highlight.enabled = false;
    EXPECT_TRUE(kvr::project::BuildSpokenCaptionDraws(text, still, kSecond).empty());
    EXPECT_TRUE(kvr::project::BuildSpokenCaptionDraws(L"", Spoken(0), kSecond).empty());
    EXPECT_TRUE(kvr::project::BuildSpokenCaptionDraws(L"zero one", Spoken(0), kSecond).empty());
    CaptionSpokenState untimed = Spoken(0);
    untimed.schedule.timed = false;
    EXPECT_TRUE(kvr::project::BuildSpokenCaptionDraws(text, untimed, kSecond).empty());

    // Motion alone draws every word, the one just starting away from neutral.
    CaptionSpokenState moving = still;
    moving.wordsMotion = true;
    moving.motionPreset = TitleAnimationPreset::WordPop;
    const auto draws = kvr::project::BuildSpokenCaptionDraws(text, moving, kSecond + 1);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_TRUE(draws[0].frame == TitleUnitFrame{});
    EXPECT_FALSE(draws[1].frame == TitleUnitFrame{});
    EXPECT_EQ(draws[2].begin, 9u);
    EXPECT_EQ(draws[2].end, 12u);
}

TEST(CaptionWords, TheCueAndWordsAtASequenceTimeComeFromTheCaptionTrack) {
    using kvr::project::testing::MakeTrack;
    std::vector<TranscriptWord> words;
    const wchar_t* texts[] = {L"captions", L"follow", L"the", L"words", L"that", L"were", L"spoken", L"here"};
    for (std::int64_t i = 0; i < 8; ++i)
        words.push_back(Word(texts[i], i * 3 * kTenth, (i * 3 + 2) * kTenth));
    Clip clip = SpokenClip(300, 2 * kSecond, 0, 10 * kSecond, words);
    clip.transcript.cueStyleOverrides = {{0, 2, {}, {}, 0}};
    Sequence sequence =
        kvr::project::testing::MakeSequence(1, {{}, {}, {MakeTrack(30, TrackKind::Transcript, {clip})}});
    sequence.MutableData().captionsEnabled = true;
    sequence.MutableData().readingRules = TranscriptRules{.charsPerLine = 20};

    const auto cue = kvr::project::CaptionCueAt(sequence, 2 * kSecond + 4 * kTenth);
    ASSERT_TRUE(cue.has_value());
    EXPECT_EQ(cue->begin, 2 * kSecond);
    EXPECT_NE(cue->text.find(L'\n'), std::wstring::npos);
    ASSERT_TRUE(cue->styleOverride.has_value());
    EXPECT_EQ(cue->styleOverride->preset, 2);

    const CaptionWordSchedule s = kvr::project::CaptionWordsAt(sequence, 2 * kSecond + 4 * kTenth);
    EXPECT_EQ(s.clipId, 300u);
    EXPECT_EQ(s.begin, cue->begin);
    EXPECT_TRUE(s.timed);
    ASSERT_FALSE(s.words.empty());
    EXPECT_EQ(s.words[1].text, L"follow");
    EXPECT_EQ(s.words[1].begin, 3 * kTenth);

    EXPECT_FALSE(kvr::project::CaptionCueAt(sequence, kSecond).has_value());
    EXPECT_TRUE(kvr::project::CaptionWordsAt(sequence, kSecond) == CaptionWordSchedule{});
    sequence.MutableData().captionsEnabled = false;
    EXPECT_FALSE(kvr::project::CaptionCueAt(sequence, 2 * kSecond).has_value());
}

}  // namespace
