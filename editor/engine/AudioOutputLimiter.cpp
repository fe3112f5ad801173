#include "editor/engine/AudioOutputLimiter.h"

#include <cstddef>

namespace kvr::engine {

void AudioOutputLimiter::ProcessBlock(float* samples, std::uint64_t frames, int channels) {
    if (samples == nullptr || channels < 1) return;
    const std::size_t width = static_cast<std::size_t>(channels);
    for (std::uint64_t i = 0; i < frames; ++i) {
        float* frame = samples + static_cast<std::size_t>(i) * width;
        for (int c = 0; c < channels; ++c) frame[c] = Step(frame[c], c);
    }
}

}  // namespace kvr::engine
