#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/project/Clip.h"
#include "editor/project/MediaItem.h"
#include "framework/core/Curve.h"

namespace kvr::project {
class Project;
class Sequence;
}  // namespace kvr::project

namespace kvr::engine {

// One audible source range: a private copy of the media and of the clip, whose times are in the planned
// sequence and into which every nesting container's window, speed, gain, levels and fades are folded.
struct AudioClipPlan {
    kvr::project::MediaItem media;
    kvr::project::Clip clip;
    // The outermost container clip of the planned sequence this entry came through; 0 for none.
    std::uint64_t containerClipId = 0;
    // That container's gain curve, so that a live change of it reaches every entry it holds.
    vy::Curve containerGain{0, {}};
    std::int64_t containerStart = 0;
};

// What a sequence plays, flattened: it refers to nothing in the project and may move to any thread.
struct AudioSequencePlan {
    std::int32_t sampleRate = 0;
    std::int32_t channelCount = 0;
    std::int64_t duration = 0;
    std::vector<AudioClipPlan> clips;
    // The audio crossfades of the audible audio tracks, retimed into the planned sequence.
    std::vector<kvr::project::Transition> transitions;
};

// Nested sequences spliced in and entries planned, together, per plan or signature: beyond this, the
// rest is skipped (nesting repeats a sequence many times over and could otherwise ask for billions).
inline constexpr std::size_t kAudioPlanBudget = 100'000;

// Never fails: missing or offline media, media without sound, cycles, nesting below the eighth level
// and empty windows are left out. With bypassOptimizedMedia the media copies point at the original files.
AudioSequencePlan BuildAudioPlan(const kvr::project::Project& project, const kvr::project::Sequence& sequence,
                                 bool bypassOptimizedMedia);
// At most one entry: the whole media item.
AudioSequencePlan BuildSourceAudioPlan(const kvr::project::MediaItem& media);
// Changes when the track list or a track's enabled, muted or soloed flag changes.
std::uint64_t AudioMixSignature(const kvr::project::Sequence& sequence);
// Changes when anything the audio effect chain of an audible clip depends on changes.
std::uint64_t AudioDspSignature(const kvr::project::Project& project, const kvr::project::Sequence& sequence);

}  // namespace kvr::engine
