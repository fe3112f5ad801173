#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "framework/audio/PeakPyramid.h"

namespace vy::audio {

// Splits mono audio into low (below 250 Hz), mid and high (above 4000 Hz) bands with pairs of Butterworth
// sections (fourth-order Linkwitz-Riley slopes). One instance serves one continuous stream.
class BandSplitter {
public:
    // Transposed direct form II; a non-finite result clears the state so it cannot latch.
    struct Biquad {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float z1 = 0, z2 = 0;

        float Process(float x);
        void Reset() { z1 = z2 = 0; }
    };

    static Biquad MakeLowPass(std::uint32_t sampleRate, float cutoffHz);
    static Biquad MakeHighPass(std::uint32_t sampleRate, float cutoffHz);

    explicit BandSplitter(std::uint32_t sampleRate);
    void Reset();
    // Null outputs are skipped.
    void Process(float x, float* low, float* mid, float* high);
    // out receives 3 x count floats: low, mid, high per input sample.
    void ProcessMono(const float* samples, std::uint64_t count, float* out);

    std::uint32_t SampleRate() const { return sampleRate_; }

private:
    std::uint32_t sampleRate_ = 0;
    Biquad filters_[8];
};

inline constexpr float kBandLowMidCrossoverHz = 250.0f;
inline constexpr float kBandMidHighCrossoverHz = 4000.0f;

// Mono input split into three bands and summarised as a three-channel pyramid; an empty pyramid (no
// levels) for a null buffer, no frames or a rate of 0.
PeakPyramid BuildBandPeakPyramid(const float* samples, std::uint64_t frames, std::uint32_t sampleRate,
                                 std::span<const std::uint32_t> strides);

// A valid pyramid of exactly three channels: low, mid, high.
bool IsBandPeakPyramid(const PeakPyramid& pyramid);
// ".vyb" band-peak files; the same rules as peak files.
bool WriteBandPeakFile(const std::filesystem::path& path, const PeakPyramid& pyramid);
std::optional<PeakPyramid> ReadBandPeakFile(const std::filesystem::path& path);

}  // namespace vy::audio
