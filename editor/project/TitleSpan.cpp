#include "editor/project/TitleSpan.h"

#include <limits>

namespace kvr::project {
namespace {

bool UsableRate(const vy::Rational& rate) {
    return rate.num > 0 && rate.den > 0 && vy::FrameToTicks(1, rate) >= 1;
}

}  // namespace

std::int64_t FrameCeiling(std::int64_t ticks, const vy::Rational& rate) {
    if (!UsableRate(rate)) return ticks;
    const std::int64_t frame = vy::TicksToFrame(ticks, rate);
    const std::int64_t floor = vy::FrameToTicks(frame, rate);
    return floor >= ticks ? floor : vy::FrameToTicks(frame + 1, rate);
}

Clip::TimelineSpan TitleSpanForCue(Clip::TimelineSpan span, const vy::Rational& rate) {
    if (!UsableRate(rate) || span.end <= span.start) return {};
    // Near the 64-bit ends a frame boundary may not exist, and the conversions saturate.
    const std::int64_t frame = vy::FrameToTicks(1, rate);
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    if (span.end > kMax - 2 * frame || span.start < std::numeric_limits<std::int64_t>::min() + 2 * frame)
        return {};
    Clip::TimelineSpan snapped{FrameCeiling(span.start, rate), FrameCeiling(span.end, rate)};
    if (snapped.start < span.start || snapped.end < span.end) return {};
    if (snapped.end <= snapped.start)
        snapped.end = vy::FrameToTicks(vy::TicksToFrame(snapped.start, rate) + 1, rate);
    return snapped;
}

}  // namespace kvr::project
