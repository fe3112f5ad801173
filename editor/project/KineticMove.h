#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/Effect.h"
#include "framework/core/Easing.h"

namespace kvr::project {

// Ready-made camera-style animations stamped onto a picture clip as transform keys; persisted by key.
enum class KineticMove : std::int32_t {
    PunchIn = 0,
    SlowZoomIn = 1,
    SlowZoomOut = 2,
    Drift = 3,
    SlideIn = 4,
    SlideOut = 5,
    Pop = 6,
    Float = 7,
};

struct KineticAnimationParams {
    double amount = 12;           // percent of scale, or of the frame size for position moves
    double directionDegrees = 0;  // 0 travels toward positive X, 90 toward negative Y
    vy::KineticEase easing = vy::KineticEase::Smooth;
    double coveragePercent = 100;  // the part of the clip a head or tail move occupies
    std::string soundId;           // empty for none
};

const wchar_t* KineticMoveName(KineticMove move);
const wchar_t* KineticMoveDescription(KineticMove move);
const char* KineticMoveKey(KineticMove move);
const std::vector<KineticMove>& KineticMoveCatalog();
// Exact, case-sensitive; *out is untouched without a match.
bool KineticMoveFromKey(std::string_view key, KineticMove* out);
KineticAnimationParams DefaultKineticParams(KineticMove move);
// Whether the move's sound belongs at the clip's end rather than its start.
bool KineticMoveAccent(KineticMove move);
// The parameter list of a new transform effect with the move's animation keyed in, for a clip of
// `duration` ticks in a frame of width x height pixels.
std::vector<EffectParam> BuildKineticTransform(KineticMove move, const KineticAnimationParams& params,
                                               std::int64_t duration, double width, double height);

namespace detail {
// Keys at fractions k/n of `span` ticks from `start` (n = 1 for Linear, else 6), each at the nearest tick
// (halves away from zero, kept inside the span) and valued from the eased fraction; linear interpolation.
void KeyEased(vy::Curve& curve, std::int64_t start, std::int64_t span, vy::KineticEase ease,
              const std::function<double(double)>& valueAt);
}  // namespace detail

}  // namespace kvr::project
