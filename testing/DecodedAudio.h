#pragma once

#include <filesystem>
#include <vector>

#include "editor/media/AudioDecoder.h"

namespace kvr::testing {

// A whole audio file decoded by our FFmpeg decoder to interleaved float at the rate and channel count
// asked; empty when it does not open. For tests and benchmarks that link the media library.
inline std::vector<float> DecodeAudioFile(const std::filesystem::path& path, int sampleRate, int channels) {
    kvr::media::AudioDecoder decoder;
    if (!decoder.Open(path, -1, sampleRate, channels, nullptr, nullptr)) return {};
    std::vector<float> samples;
    std::vector<float> block(static_cast<std::size_t>(4096 * channels));
    while (const std::size_t frames = decoder.ReadFrames(block.data(), 4096)) {
        samples.insert(samples.end(), block.begin(),
                       block.begin() + static_cast<std::ptrdiff_t>(frames * channels));
    }
    return samples;
}

}  // namespace kvr::testing
