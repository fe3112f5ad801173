#include "editor/project/TitleSpan.h"

#include <gtest/gtest.h>

#include <limits>

#include "editor/project/tests/ProjectTesting.h"

namespace kvr::project {
namespace {

using testing::Frames;
using testing::kRate25;
using testing::kRateNtsc;
using Span = Clip::TimelineSpan;

TEST(TitleSpanForCue, BothEndsMoveUpToFrameBoundaries) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* label;
        Span span;
        vy::Rational rate;
        Span expected;
    };
    const Case cases[] = {
        {"inside frames", {Frames(2) + 1, Frames(7) + 1}, kRate25, {Frames(3), Frames(8)}},
        {"on boundaries", {Frames(2), Frames(7)}, kRate25, {Frames(2), Frames(7)}},
        {"within one frame gets one frame", {Frames(2) + 1, Frames(2) + 9}, kRate25, {Frames(3), Frames(4)}},
        {"at a fractional rate",
         {1, Frames(1, kRateNtsc) + 1},
         kRateNtsc,
         {Frames(1, kRateNtsc), Frames(2, kRateNtsc)}},
        {"a rate with a zero part", {Frames(2), Frames(7)}, {0, 1}, {0, 0}},
        {"a span that does not run forward", {Frames(7), Frames(2)}, kRate25, {0, 0}},
        {"an empty span", {0, 0}, kRate25, {0, 0}},
        {"a span at the 64-bit end", {kMax - 10, kMax}, kRate25, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TitleSpanForCue(c.span, c.rate), c.expected);
    }
    EXPECT_EQ(FrameCeiling(Frames(3) - 1, kRate25), Frames(3));
    EXPECT_EQ(FrameCeiling(Frames(3), kRate25), Frames(3));
    EXPECT_EQ(FrameCeiling(-1, kRate25), 0);
    EXPECT_EQ(FrameCeiling(17, {0, 0}), 17);
}

}  // namespace
}  // namespace kvr::project
