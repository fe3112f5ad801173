#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "editor/project/Clip.h"
#include "framework/audio/SpeechDenoise.h"

namespace kvr::engine {

// Where a block sits: its first frame counted from the clip's start on the planned timeline, the
// timeline frames one block frame advances, and the rate of both.
struct AudioBlockTime {
    std::int64_t blockStart = 0;
    std::int64_t step = 1;
    std::int32_t sampleRate = 0;
};

// Runs a clip's audio effects (Gain, High Pass, Low Pass, Compressor, Denoise) over its blocks in place,
// keeping each effect's filter memory, envelope and denoiser from block to block. One per playing clip;
// one thread at a time.
class AudioEffectProcessor {
public:
    struct EffectState {
        std::int32_t type = -1;
        std::int32_t sampleRate = 0;
        std::int32_t channels = 0;
        std::array<float, 8> filterState1{};
        std::array<float, 8> filterState2{};
        float envelope = 0.0f;
        std::unique_ptr<vy::dsp::SpeechDenoise> denoiser;
        std::shared_ptr<const vy::dsp::DenoiseProfile> noiseProfile;
        std::uint64_t framesDenoised = 0;
        std::vector<float> denoiseOutput;
    };

    AudioEffectProcessor();
    AudioEffectProcessor(AudioEffectProcessor&&) noexcept = default;
    AudioEffectProcessor& operator=(AudioEffectProcessor&&) noexcept = default;
    AudioEffectProcessor(const AudioEffectProcessor&) = delete;
    AudioEffectProcessor& operator=(const AudioEffectProcessor&) = delete;

    void Process(const kvr::project::Clip& clip, const AudioBlockTime& time, float* samples,
                 std::uint64_t frames, int channels);
    // Every effect starts over: filters, envelopes and denoisers.
    void Reset();
    std::size_t StateCount() const { return states_.size(); }

private:
    std::unordered_map<std::uint64_t, std::unique_ptr<EffectState>> states_;
};

// Frames of look-ahead the clip's audio effects need: 512 per enabled, active Denoise.
std::uint32_t AudioEffectLatencyFrames(const kvr::project::Clip& clip, int sampleRate, int channels);

}  // namespace kvr::engine
