#include "editor/project/TitleUnitFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

using kvr::project::ComposeUnitFrame;
using kvr::project::EvaluateTitleUnitFrames;
using kvr::project::MakeMarksSchedule;
using kvr::project::MakeStaggerSchedule;
using kvr::project::PresetUnitFrame;
using kvr::project::TitleAnimation;
using kvr::project::TitleAnimationPreset;
using kvr::project::TitleAnimationUnit;
using kvr::project::TitleUnitFrame;
using kvr::project::TitleUnitInterval;
using kvr::project::TitleUnitOrder;
using kvr::project::TitleUnitOrderSlots;
using kvr::project::TitleUnitPreState;
using kvr::project::TitleUnitSchedule;
using kvr::project::TitleWordsEqual;
using kvr::project::UnitMotion;
using Intervals = std::vector<TitleUnitInterval>;
using Order = std::vector<std::size_t>;

// The unit indexes in the order they start: the inverse of the slots.
Order StartOrder(const std::vector<std::size_t>& slots) {
    Order order(slots.size());
    for (std::size_t unit = 0; unit < slots.size(); ++unit) order.at(slots[unit]) = unit;
    return order;
}

UnitMotion Motion(double overlap, TitleUnitOrder order = TitleUnitOrder::Forward) {
    UnitMotion m;
    m.overlap = overlap;
    m.order = static_cast<std::uint32_t>(order);
    return m;
}

TEST(TitleUnitFrames, OrdersListTheUnitsInTheirStartingOrder) {
    struct Case {
        const char* label;
        TitleUnitOrder order;
        std::size_t count;
        Order starts;
    };
    const Case cases[] = {
        {"none", TitleUnitOrder::CenterOut, 0, {}},
        {"forward", TitleUnitOrder::Forward, 4, {0, 1, 2, 3}},
        {"reverse", TitleUnitOrder::Reverse, 4, {3, 2, 1, 0}},
        {"unknown is forward", static_cast<TitleUnitOrder>(9), 3, {0, 1, 2}},
        {"centre out of 4", TitleUnitOrder::CenterOut, 4, {1, 2, 0, 3}},
        {"centre out of 5", TitleUnitOrder::CenterOut, 5, {2, 3, 1, 4, 0}},
        {"centre out of 6", TitleUnitOrder::CenterOut, 6, {2, 3, 1, 4, 0, 5}},
        {"centre out of 1", TitleUnitOrder::CenterOut, 1, {0}},
        {"edges in of 4", TitleUnitOrder::EdgesIn, 4, {0, 3, 1, 2}},
        {"edges in of 5", TitleUnitOrder::EdgesIn, 5, {0, 4, 1, 3, 2}},
        {"edges in of 6", TitleUnitOrder::EdgesIn, 6, {0, 5, 1, 4, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(StartOrder(TitleUnitOrderSlots(c.order, c.count, 0)), c.starts);
    }
}

TEST(TitleUnitFrames, ShufflingIsAFixedPermutationOfEachSeed) {
    for (std::size_t n = 0; n < 40; ++n) {
        for (std::uint32_t seed : {0u, 3u, 0xFFFFFFFFu}) {
            Order slots = TitleUnitOrderSlots(TitleUnitOrder::Shuffled, n, seed);
            std::sort(slots.begin(), slots.end());
            Order identity(n);
            std::iota(identity.begin(), identity.end(), 0);
            EXPECT_EQ(slots, identity) << n << " units, seed " << seed;
        }
    }
    EXPECT_EQ(TitleUnitOrderSlots(TitleUnitOrder::Shuffled, 8, 0),
              TitleUnitOrderSlots(TitleUnitOrder::Shuffled, 8, 1));
    EXPECT_EQ(TitleUnitOrderSlots(TitleUnitOrder::Shuffled, 1, 99), Order{0});
    // Saved titles must keep animating alike: these orders are part of the file's meaning.
    EXPECT_EQ(StartOrder(TitleUnitOrderSlots(TitleUnitOrder::Shuffled, 8, 42)),
              (Order{4, 6, 5, 7, 1, 3, 2, 0}));
    EXPECT_EQ(StartOrder(TitleUnitOrderSlots(TitleUnitOrder::Shuffled, 8, 0)),
              (Order{2, 4, 5, 7, 0, 6, 3, 1}));
    EXPECT_EQ(StartOrder(TitleUnitOrderSlots(TitleUnitOrder::Shuffled, 5, 7)), (Order{0, 2, 1, 4, 3}));
}

TEST(TitleUnitFrames, StaggerSpreadsTheStartsOverTheOverlapOfTheWindow) {
    struct Case {
        const char* label;
        std::size_t count;
        UnitMotion motion;
        TitleUnitInterval window;
        Intervals expected;
    };
    UnitMotion pushed = Motion(0.5);
    pushed.syncOffset = 80;
    UnitMotion early = Motion(0.5);
    early.syncOffset = -30;
    const Case cases[] = {
        {"none", 0, Motion(0.5), {0, 100}, {}},
        {"one unit", 1, Motion(0.3), {10, 110}, {{10, 80}}},
        {"half overlap", 3, Motion(0.5), {0, 100}, {{0, 50}, {25, 75}, {50, 100}}},
        {"reverse", 3, Motion(0.5, TitleUnitOrder::Reverse), {0, 100}, {{50, 100}, {25, 75}, {0, 50}}},
        {"overlap 0 gives each the whole window", 3, Motion(0), {0, 100}, {{0, 100}, {0, 100}, {0, 100}}},
        {"overlap 1 gives empty intervals", 3, Motion(1), {0, 100}, {{0, 0}, {50, 50}, {100, 100}}},
        {"overlap past 1 is 1", 2, Motion(7), {0, 100}, {{0, 0}, {100, 100}}},
        {"NaN overlap is 0", 2, Motion(std::nan("")), {0, 100}, {{0, 100}, {0, 100}}},
        {"halves round away from zero", 2, Motion(0.5), {0, 3}, {{0, 2}, {2, 3}}},
        {"window of length 0", 3, Motion(0.5), {40, 40}, {{40, 40}, {40, 40}, {40, 40}}},
        {"offset past the end", 2, pushed, {0, 100}, {{80, 100}, {100, 100}}},
        {"offset before the begin", 2, early, {0, 100}, {{0, 20}, {20, 70}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MakeStaggerSchedule(c.count, c.motion, c.window).intervals, c.expected);
    }
}

TEST(TitleUnitFrames, MarksPinUnitsToSortedMarksAndShareTheLast) {
    struct Case {
        const char* label;
        std::size_t count;
        UnitMotion motion;
        std::vector<std::int64_t> marks;
        Intervals expected;
    };
    UnitMotion timed = Motion(0.5);
    timed.unitDuration = 5;
    UnitMotion shifted = Motion(0.5);
    shifted.syncOffset = 15;
    const Case cases[] = {
        {"no marks", 3, Motion(0.5), {}, {}},
        {"no units", 0, Motion(0.5), {10}, {}},
        {"three marks, five units",
         5,
         Motion(0.5),
         {30, 10, 20},
         {{10, 20}, {20, 30}, {30, 100}, {30, 100}, {30, 100}}},
        {"unit duration", 3, timed, {10, 20, 30}, {{10, 15}, {20, 25}, {30, 35}}},
        {"reverse", 3, Motion(0.5, TitleUnitOrder::Reverse), {10, 20, 30}, {{30, 100}, {20, 30}, {10, 20}}},
        {"shifted past the end", 2, shifted, {50, 90}, {{65, 100}, {100, 100}}},
        {"marks before the window", 2, Motion(0.5), {-50, -20}, {{0, 0}, {0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MakeMarksSchedule(c.count, c.motion, c.marks, {0, 100}).intervals, c.expected);
    }
}

TEST(TitleUnitFrames, AnAnimationScheduleUsesMarksOnlyWhenItHasThem) {
    TitleAnimation a;
    a.enabled = true;
    a.preset = TitleAnimationPreset::WordPop;
    a.begin = 0;
    a.end = 100;
    a.motion.overlap = 0.5;
    a.timing = static_cast<std::uint32_t>(kvr::project::TitleUnitTiming::Marks);
    EXPECT_EQ(kvr::project::BuildTitleUnitSchedule(a, 2, 1000).intervals, (Intervals{{0, 50}, {50, 100}}));
    a.marks = {40, 60};
    EXPECT_EQ(kvr::project::BuildTitleUnitSchedule(a, 2, 1000).intervals, (Intervals{{40, 60}, {60, 100}}));
}

TEST(TitleUnitFrames, AScheduleReportsItsFirstBeginAndLastEnd) {
    EXPECT_EQ(TitleUnitSchedule{}.FirstBegin(), 0);
    EXPECT_EQ(TitleUnitSchedule{}.LastEnd(), 0);
    const TitleUnitSchedule s{{{30, 40}, {10, 90}, {20, 50}}};
    EXPECT_EQ(s.FirstBegin(), 10);
    EXPECT_EQ(s.LastEnd(), 90);
    const TitleUnitSchedule negative{{{-30, -20}}};
    EXPECT_EQ(negative.FirstBegin(), -30);
    EXPECT_EQ(negative.LastEnd(), 0);
}

TEST(TitleUnitFrames, EveryPresetIsNeutralAtTheEnd) {
    for (unsigned value = 0; value <= 19; ++value) {
        for (std::size_t index : {0u, 1u, 7u}) {
            SCOPED_TRACE(std::to_string(value) + " unit " + std::to_string(index));
            const TitleUnitFrame f = PresetUnitFrame(static_cast<TitleAnimationPreset>(value), 1.0, index);
            EXPECT_NEAR(f.offsetX, 0, 1e-12);
            EXPECT_NEAR(f.offsetY, 0, 1e-12);
            EXPECT_NEAR(f.scaleX, 1, 1e-12);
            EXPECT_NEAR(f.scaleY, 1, 1e-12);
            EXPECT_NEAR(f.rotation, 0, 1e-12);
            EXPECT_NEAR(f.skewX, 0, 1e-12);
            EXPECT_NEAR(f.skewY, 0, 1e-12);
            EXPECT_EQ(f.opacity, 1);
            EXPECT_EQ(f.colorMix, 0) << "a tint of no strength leaves the colour unseen";
        }
    }
}

TEST(TitleUnitFrames, PresetsStartFromTheirOwnStartState) {
    struct Case {
        const char* label;
        TitleAnimationPreset preset;
        double p;
        std::size_t index;
        std::function<void(const TitleUnitFrame&)> check;
    };
    const Case cases[] = {
        {"reveal fades", TitleAnimationPreset::FadeUnits, 0.5, 0,
         [](const TitleUnitFrame& f) { EXPECT_EQ(f.opacity, 0.5); }},
        {"others fade in fast", TitleAnimationPreset::WordWave, 0.2, 0,
         [](const TitleUnitFrame& f) { EXPECT_DOUBLE_EQ(f.opacity, 0.7); }},
        {"word pop", TitleAnimationPreset::WordPop, 0, 0,
         [](const TitleUnitFrame& f) { EXPECT_NEAR(f.scaleX, 0.3, 1e-12); }},
        {"tumble turns odd units the other way", TitleAnimationPreset::WordTumble, 0, 1,
         [](const TitleUnitFrame& f) { EXPECT_EQ(f.rotation, -150); }},
        {"shear snaps in quarters", TitleAnimationPreset::ShearSnap, 0.3, 0,
         [](const TitleUnitFrame& f) { EXPECT_DOUBLE_EQ(f.skewX, 30 * 0.75); }},
        {"candy colour by index", TitleAnimationPreset::CandyPop, 0, 7,
         [](const TitleUnitFrame& f) {
             EXPECT_EQ(f.colorMix, 1);
             EXPECT_EQ(f.color, (vy::Color{0xFF / 255.0f, 0xC2 / 255.0f, 0x4B / 255.0f, 1}));
         }},
        {"confetti colour", TitleAnimationPreset::ConfettiToss, 0, 2,
         [](const TitleUnitFrame& f) {
             EXPECT_EQ(f.color, (vy::Color{1, 0x6F / 255.0f, 0xA5 / 255.0f, 1}));
         }},
        {"rainbow hue at unit 0", TitleAnimationPreset::RainbowMorph, 0, 0,
         [](const TitleUnitFrame& f) {
             EXPECT_EQ(f.color, (vy::Color{1, 0.38f, 0.38f, 1}));
         }},
        {"neon dims on its low beat", TitleAnimationPreset::NeonPulse, 0.2, 0,
         [](const TitleUnitFrame& f) { EXPECT_NEAR(f.opacity, 0.7 * (1 - 0.8 * 0.66), 1e-12); }},
        {"neon is full on its high beat", TitleAnimationPreset::NeonPulse, 0.5, 0,
         [](const TitleUnitFrame& f) { EXPECT_EQ(f.opacity, 1); }},
        {"a layer preset only fades in", TitleAnimationPreset::Pop, 0, 0,
         [](const TitleUnitFrame& f) {
             EXPECT_EQ(f, (TitleUnitFrame{0, 0, 1, 1, 0, 0, 0, 0, 0, {1, 1, 1, 1}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.check(PresetUnitFrame(c.preset, c.p, c.index));
    }
}

TEST(TitleUnitFrames, EasesShapeTheProgress) {
    using kvr::project::detail::EaseUnitProgress;
    struct Case {
        std::uint32_t ease;
        double p, expected;
    };
    const Case cases[] = {
        {0, 0.25, 0.25},   {1, 0.5, 0.875}, {2, 0, 0},     {2, 1, 1}, {3, 0.25, 0.0625},
        {3, 0.75, 0.9375}, {3, 0.5, 0.5},   {9, 0.3, 0.3}, {1, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseUnitProgress(c.ease, c.p), c.expected, 1e-12) << c.ease << " " << c.p;
    EXPECT_GT(EaseUnitProgress(2, 0.8), 1) << "out back overshoots";
}

class UnitFramesOfASchedule : public ::testing::Test {
protected:
    // Three characters starting at 0, 10 and 20, each running 20 ticks.
    const std::wstring text = L"abc";
    const TitleUnitSchedule schedule{{{0, 20}, {10, 30}, {20, 40}}};

    std::vector<TitleUnitFrame> At(const UnitMotion& motion, std::int64_t time) const {
        return EvaluateTitleUnitFrames(text, TitleAnimationUnit::Character, schedule, motion, time);
    }
};

TEST_F(UnitFramesOfASchedule, EntranceShowsEachStartStateUntilItsUnitBeginsAndEndsEmpty) {
    UnitMotion reveal;
    reveal.preset = TitleAnimationPreset::FadeUnits;
    std::vector<TitleUnitFrame> frames = At(reveal, -5);
    ASSERT_EQ(frames.size(), 3u);
    for (const auto& f : frames) EXPECT_EQ(f.opacity, 0);

    frames = At(reveal, 15);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].opacity, 0.75);
    EXPECT_EQ(frames[1].opacity, 0.25);
    EXPECT_EQ(frames[2].opacity, 0);

    EXPECT_EQ(At(reveal, 39).size(), 3u);
    EXPECT_TRUE(At(reveal, 40).empty());
}

TEST_F(UnitFramesOfASchedule, NeutralPreStateLeavesUnitsAloneOutsideTheirIntervals) {
    UnitMotion reveal;
    reveal.preset = TitleAnimationPreset::FadeUnits;
    reveal.preState = static_cast<std::uint32_t>(TitleUnitPreState::Neutral);
    EXPECT_TRUE(At(reveal, -5).empty());
    EXPECT_TRUE(At(reveal, 40).empty());
    const auto frames = At(reveal, 5);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].opacity, 0.25);
    EXPECT_EQ(frames[1], TitleUnitFrame{});
    EXPECT_EQ(frames[2], TitleUnitFrame{});
}

TEST_F(UnitFramesOfASchedule, ACustomMotionRunsFromItsStartStateToNeutral) {
    UnitMotion custom;
    custom.offsetY = 0.2;
    custom.scaleX = 3;
    custom.rotation = 90;
    custom.opacity = 0;
    custom.colorMix = 0.8;
    custom.color = {1, 0, 0, 1};
    const auto frames = At(custom, 10);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], (TitleUnitFrame{0, 0.1, 2, 1, 45, 0, 0, 0.5, 0.4, {1, 0, 0, 1}}));
    EXPECT_EQ(frames[1], (TitleUnitFrame{0, 0.2, 3, 1, 90, 0, 0, 0, 0.8, {1, 0, 0, 1}}));
    const auto ended = At(custom, 35);
    EXPECT_EQ(ended[0], TitleUnitFrame{}) << "an untinted frame keeps white";
}

TEST_F(UnitFramesOfASchedule, NothingIsEvaluatedWithoutMotionUnitsOrAMatchingSchedule) {
    UnitMotion pop;
    pop.preset = TitleAnimationPreset::WordPop;
    EXPECT_TRUE(At(UnitMotion{}, 10).empty()) << "a motion that does not animate";
    EXPECT_TRUE(EvaluateTitleUnitFrames(L"", TitleAnimationUnit::Character, schedule, pop, 10).empty());
    EXPECT_TRUE(EvaluateTitleUnitFrames(text, TitleAnimationUnit::Character, {}, pop, 10).empty());
    EXPECT_TRUE(EvaluateTitleUnitFrames(L"abcd", TitleAnimationUnit::Character, schedule, pop, 10).empty())
        << "the text was edited after the schedule was made";
    EXPECT_EQ(EvaluateTitleUnitFrames(L"a b c", TitleAnimationUnit::Word, schedule, pop, 10).size(), 3u);
}

TEST(TitleUnitFrames, ATitleAnimatesItsUnitsOnlyWhenEnabledWithUnitMotion) {
    TitleAnimation a;
    a.preset = TitleAnimationPreset::WordPop;
    a.unit = TitleAnimationUnit::Word;
    a.begin = 0;
    a.end = 100;
    EXPECT_FALSE(kvr::project::TitleAnimationHasUnitMotion(a));
    EXPECT_TRUE(EvaluateTitleUnitFrames(L"one two", a, 10, 1000).empty());
    a.enabled = true;
    EXPECT_TRUE(kvr::project::TitleAnimationHasUnitMotion(a));
    EXPECT_EQ(EvaluateTitleUnitFrames(L"one two", a, 10, 1000).size(), 2u);
    EXPECT_TRUE(EvaluateTitleUnitFrames(L"one two", a, 100, 1000).empty()) << "over at the window end";

    a.preset = TitleAnimationPreset::Pop;
    EXPECT_FALSE(kvr::project::TitleAnimationHasUnitMotion(a));
    a.preset = TitleAnimationPreset::None;
    EXPECT_FALSE(kvr::project::TitleAnimationHasUnitMotion(a));
    a.motion.skewY = 4;
    EXPECT_TRUE(kvr::project::TitleAnimationHasUnitMotion(a));
    EXPECT_EQ(EvaluateTitleUnitFrames(L"one two", a, 10, 1000).size(), 2u);
}

TEST(TitleUnitFrames, ComposingAddsMovesMultipliesScalesAndLaysTheTintOver) {
    TitleUnitFrame target{0.1, 0.2, 2, 3, 10, 1, 2, 0.5, 0.5, {0, 0, 1, 1}};
    const TitleUnitFrame over{0.3, -0.2, 0.5, 2, 5, 1, 1, 0.5, 0.5, {1, 0, 0, 1}};
    ComposeUnitFrame(&target, over);
    EXPECT_DOUBLE_EQ(target.offsetX, 0.4);
    EXPECT_DOUBLE_EQ(target.offsetY, 0);
    EXPECT_EQ(target.scaleX, 1);
    EXPECT_EQ(target.scaleY, 6);
    EXPECT_EQ(target.rotation, 15);
    EXPECT_EQ(target.skewX, 2);
    EXPECT_EQ(target.skewY, 3);
    EXPECT_EQ(target.opacity, 0.25);
    EXPECT_DOUBLE_EQ(target.colorMix, 0.75);
    EXPECT_FLOAT_EQ(target.color.r, 2.0f / 3);
    EXPECT_FLOAT_EQ(target.color.b, 1.0f / 3);
    EXPECT_FLOAT_EQ(target.color.a, 1);

    TitleUnitFrame untinted;
    untinted.color = {0, 1, 0, 1};
    TitleUnitFrame weak = over;
    weak.colorMix = -2;
    ComposeUnitFrame(&untinted, weak);
    EXPECT_EQ(untinted.color, (vy::Color{0, 1, 0, 1})) << "a tint of no strength changes nothing";
    EXPECT_EQ(untinted.colorMix, 0);

    ComposeUnitFrame(nullptr, over);
}

TEST(TitleUnitFrames, WordsCompareWithoutRegardToCase) {
    struct Case {
        std::wstring a, b;
        bool equal;
    };
    const Case cases[] = {
        {L"", L"", true},
        {L"Hello", L"hELLO", true},
        {L"Hello", L"Hell", false},
        {L"\u00C9T\u00C9", L"\u00E9t\u00E9", true},
        {L"\u00D7", L"\u00F7", false},
        {L"\u03A3\u03C3\u03C2", L"\u03C3\u03C2\u03A3", true},
        {L"\u0401\u0416", L"\u0451\u0436", true},
        {L"\u0100\u0139\u014A\u0179", L"\u0101\u013A\u014B\u017A", true},
        {L"\u0178", L"\u00FF", false},
        {L"\u0391", L"a", false},
        {L"\u4E2D", L"\u4E2D", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TitleWordsEqual(c.a, c.b), c.equal) << std::string(c.a.begin(), c.a.end());
        EXPECT_EQ(TitleWordsEqual(c.b, c.a), c.equal);
    }
}

}  // namespace
