#include "framework/core/TimeBase.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using vy::kTicksPerSecond;
using vy::Rational;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr Rational k25{25, 1};
constexpr Rational k2997{30000, 1001};

TEST(TimeBase, FrameDurationsOfCommonRatesAreExactTickCounts) {
    struct Case {
        Rational rate;
        int64_t ticks;
    };
    const Case cases[] = {
        {{24, 1}, 10'584'000'000},       {{25, 1}, 10'160'640'000},      {{30, 1}, 8'467'200'000},
        {{24000, 1001}, 10'594'584'000}, {{30000, 1001}, 8'475'667'200}, {{60000, 1001}, 4'237'833'600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate.num) + "/" + std::to_string(c.rate.den));
        EXPECT_EQ(vy::FrameToTicks(1, c.rate), c.ticks);
        EXPECT_EQ(vy::TicksToFrame(c.ticks, c.rate), 1);
        EXPECT_EQ(vy::TicksToFrame(c.ticks - 1, c.rate), 0);
    }
    EXPECT_EQ(vy::FrameToTicks(-1, k2997), -8'475'667'200);
    EXPECT_EQ(kTicksPerSecond / 48000, 5'292'000);
    EXPECT_EQ(kTicksPerSecond / 44100, 5'760'000);
}

TEST(TimeBase, MulDivRoundsHalvesAwayFromZeroAndSaturates) {
    EXPECT_EQ(vy::detail::MulDivRound(kMax, 2, 1), kMax);
    EXPECT_EQ(vy::detail::MulDivRound(kMax, -2, 1), kMin);
    EXPECT_EQ(vy::detail::MulDivRound(5, 1, 2), 3);
    EXPECT_EQ(vy::detail::MulDivRound(-5, 1, 2), -3);
    EXPECT_EQ(vy::detail::MulDivRound(5, 1, -2), -3);
    EXPECT_EQ(vy::detail::MulDivRound(4, 1, 3), 1);
    EXPECT_EQ(vy::detail::MulDivRound(7, 3, 0), 0);
    EXPECT_EQ(vy::detail::MulDivRound(kMin, 1, 1), kMin);
    EXPECT_EQ(vy::detail::MulDivRound(kMin, -1, 1), kMax);
    EXPECT_EQ(vy::detail::MulDivRound(kMax, kMax, kMax), kMax);
    EXPECT_EQ(vy::detail::MulDivTruncate(-5, 1, 2), -2);
    EXPECT_EQ(vy::detail::MulDivTruncate(5, 1, 2), 2);
    EXPECT_EQ(vy::detail::MulDivTruncate(kMax, 3, 1), kMax);
    EXPECT_EQ(vy::detail::MulDivTruncate(1, 1, 0), 0);
}

TEST(TimeBase, TicksToFrameFloorsAndIgnoresUnusableRates) {
    EXPECT_EQ(vy::TicksToFrame(-1, k25), -1);
    EXPECT_EQ(vy::TicksToFrame(0, k25), 0);
    for (const Rational& rate : {Rational{0, 1}, Rational{25, 0}, Rational{-25, 1}}) {
        EXPECT_EQ(vy::TicksToFrame(123'456'789'000, rate), 0);
        EXPECT_EQ(vy::TicksToFrame(-123'456'789'000, rate), 0);
    }
    EXPECT_EQ(vy::FrameToTicks(10, Rational{0, 1}), 0);
    EXPECT_EQ(vy::FrameToTicks(10, Rational{25, 0}), 0);
}

TEST(TimeBase, SnapToFrameReturnsTheStartOfTheContainingFrame) {
    const int64_t frame = vy::FrameToTicks(1, k25);
    EXPECT_EQ(vy::SnapToFrame(frame * 3 + 5, k25), frame * 3);
    EXPECT_EQ(vy::SnapToFrame(-1, k25), -frame);
    EXPECT_EQ(vy::SnapToFrame(12345, Rational{0, 1}), 0);
}

TEST(TimeBase, SnapToNearestFrameSendsAnExactHalfToTheLaterFrame) {
    const int64_t frame = vy::FrameToTicks(1, k25);
    EXPECT_EQ(vy::SnapToNearestFrame(frame / 2, k25), frame);
    EXPECT_EQ(vy::SnapToNearestFrame(frame / 2 - 1, k25), 0);
    EXPECT_EQ(vy::SnapToNearestFrame(-frame / 2, k25), 0);
    EXPECT_EQ(vy::SnapToNearestFrame(-frame / 2 - 1, k25), -frame);
    for (const Rational& rate : {Rational{0, 1}, Rational{25, 0}, Rational{-25, 1}, Rational{25, -1}}) {
        EXPECT_EQ(vy::SnapToNearestFrame(777, rate), 777);
    }
}

TEST(TimeBase, TicksToSamplesRoundsHalfASampleAwayFromZero) {
    const int64_t sample = kTicksPerSecond / 48000;
    EXPECT_EQ(vy::TicksToSamples(kTicksPerSecond, 48000), 48000);
    EXPECT_EQ(vy::TicksToSamples(sample / 2, 48000), 1);
    EXPECT_EQ(vy::TicksToSamples(-sample / 2, 48000), -1);
    EXPECT_EQ(vy::TicksToSamples(sample / 2 - 1, 48000), 0);
    EXPECT_EQ(vy::TicksToSamples(kTicksPerSecond, 0), 0);
    EXPECT_EQ(vy::TicksToSamples(kTicksPerSecond, -48000), 0);
}

TEST(TimeBase, TicksToStreamTimeCountsTimeBaseUnits) {
    EXPECT_EQ(vy::TicksToStreamTime(kTicksPerSecond, Rational{1, 90000}), 90000);
    EXPECT_EQ(vy::TicksToStreamTime(kTicksPerSecond / 2, Rational{1001, 30000}), 15);
    EXPECT_EQ(vy::TicksToStreamTime(kTicksPerSecond, Rational{0, 90000}), 0);
    EXPECT_EQ(vy::TicksToStreamTime(kTicksPerSecond, Rational{1, 0}), 0);
}

TEST(TimeBase, DropFrameAppliesOnlyToTheTwoNtscRates) {
    EXPECT_TRUE(vy::RateUsesDropFrame({30000, 1001}));
    EXPECT_TRUE(vy::RateUsesDropFrame({60000, 1001}));
    EXPECT_TRUE(vy::RateUsesDropFrame({60000, 2002}));
    EXPECT_TRUE(vy::RateUsesDropFrame({-30000, -1001}));
    EXPECT_FALSE(vy::RateUsesDropFrame({24000, 1001}));
    EXPECT_FALSE(vy::RateUsesDropFrame({30, 1}));
    EXPECT_FALSE(vy::RateUsesDropFrame({30000, 0}));
    EXPECT_FALSE(vy::RateUsesDropFrame({0, 1001}));
    EXPECT_FALSE(vy::RateUsesDropFrame({kMin, 1001}));
}

struct LabelCase {
    int64_t frame;
    const wchar_t* label;
};
constexpr LabelCase kDropFrameLabels[] = {
    {2, L"00:00:00;02"},    {1799, L"00:00:59;29"},  {1800, L"00:01:00;02"},  {3597, L"00:01:59;29"},
    {3598, L"00:02:00;02"}, {17981, L"00:09:59;29"}, {17982, L"00:10:00;00"},
};

TEST(TimeBase, DropFrameLabelsSkipTwoLabelsEveryMinuteButTheTenth) {
    for (const auto& c : kDropFrameLabels) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(vy::FormatTicks(vy::FrameToTicks(c.frame, k2997), k2997), c.label);
    }
}

TEST(TimeBase, DropFrameLabelsParseBackToTheirFrames) {
    for (const auto& c : kDropFrameLabels) {
        SCOPED_TRACE(c.frame);
        int64_t ticks = 0;
        ASSERT_TRUE(vy::ParseTimeCode(c.label, k2997, &ticks));
        EXPECT_EQ(ticks, vy::FrameToTicks(c.frame, k2997));
    }
    int64_t ticks = 0;
    ASSERT_TRUE(vy::ParseTimeCode(L"00:01:00:02", k2997, &ticks));
    EXPECT_EQ(ticks, vy::FrameToTicks(1802, k2997));
    ASSERT_TRUE(vy::ParseTimeCode(L"00:01:00;02", k2997, &ticks));
    EXPECT_EQ(ticks, vy::FrameToTicks(1800, k2997));
    // A skipped label maps to the frame before it.
    ASSERT_TRUE(vy::ParseTimeCode(L"00:01:00;00", k2997, &ticks));
    EXPECT_EQ(ticks, vy::FrameToTicks(1798, k2997));
}

TEST(TimeBase, TimeCodeBreaksDownPlainRates) {
    const int64_t t = vy::FrameToTicks(25 * 3723 + 7, k25);
    const vy::TimeCode tc = vy::TicksToTimeCode(t, k25);
    EXPECT_EQ(tc, (vy::TimeCode{1, 2, 3, 7, false, false}));
    EXPECT_EQ(vy::FormatTimeCode(tc), L"01:02:03:07");
    EXPECT_EQ(vy::TicksToTimeCode(t, Rational{0, 1}), vy::TimeCode{});
}

TEST(TimeBase, TimeHalfAFrameBeforeZeroFormatsWithAMinusSign) {
    EXPECT_EQ(vy::FormatTicks(-vy::FrameToTicks(1, k25) / 2, k25), L"-00:00:00:00");
    EXPECT_EQ(vy::FormatTicks(-vy::FrameToTicks(1, k25), k25), L"-00:00:00:01");
}

TEST(TimeBase, TimeCodeFormsPrintAllHourDigitsAndCompactLeavesOutZeros) {
    EXPECT_EQ(vy::FormatTimeCode({100, 0, 0, 0, false, false}), L"100:00:00:00");
    EXPECT_EQ(vy::FormatTimeCode({1, 2, 3, 4, true, true}), L"-01:02:03;04");
    EXPECT_EQ(vy::FormatTimeCodeCompact({0, 0, 5, 3, false, false}), L"05:03");
    EXPECT_EQ(vy::FormatTimeCodeCompact({0, 2, 5, 3, false, false}), L"02:05:03");
    EXPECT_EQ(vy::FormatTimeCodeCompact({0, 0, 5, 3, true, true}), L"-05;03");
    EXPECT_EQ(vy::FormatTimeCodeCompact({3, 2, 5, 3, false, false}), L"03:02:05:03");
    EXPECT_EQ(vy::FormatTicks(100 * 3600 * kTicksPerSecond, k25), L"100:00:00:00");
}

TEST(TimeBase, DurationShortTruncatesToWholeSeconds) {
    EXPECT_EQ(vy::FormatDurationShort(kTicksPerSecond * 599 / 10), L"0:59");
    EXPECT_EQ(vy::FormatDurationShort(3600 * kTicksPerSecond), L"1:00:00");
    EXPECT_EQ(vy::FormatDurationShort(-61 * kTicksPerSecond), L"-1:01");
    EXPECT_EQ(vy::FormatDurationShort(0), L"0:00");
    EXPECT_EQ(vy::FormatDurationShort(kMin), L"-10086:10:01");
}

TEST(TimeBase, ParseTimeCodeAcceptsAndRefusesAt25Fps) {
    struct Case {
        const wchar_t* text;
        bool ok;
        int64_t frames;
    };
    const Case cases[] = {
        {L"1:00", true, 25},
        {L"1:25", false, 0},
        {L"150", true, 150},
        {L"1:2:3:4:5", false, 0},
        {L"1::00", false, 0},
        {L"  -1:00  ", true, -25},
        {L":1", false, 0},
        {L"1:", false, 0},
        {L"-", false, 0},
        {L"", false, 0},
        {L"   ", false, 0},
        {L"1.00;05", true, 1505},
        {L"1:60:00", false, 0},
        {L"60:00", false, 0},
        {L"2000000", false, 0},
        {L"1000000", true, 1000000},
        {L"1a", false, 0},
        {L"1000:00:00:00", true, 1000LL * 3600 * 25},
        {L"01:00:00:00", true, 3600 * 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text=" << testing::PrintToString(std::wstring(c.text)));
        int64_t ticks = -42;
        EXPECT_EQ(vy::ParseTimeCode(c.text, k25, &ticks), c.ok);
        EXPECT_EQ(ticks, c.ok ? vy::FrameToTicks(c.frames, k25) : -42);
    }
}

TEST(TimeBase, ParseTimeCodeRefusesNoRateANullResultAndOverflow) {
    int64_t ticks = 7;
    EXPECT_FALSE(vy::ParseTimeCode(L"1:00", Rational{0, 1}, &ticks));
    EXPECT_FALSE(vy::ParseTimeCode(L"1:00", Rational{25, 0}, &ticks));
    EXPECT_FALSE(vy::ParseTimeCode(L"1:00", Rational{-25, 1}, &ticks));
    EXPECT_FALSE(vy::ParseTimeCode(L"1:00", k25, nullptr));
    // An hour count that passes the 64-bit tick range at a very high rate saturates and is refused.
    EXPECT_FALSE(vy::ParseTimeCode(L"1000000:00:00:00", Rational{1000, 1}, &ticks));
    EXPECT_EQ(ticks, 7);
}

TEST(TimeBase, TimeCodeRoundTripsThroughText) {
    for (const Rational& rate : {k25, k2997, Rational{24000, 1001}, Rational{60000, 1001}, Rational{50, 1}}) {
        for (int64_t frame : {0LL, 1LL, 59LL, 1799LL, 1800LL, 17982LL, 107892LL, 1234567LL, -1800LL}) {
            SCOPED_TRACE(testing::Message() << rate.num << "/" << rate.den << " frame " << frame);
            const int64_t start = vy::FrameToTicks(frame, rate);
            int64_t parsed = 0;
            ASSERT_TRUE(vy::ParseTimeCode(vy::FormatTicks(start, rate), rate, &parsed));
            EXPECT_EQ(parsed, start);
        }
    }
}

TEST(TimeBase, TypedEntriesFollowTheEntryRules) {
    const int64_t now = 10 * kTicksPerSecond;
    const int64_t frame = vy::FrameToTicks(1, k25);
    struct Case {
        const wchar_t* text;
        bool ok;
        int64_t result;
    };
    const Case cases[] = {
        {L"+10", true, now + 10 * frame},
        {L"-10", true, now - 10 * frame},
        {L"+1:00", false, 0},
        {L"-1:00", true, -kTicksPerSecond},
        {L"5.", true, 5 * kTicksPerSecond},
        {L"2..", true, 120 * kTicksPerSecond},
        {L"1...", true, 3600 * kTicksPerSecond},
        {L"....", false, 0},
        {L"5....", false, 0},
        {L"1:5.", false, 0},
        {L".12", true, 12 * frame},
        {L".", false, 0},
        {L".1a", false, 0},
        {L"..", false, 0},
        {L"1000", true, 10 * kTicksPerSecond},
        {L"1:00", true, kTicksPerSecond},
        {L"90", true, 90 * frame},
        {L"+", false, 0},
        {L"-", false, 0},
        {L"  +2  ", true, now + 2 * frame},
        {L"12x", false, 0},
        {L"-abc", false, 0},
        {L"99999999999999999999", false, 0},
        {L"+99999999999999999999", false, 0},
        {L"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry=" << testing::PrintToString(std::wstring(c.text)));
        int64_t out = -42;
        EXPECT_EQ(vy::ParseTimeCodeEntry(c.text, k25, now, &out), c.ok);
        EXPECT_EQ(out, c.ok ? c.result : -42);
    }
}

TEST(TimeBase, TypedEntriesRefuseOverflowAndUnusableRates) {
    int64_t out = 3;
    EXPECT_FALSE(vy::ParseTimeCodeEntry(L"+1", k25, kMax, &out));
    EXPECT_FALSE(vy::ParseTimeCodeEntry(L"-1", k25, kMin, &out));
    EXPECT_FALSE(vy::ParseTimeCodeEntry(L"+1000000000000", k25, 0, &out));
    EXPECT_FALSE(vy::ParseTimeCodeEntry(L"3000000000000000000...", k25, 0, &out));
    EXPECT_FALSE(vy::ParseTimeCodeEntry(L"1000", Rational{0, 1}, 0, &out));
    EXPECT_FALSE(vy::ParseTimeCodeEntry(L"1000", k25, 0, nullptr));
    EXPECT_EQ(out, 3);
}

TEST(TimeBase, PackedEntriesOnDropFrameRatesSubtractSkippedLabels) {
    int64_t out = 0;
    ASSERT_TRUE(vy::ParseTimeCodeEntry(L"10002", k2997, 0, &out));
    EXPECT_EQ(out, vy::FrameToTicks(1800, k2997));
    // Out-of-range fields are a plain count.
    ASSERT_TRUE(vy::ParseTimeCodeEntry(L"190", k2997, 0, &out));
    EXPECT_EQ(out, vy::FrameToTicks(90 + 30, k2997));
    ASSERT_TRUE(vy::ParseTimeCodeEntry(L"00:01:00;02", k2997, 0, &out));
    EXPECT_EQ(out, vy::FrameToTicks(1800, k2997));
}

}  // namespace
