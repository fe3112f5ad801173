#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "editor/project/Project.h"

// Whether a transition fits at a cut, asked before any edit: by the transition edits inside their
// closures and by the callers that preview, clamp and explain.
namespace kvr::project::commands {

// A handle or maximum duration without a limit.
inline constexpr std::int64_t kUnboundedTicks = std::numeric_limits<std::int64_t>::min();

enum class TransitionFitLimit : std::int32_t {
    None = 0,
    InvalidDuration = 1,
    LockedTrack = 2,
    WrongTrackDomain = 3,
    NoEditPoint = 4,
    OccupiedEditPoint = 5,
    OutgoingClipTooShort = 6,
    IncomingClipTooShort = 7,
    OutgoingHandleExhausted = 8,
    IncomingHandleExhausted = 9,
};

struct TransitionFit {
    bool fits = false;
    std::int64_t handleMaxDuration = 0;  // the longest the media handles allow
    // When it does not fit, what refused it; when it fits, what sets handleMaxDuration (None when nothing).
    TransitionFitLimit limit = TransitionFitLimit::None;
    std::int64_t clipMaxDuration = 0;  // the longest the clip lengths allow
    bool beyondHandles = false;        // fits the clips but outlasts the media

    bool operator==(const TransitionFit&) const = default;
};

// Where an automatic crossfade goes; a duration of 0 means none.
struct AutoCrossfadePlan {
    std::int64_t cut = 0;
    std::int64_t duration = 0;
    TransitionAlignment alignment = TransitionAlignment::StartAtCut;

    bool operator==(const AutoCrossfadePlan&) const = default;
};

// The interface's sentence for a limit; empty for None.
std::wstring_view TransitionFitMessage(TransitionFitLimit limit);
// The automation code; "transition_fit_rejected" for None and for values without a code of their own.
std::string_view TransitionFitCode(TransitionFitLimit limit);

// Media beyond the clip's In point (head) or Out point; unbounded for generated pictures and stills.
std::int64_t TransitionHandle(const Project& project, const Clip& clip, bool head);
// The audio tracks holding clips linked to the clips that meet at the cut, in sequence order, once each.
std::vector<std::uint64_t> LinkedAudioTracksAtCut(const Sequence& sequence, const Track& track,
                                                  std::int64_t cut);

// The fit at an exact cut of one track; the transition with ignoredTransitionId (0: none) does not occupy it.
TransitionFit EvaluateTransitionFit(const Project& project, const Sequence& sequence, const Track& track,
                                    std::int64_t cut, TransitionType type, std::int64_t duration,
                                    TransitionAlignment alignment, std::uint64_t ignoredTransitionId);
// The fit of adding at the frame holding the time, on the track (0: every targeted track), including the
// crossfades that linked audio then needs. A duration below one tick counts as one second.
TransitionFit EvaluateAddTransitionFit(const Project& project, const Sequence& sequence,
                                       std::uint64_t trackId, std::int64_t time, TransitionType type,
                                       std::int64_t duration, TransitionAlignment alignment);
// A crossfade where the clip placed at [start, start + duration) overlaps the edge of exactly one other clip.
AutoCrossfadePlan PlanAutoCrossfade(const Track& track, std::uint64_t movedClipId, std::int64_t start,
                                    std::int64_t duration);

}  // namespace kvr::project::commands
