#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "editor/project/Clip.h"

namespace kvr::engine {

// The crossfades that shape one clip during one block, in plan order. The pointers refer into the
// plan's transition list, which outlives the value.
struct ActiveAudioTransitions {
    std::array<const kvr::project::Transition*, 2> transitions{};
    std::uint64_t count = 0;
};

// The range a decoder reads for a clip so that its sound continues under its whole crossfades, as far
// as the clip's handles reach. Only the timeline range and its mapping to source time are taken over.
kvr::project::Clip BuildAudioTransitionDecodeClip(const kvr::project::Clip& clip, std::int64_t mediaDuration,
                                                  std::span<const kvr::project::Transition> transitions);

// The first two crossfades of the clip that overlap [fromTick, toTick).
ActiveAudioTransitions FindActiveAudioTransitions(std::span<const kvr::project::Transition> transitions,
                                                  std::uint64_t clipId, std::int64_t fromTick,
                                                  std::int64_t toTick);

// The clip's crossfade gain at a tick: 1 when nothing is active.
float EvaluateAudioTransitionGain(const ActiveAudioTransitions& active, std::uint64_t clipId,
                                  std::int64_t tick);

}  // namespace kvr::engine
