#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "editor/project/Effect.h"
#include "framework/core/Easing.h"

namespace kvr::project {

// Animated framing stamped onto a picture clip as an Aperture effect with "Amount" keyed; persisted by key.
enum class ApertureMove : std::int32_t {
    CinemaBarsIn = 0,
    CinemaBarsOut = 1,
    AcademyFrameIn = 2,
    AcademyFrameOut = 3,
    SlitOpenWide = 4,
    SlitOpenTall = 5,
    SlitCloseWide = 6,
    SlitCloseTall = 7,
};

struct ApertureMoveParams {
    std::int64_t duration = 0;  // ticks; 0 or less means the move's default
    double aspect = 2.39;       // of bars and pillarbox moves
    double softness = 0;        // percent
    double center = 50;         // percent: a slit's centre line
    vy::KineticEase easing = vy::KineticEase::EaseOut;
    bool cutBars = false;  // false: matte bars; true: the picture is cut
};

const wchar_t* ApertureMoveName(ApertureMove move);
const wchar_t* ApertureMoveDescription(ApertureMove move);
const char* ApertureMoveKey(ApertureMove move);
const std::vector<ApertureMove>& ApertureMoveCatalog();
// Exact, case-sensitive; *out is untouched without a match.
bool ApertureMoveFromKey(std::string_view key, ApertureMove* out);
// The Aperture effect's "Shape" index.
int ApertureMoveShape(ApertureMove move);
// 0: at the clip's head; 1: at its tail.
int ApertureMoveEdgeOf(ApertureMove move);
double ApertureMoveStartAmount(ApertureMove move);
double ApertureMoveEndAmount(ApertureMove move);
ApertureMoveParams DefaultApertureMoveParams(ApertureMove move);
// A new Aperture effect under `id` with the move's framing keyed over a clip of `duration` ticks.
Effect StampApertureMove(ApertureMove move, const ApertureMoveParams& params, std::int64_t duration,
                         std::uint64_t id);

}  // namespace kvr::project
