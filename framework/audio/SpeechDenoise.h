#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/audio/DenoiseProfile.h"

namespace vy::dsp {

struct DenoiseSettings {
    // 1 selects the full-band model, any other value the light one.
    std::int32_t model = 1;
    // 0 leaves the signal unchanged, 1 applies the full suppression.
    float strength = 1.0f;
    // Tuned for voice, else for music.
    bool voice = true;
};

// A streaming spectral noise suppressor for interleaved float audio of 1 to 64 channels: 512-point
// frames at hop 256 under square-root Hann windows, a tracked noise floor per bin and one Wiener-like
// gain curve for every channel. The output is the input 512 frames later. Buffers are sized by
// Prepare; Process never allocates. One thread at a time.
class SpeechDenoise {
public:
    static constexpr int kFrame = 512;
    static constexpr int kHop = 256;
    static constexpr int kBins = 257;
    static constexpr int kLatency = 512;

    // False for a rate outside 8000..192000, channels outside 1..64 or a non-finite strength.
    bool Prepare(int sampleRate, int channels, DenoiseSettings settings);
    // Takes effect at the next spectral frame; ignored for a non-finite strength.
    void SetSettings(DenoiseSettings settings);
    // Frames written: all of them, or 0 for a null pointer, no frames or an unprepared denoiser.
    std::uint64_t Process(const float* input, float* output, std::uint64_t frames);
    // The current noise floor at this denoiser's rate; all zeros when unprepared.
    DenoiseProfile NoiseProfile() const;
    // Seeds the noise floor from a profile of any rate; false, changing nothing, when unprepared or for
    // a rate outside 8000..384000 or a value that is negative, not finite or above 1,000,000.
    bool SetNoiseProfile(const DenoiseProfile& profile);
    // Streams from silence again with the same settings.
    void Reset();
    std::uint64_t PreparedStorageBytes() const;

    const DenoiseSettings& Settings() const { return settings_; }
    int Latency() const { return latency_; }

    // Denoises a whole buffer in place with a fresh denoiser, aligned with its input.
    static void ProcessBuffer(std::span<float> samples, int channels, int sampleRate,
                              DenoiseSettings settings);

private:
    void RunFrame();

    DenoiseSettings settings_;
    int sampleRate_ = 0;
    int channels_ = 0;
    int latency_ = kLatency;
    int fill_ = 0;
    int pending_ = kHop;
    int readPosition_ = 0;
    int ringLength_ = kFrame;
    std::vector<float> analysis_;
    std::vector<float> accumulator_;
    std::vector<float> ring_;
    std::vector<float> window_;
    std::vector<float> spectra_;
    std::vector<float> gains_;
    std::vector<float> magnitudes_;
    std::vector<float> noise_;
    std::vector<float> presence_;
};

// The 512-point complex radix-2 transform on separate real and imaginary arrays, in place; the inverse
// scales by 1 ÷ 512.
void FftRadix2(float* real, float* imaginary, bool inverse);

}  // namespace vy::dsp
