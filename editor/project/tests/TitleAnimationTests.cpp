#include "editor/project/TitleAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/TimeBase.h"

namespace {

using kvr::project::EvaluateTitleAnimationText;
using kvr::project::EvaluateTitleEntrance;
using kvr::project::EvaluateTitleMarquee;
using kvr::project::ResolveTitleAnimationWindow;
using kvr::project::TitleAnimation;
using kvr::project::TitleAnimationPreset;
using kvr::project::TitleAnimationUnit;
using kvr::project::TitleAnimationUnitSpans;
using kvr::project::TitleLayerFrame;
using kvr::project::TitleMarqueeCadence;
using kvr::project::TitleMarqueeDirection;
using kvr::project::TitleUnitInterval;
using kvr::project::TitleUnitSpan;

constexpr std::int64_t kSecond = vy::kTicksPerSecond;

TitleAnimation Enabled(TitleAnimationPreset preset, std::int64_t begin = 0, std::int64_t end = 0) {
    TitleAnimation a;
    a.enabled = true;
    a.preset = preset;
    a.begin = begin;
    a.end = end;
    a.entranceDuration = end > begin ? end - begin : 0;
    return a;
}

TEST(TitleAnimation, TextSplitsIntoCharacterWordAndLineUnits) {
    using Spans = std::vector<TitleUnitSpan>;
    struct Case {
        const char* label;
        std::wstring text;
        TitleAnimationUnit unit;
        Spans expected;
    };
    const auto word = TitleAnimationUnit::Word;
    const auto line = TitleAnimationUnit::Line;
    const Case cases[] = {
        {"empty", L"", word, {}},
        {"characters include spaces and breaks",
         L"a \n",
         TitleAnimationUnit::Character,
         {{0, 1}, {1, 2}, {2, 3}}},
        {"words keep the spaces after them, a break ends a word",
         L"ab  cd\nef",
         word,
         {{0, 4}, {4, 7}, {7, 9}}},
        {"leading whitespace is a unit", L"  a", word, {{0, 2}, {2, 3}}},
        {"a break after a break is a unit as word", L"a\n\nb", word, {{0, 2}, {2, 3}, {3, 4}}},
        {"a break after a break is a unit as line", L"a\n\nb", line, {{0, 2}, {2, 3}, {3, 4}}},
        {"whitespace after a break starts a unit", L"a\n  b", word, {{0, 2}, {2, 4}, {4, 5}}},
        {"tabs and carriage returns are spaces", L"a\t\rb", word, {{0, 3}, {3, 4}}},
        {"ideographic space is not a space", L"a\u3000b c", word, {{0, 4}, {4, 5}}},
        {"no-break space is not a space", L"a\u00a0b", word, {{0, 3}}},
        {"one line holds its break", L"ab\n", line, {{0, 3}}},
        {"lines", L"ab\n\ncd", line, {{0, 3}, {3, 4}, {4, 6}}},
        {"unknown unit splits as words", L"ab cd", static_cast<TitleAnimationUnit>(7), {{0, 3}, {3, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Spans spans = TitleAnimationUnitSpans(c.text, c.unit);
        ASSERT_EQ(spans.size(), c.expected.size());
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].begin, c.expected[i].begin) << i;
            EXPECT_EQ(spans[i].end, c.expected[i].end) << i;
        }
    }
}

TEST(TitleAnimation, TheWindowEndsAtTheEndTheEntranceOrTheClip) {
    struct Case {
        const char* label;
        std::int64_t begin, end, entrance, clip;
        TitleUnitInterval expected;
    };
    const Case cases[] = {
        {"end after begin", 10, 50, 7, 1000, {10, 50}},
        {"entrance", 10, 10, 7, 1000, {10, 17}},
        {"end before begin uses the entrance", 10, 5, 7, 1000, {10, 17}},
        {"clip", 10, 10, 0, 1000, {10, 1000}},
        {"clip of duration 0", 0, 0, 0, 0, {0, 1}},
        {"clip ending before the begin", 10, 0, 0, 5, {10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TitleAnimation a;
        a.begin = c.begin;
        a.end = c.end;
        a.entranceDuration = c.entrance;
        EXPECT_EQ(ResolveTitleAnimationWindow(a, c.clip), c.expected);
    }
}

TEST(TitleAnimation, TypeOnShowsTheSmallestWholeNumberOfUnitsNotBelowTheElapsedShare) {
    const std::wstring ten = L"abcdefghij";
    const std::wstring hundred(100, L'x');
    struct Case {
        const char* label;
        const std::wstring* text;
        std::int64_t time;
        std::size_t shown;  // characters
        TitleAnimationUnit unit = TitleAnimationUnit::Character;
    };
    const Case cases[] = {
        {"before the begin", &ten, -5, 0},
        {"at the begin", &ten, 0, 0},
        {"3 percent shows one unit", &ten, 3, 1},
        {"95 percent shows all", &ten, 95, 10},
        {"half", &ten, 50, 5},
        {"just past half", &ten, 51, 6},
        {"at the end", &ten, 100, 10},
        {"after the end", &ten, 500, 10},
        {"7 of 100 exactly", &hundred, 7, 7},
        {"words travel with their spaces and breaks", nullptr, 40, 7, TitleAnimationUnit::Word},
    };
    const std::wstring words = L"ab  cd\nef";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TitleAnimation a = Enabled(TitleAnimationPreset::Typewriter, 0, 100);
        a.unit = c.unit;
        const std::wstring& text = c.text ? *c.text : words;
        EXPECT_EQ(EvaluateTitleAnimationText(text, a, c.time, 1000), text.substr(0, c.shown));
    }
}

TEST(TitleAnimation, OnlyAnEnabledTypeOnChangesTheText) {
    TitleAnimation disabled = Enabled(TitleAnimationPreset::Typewriter, 0, 100);
    disabled.enabled = false;
    EXPECT_EQ(EvaluateTitleAnimationText(L"Hello", disabled, 10, 1000), L"Hello");
    EXPECT_EQ(
        EvaluateTitleAnimationText(L"Hello", Enabled(TitleAnimationPreset::FadeUnits, 0, 100), 10, 1000),
        L"Hello");
    EXPECT_EQ(EvaluateTitleAnimationText(L"", Enabled(TitleAnimationPreset::Typewriter, 0, 100), 10, 1000),
              L"");

    kvr::project::TitleText title;
    title.text = L"Hello";
    title.animation = Enabled(TitleAnimationPreset::Typewriter, 0, 100);
    EXPECT_EQ(title.VisibleTextAt(30, 1000), L"He");
}

TEST(TitleAnimation, EntrancesStartFromTheirStartStateAndEndNeutral) {
    struct Case {
        const char* label;
        TitleAnimationPreset preset;
        std::int64_t time;
        TitleLayerFrame expected;
    };
    const Case cases[] = {
        {"pop at 0", TitleAnimationPreset::Pop, 0, {0, 0, 0.55, 1, 1, 0, 0}},
        {"bounce at 0", TitleAnimationPreset::Bounce, 0, {0, 0.14, 0.92, 1, 1, 0, 0}},
        {"slide up at 0", TitleAnimationPreset::SlideUp, 0, {0, 0.14, 1, 1, 1, 0, 0}},
        {"slide up at half", TitleAnimationPreset::SlideUp, 50, {0, 0.14 * 0.125, 1, 1, 1, 0, 0.875}},
        {"pop before the begin", TitleAnimationPreset::Pop, -50, {0, 0, 0.55, 1, 1, 0, 0}},
        {"pop at 1", TitleAnimationPreset::Pop, 100, {}},
        {"bounce at 1", TitleAnimationPreset::Bounce, 100, {}},
        {"slide up after", TitleAnimationPreset::SlideUp, 400, {}},
        {"unit presets move no layer", TitleAnimationPreset::WordPop, 0, {}},
        {"type on moves no layer", TitleAnimationPreset::Typewriter, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TitleLayerFrame f = EvaluateTitleEntrance(Enabled(c.preset, 0, 100), c.time, 1000);
        EXPECT_NEAR(f.offsetX, c.expected.offsetX, 1e-12);
        EXPECT_NEAR(f.offsetY, c.expected.offsetY, 1e-12);
        EXPECT_NEAR(f.scale, c.expected.scale, 1e-12);
        EXPECT_EQ(f.scaleX, 1);
        EXPECT_EQ(f.scaleY, 1);
        EXPECT_EQ(f.rotation, 0);
        EXPECT_NEAR(f.opacity, c.expected.opacity, 1e-12);
    }
    TitleAnimation disabled = Enabled(TitleAnimationPreset::Pop, 0, 100);
    disabled.enabled = false;
    EXPECT_EQ(EvaluateTitleEntrance(disabled, 0, 1000), TitleLayerFrame{});
}

TEST(TitleAnimation, AMarqueeEntranceScrollsWithoutSteps) {
    TitleAnimation a = Enabled(TitleAnimationPreset::Marquee);
    a.marquee.speed = 0.2;
    const TitleLayerFrame f = EvaluateTitleEntrance(a, kSecond / 3, 100 * kSecond);
    EXPECT_DOUBLE_EQ(f.offsetX, -(1.0 / 3) / 5);
}

TEST(TitleAnimation, TheMarqueeScrollsOnePassThenHoldsForItsPause) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        double speed, pause;
        TitleMarqueeDirection direction;
        TitleMarqueeCadence cadence;
        std::wstring text;
        int width, height;
        double stepPixels;
        std::int64_t time;
        double expectedX, expectedY;
    };
    const auto L = TitleMarqueeDirection::Left;
    const auto pixel = TitleMarqueeCadence::Pixel;
    const auto sentence = TitleMarqueeCadence::Sentence;
    const Case cases[] = {
        {"a fifth of a pass", 0.2, 0, L, sentence, L"", 0, 0, 0, kSecond, -0.2, 0},
        {"NaN speed passes in five seconds", nan, 0, L, sentence, L"", 0, 0, 0, 2 * kSecond, -0.4, 0},
        {"speed 10 passes four times a second", 10, 0, L, sentence, L"", 0, 0, 0, kSecond / 8, -0.5, 0},
        {"tiny speed passes in 100 seconds", 0.001, 0, L, sentence, L"", 0, 0, 0, 10 * kSecond, -0.1, 0},
        {"held during the pause", 0.2, 1, L, sentence, L"", 0, 0, 0, 5 * kSecond + kSecond / 2, -1, 0},
        {"next pass after the pause", 0.2, 1, L, sentence, L"", 0, 0, 0, 6 * kSecond + kSecond / 2, -0.1, 0},
        {"negative pause is none", 0.2, -3, L, sentence, L"", 0, 0, 0, 6 * kSecond, -0.2, 0},
        {"right", 0.2, 0, TitleMarqueeDirection::Right, sentence, L"", 0, 0, 0, kSecond, 0.2, 0},
        {"up", 0.2, 0, TitleMarqueeDirection::Up, sentence, L"", 0, 0, 0, kSecond, 0, -0.2},
        {"down", 0.2, 0, TitleMarqueeDirection::Down, sentence, L"", 0, 0, 0, kSecond, 0, 0.2},
        {"pixel steps", 0.2, 0, L, pixel, L"", 3, 0, 0, kSecond, 0, 0},
        {"pixel steps land on whole pixels", 0.2, 0, L, pixel, L"", 4, 0, 0, kSecond + kSecond / 4, -0.25, 0},
        {"1-pixel frame does not step", 0.2, 0, L, pixel, L"", 1, 0, 0, kSecond, -0.2, 0},
        {"up steps by the height", 0.2, 0, TitleMarqueeDirection::Up, pixel, L"", 1, 3, 0, kSecond, 0, 0},
        {"character steps", 0.2, 0, L, TitleMarqueeCadence::Character, L"", 100, 0, 30, 2 * kSecond, -0.3, 0},
        {"character needs a positive step", 0.2, 0, L, TitleMarqueeCadence::Character, L"", 100, 0, -30,
         2 * kSecond, -0.4, 0},
        {"word steps by the average word", 0.2, 0, L, TitleMarqueeCadence::Word, L"ab cd", 100, 0, 10,
         kSecond * 3 - 1, -0.5, 0},
        {"word without words steps by one character", 0.2, 0, L, TitleMarqueeCadence::Word, L"", 100, 0, 30,
         2 * kSecond, -0.3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TitleAnimation a = Enabled(TitleAnimationPreset::Marquee);
        a.marquee.speed = c.speed;
        a.marquee.pauseSeconds = c.pause;
        a.marquee.direction = static_cast<std::uint32_t>(c.direction);
        a.marquee.cadence = static_cast<std::uint32_t>(c.cadence);
        const TitleLayerFrame f =
            EvaluateTitleMarquee(c.text, a, c.time, 100 * kSecond, c.width, c.height, c.stepPixels);
        EXPECT_NEAR(f.offsetX, c.expectedX, 1e-9);
        EXPECT_NEAR(f.offsetY, c.expectedY, 1e-9);
        EXPECT_EQ(f.scale, 1);
        EXPECT_EQ(f.opacity, 1);
    }
}

TEST(TitleAnimation, TheMarqueeClockStopsOneTickBeforeTheWindowEnd) {
    TitleAnimation a = Enabled(TitleAnimationPreset::Marquee, kSecond, 3 * kSecond);
    a.marquee.speed = 0.2;
    a.marquee.rotation = 30;
    const auto at = [&](std::int64_t time) { return EvaluateTitleMarquee(L"", a, time, 0, 0, 0, 0); };
    EXPECT_EQ(at(0).offsetX, 0);
    EXPECT_NEAR(at(2 * kSecond).offsetX, -0.2, 1e-12);
    EXPECT_EQ(at(3 * kSecond).offsetX, at(9 * kSecond).offsetX);
    EXPECT_NEAR(at(9 * kSecond).offsetX, -0.4, 1e-9);
    EXPECT_EQ(at(0).rotation, 30);
    a.marquee.rotation = std::numeric_limits<double>::infinity();
    EXPECT_EQ(at(0).rotation, 0);
    a.preset = TitleAnimationPreset::Pop;
    EXPECT_EQ(at(2 * kSecond), TitleLayerFrame{});
}

TEST(TitleAnimation, LeavingMarqueeClearsTheWindowAndOtherChangesKeepIt) {
    struct Case {
        TitleAnimationPreset from, to;
        bool cleared;
    };
    const Case cases[] = {
        {TitleAnimationPreset::Marquee, TitleAnimationPreset::Pop, true},
        {TitleAnimationPreset::Marquee, TitleAnimationPreset::None, true},
        {TitleAnimationPreset::Pop, TitleAnimationPreset::Marquee, false},
        {TitleAnimationPreset::Marquee, TitleAnimationPreset::Marquee, false},
        {TitleAnimationPreset::Pop, TitleAnimationPreset::Bounce, false},
    };
    for (const Case& c : cases) {
        TitleAnimation a = Enabled(c.from, 5, 50);
        kvr::project::ApplyTitleAnimationPresetTransitionDefaults(c.to, a);
        EXPECT_EQ(a.preset, c.from) << "the caller sets the preset";
        EXPECT_EQ(a.begin, c.cleared ? 0 : 5);
        EXPECT_EQ(a.end, c.cleared ? 0 : 50);
        EXPECT_EQ(a.entranceDuration, c.cleared ? 0 : 45);
    }
}

TEST(TitleAnimation, PresetsBelongToTheirFamiliesAndCarryNamesAndKeys) {
    using namespace kvr::project;
    struct Case {
        unsigned value;
        const wchar_t* name;
        const char* key;
        bool reveal, unitMotion, layer, marquee;
    };
    const Case cases[] = {
        {0, L"Still", "none", false, false, false, false},
        {1, L"Type On", "typewriter", true, false, false, false},
        {2, L"Reveal by Unit", "fadeUnits", false, true, false, false},
        {3, L"Pop", "pop", false, false, true, false},
        {4, L"Bounce", "bounce", false, false, true, false},
        {5, L"Slide Up", "slideUp", false, false, true, false},
        {6, L"Marquee", "marquee", false, false, true, true},
        {7, L"Word Pop", "wordPop", false, true, false, false},
        {8, L"Word Wave", "wordWave", false, true, false, false},
        {9, L"Word Tumble", "wordTumble", false, true, false, false},
        {10, L"Skew Slide", "skewSlide", false, true, false, false},
        {11, L"Shear Snap", "shearSnap", false, true, false, false},
        {12, L"Jelly Morph", "jellyMorph", false, true, false, false},
        {13, L"Cute Hop", "cuteHop", false, true, false, false},
        {14, L"Heartbeat", "heartbeatWords", false, true, false, false},
        {15, L"Rainbow Morph", "rainbowMorph", false, true, false, false},
        {16, L"Candy Pop", "candyPop", false, true, false, false},
        {17, L"Confetti Toss", "confettiToss", false, true, false, false},
        {18, L"Neon Pulse", "neonPulse", false, true, false, false},
        {19, L"Still", "none", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto preset = static_cast<TitleAnimationPreset>(c.value);
        EXPECT_STREQ(TitleAnimationPresetName(preset), c.name);
        EXPECT_STREQ(TitleAnimationKey(preset), c.key);
        EXPECT_EQ(TitleAnimationUsesUnitReveal(preset), c.reveal);
        EXPECT_EQ(TitleAnimationUsesUnitMotion(preset), c.unitMotion);
        EXPECT_EQ(TitleAnimationUsesLayerMotion(preset), c.layer);
        EXPECT_EQ(TitleAnimationUsesMarquee(preset), c.marquee);
    }
    EXPECT_STREQ(TitleAnimationUnitName(TitleAnimationUnit::Line), L"Line");
    EXPECT_STREQ(TitleAnimationUnitName(static_cast<TitleAnimationUnit>(3)), L"Character");
}

TEST(TitleAnimation, SlugsNameEachSettingAndFallBackToTheFirst) {
    using namespace kvr::project;
    struct Case {
        const char* actual;
        const char* expected;
    };
    const Case cases[] = {
        {TitleUnitTimingSlug(TitleUnitTiming::Marks), "marks"},
        {TitleUnitTimingSlug(static_cast<TitleUnitTiming>(2)), "stagger"},
        {TitleUnitOrderSlug(TitleUnitOrder::CenterOut), "center_out"},
        {TitleUnitOrderSlug(TitleUnitOrder::EdgesIn), "edges_in"},
        {TitleUnitOrderSlug(TitleUnitOrder::Shuffled), "shuffled"},
        {TitleUnitOrderSlug(static_cast<TitleUnitOrder>(5)), "forward"},
        {TitleUnitEaseSlug(TitleUnitEase::OutCubic), "out_cubic"},
        {TitleUnitEaseSlug(TitleUnitEase::InOutCubic), "in_out_cubic"},
        {TitleUnitEaseSlug(static_cast<TitleUnitEase>(4)), "linear"},
        {TitleUnitPreStateSlug(TitleUnitPreState::Neutral), "neutral"},
        {TitleUnitPreStateSlug(static_cast<TitleUnitPreState>(2)), "entrance"},
        {TitleMarqueeDirectionSlug(TitleMarqueeDirection::Down), "down"},
        {TitleMarqueeDirectionSlug(static_cast<TitleMarqueeDirection>(4)), "left"},
        {TitleMarqueeCadenceSlug(TitleMarqueeCadence::Sentence), "sentence"},
        {TitleMarqueeCadenceSlug(static_cast<TitleMarqueeCadence>(4)), "pixel"},
        {TitleMarqueeAlignmentSlug(TitleMarqueeAlignment::Start), "start"},
        {TitleMarqueeAlignmentSlug(TitleMarqueeAlignment::End), "end"},
        {TitleMarqueeAlignmentSlug(static_cast<TitleMarqueeAlignment>(3)), "center"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.actual, c.expected);
}

}  // namespace
