#pragma once

// Picture timing rules of the video decoder, free of FFmpeg so that they can be tested as functions.

#include <cstdint>

#include "framework/core/TimeBase.h"

namespace kvr::media::detail {

// Ticks per frame of a rate: round(den x ticks per second / num); 0 without a usable rate.
std::int64_t FramePeriodTicks(const vy::Rational& rate);

// A picture's duration in ticks. Matroska stamps some streams with one time-base unit per picture; when
// that unit is under half a frame, the nominal frame duration stands in. A picture without a duration
// gets the nominal one.
std::int64_t PictureDurationTicks(std::int64_t pictureDuration, const vy::Rational& timeBase, bool matroska,
                                  std::int64_t nominalTicks);

}  // namespace kvr::media::detail
