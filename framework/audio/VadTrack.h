#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vy::audio {

inline constexpr std::uint32_t kVadSampleRate = 16000;
inline constexpr std::uint32_t kVadHopSamples = 512;

// Speech probability per 32 ms hop of 16 kHz mono audio.
struct VadTrack {
    std::uint32_t sampleRate = kVadSampleRate;
    std::uint64_t samples = 0;  // 16 kHz samples analysed
    bool complete = false;
    std::vector<std::uint8_t> activity;  // smoothed speech probability x 255, one per hop

    bool operator==(const VadTrack&) const = default;
};

// A small built-in detector (energy, zero crossings and two resonators in the voice bands, a logistic
// curve and smoothing) fed a block at a time; one builder per stream.
class VadBuilder {
public:
    void AppendMono16k(const float* samples, std::uint64_t count);
    // Mixed down and resampled to 16 kHz; a change of rate discards the queued input of the old rate.
    void AppendInterleaved(const float* samples, std::uint64_t frames, std::uint32_t channels,
                           std::uint32_t sampleRate);
    // Analyses the partial hop, zero-extended, then clears everything but the count of samples received.
    VadTrack Finish(bool complete);

private:
    void AnalyzeHops();

    std::vector<float> pending_;
    std::vector<std::uint8_t> activity_;
    std::uint64_t samples_ = 0;
    std::vector<float> resampleQueue_;
    std::uint32_t inputRate_ = 0;
    double position_ = 0;
    float smoothed_ = 0;
    std::vector<float> resampled_;
};

// Whole 16 kHz mono input at once; with cancel set before a block, an empty, incomplete track.
VadTrack BuildVadTrack(std::span<const float> samples, const std::atomic<bool>* cancel = nullptr);

bool VadEngineAvailable();
std::string VadUnavailableReason();

}  // namespace vy::audio
