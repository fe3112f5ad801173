#pragma once

#include "editor/project/Clip.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {

// The first frame boundary at or after the time; the time itself for an unusable rate or a frame shorter
// than one tick.
std::int64_t FrameCeiling(std::int64_t ticks, const vy::Rational& rate);
// A caption cue's span as a title clip's: both ends moved up to frame boundaries, an end not after the
// start pushed one frame past it. The empty span {0, 0} for an unusable rate, a span that does not run
// forward, or one that leaves 64 bits.
Clip::TimelineSpan TitleSpanForCue(Clip::TimelineSpan span, const vy::Rational& rate);

}  // namespace kvr::project
