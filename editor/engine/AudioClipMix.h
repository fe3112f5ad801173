#pragma once

#include <cstdint>
#include <utility>

#include "editor/project/Clip.h"
#include "editor/project/MediaItem.h"
#include "framework/core/Curve.h"

namespace kvr::engine {

struct ActiveAudioTransitions;

// Keys a live patch curve may hold: the render side reserves this much once, so copying never allocates.
inline constexpr std::uint32_t kLiveMixMaxKeys = 4000;

// The render side's copy of one live patch. Owned by the engine's render thread, one per engine.
struct OverlayScratch {
    OverlayScratch();

    std::uint64_t clipId = 0;
    std::int64_t fadeIn = 0;
    std::int64_t fadeOut = 0;
    // Point at the stores below after a successful copy.
    const vy::Curve* gain = nullptr;
    const vy::Curve* pan = nullptr;
    vy::Curve gainStore;
    vy::Curve panStore;
};

// One block of one clip to add into the mix bus.
struct AudioClipMixJob {
    const kvr::project::Clip* clip = nullptr;
    // The block's processed clip audio and the bus at the block's first frame, both interleaved.
    const float* source = nullptr;
    float* destination = nullptr;
    std::uint64_t frameCount = 0;
    std::int32_t channels = 0;
    // Timeline frames of the planned sequence.
    std::int64_t blockStartFrame = 0;
    std::int64_t frameStep = 1;
    std::int32_t sampleRate = 0;
    std::int64_t clipStartFrame = 0;
    const ActiveAudioTransitions* activeTransitions = nullptr;
    const OverlayScratch* livePatch = nullptr;
    std::uint64_t containerClipId = 0;
    const vy::Curve* containerGain = nullptr;
    std::int64_t containerStart = 0;
};

// Equal-power pan law: pan −100 (left) … 100 (right) to (left, right) factors.
std::pair<float, float> AudioPanGainsFor(double pan);

// Rewrites freshly decoded frames as the media item's channel choice asks.
void ApplyAudioChannelInterpretation(kvr::project::MediaAudioChannels mode, float* samples,
                                     std::uint64_t frames, int channels);

// Adds the block into the bus with gain, fades, crossfades, channel levels and pan. Touches only its
// arguments; allocates nothing.
void MixAudioClipBlock(const AudioClipMixJob& job);

}  // namespace kvr::engine
