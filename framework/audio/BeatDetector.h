#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/audio/Spectrum.h"

namespace vy::audio {

struct BeatDetectParams {
    double minBpm = 70;      // at least 20
    double maxBpm = 180;     // above minBpm, at most 400
    double threshold = 0.5;  // 0 to 1: how far above the average onset a peak must be to pull a beat onto it
    double subdivision = 1;  // above 0: marks per detected beat
};

struct BeatDetectResult {
    double bpm = 0;             // 0 when no tempo was found
    std::vector<double> beats;  // seconds, strictly increasing
    double confidence = 0;      // 0 to 1
};

// Tempo and beats from the spectral flux of 1024-sample windows at a hop of 512.
class BeatDetector {
public:
    class OnsetAccumulator {
    public:
        // A rate of 0 leaves it not valid; it then ignores input.
        explicit OnsetAccumulator(std::uint32_t sampleRate);

        void Push(std::span<const float> samples);
        // One value per 512-sample hop, with the surrounding second's mean taken off.
        std::vector<float> Envelope() const;
        BeatDetectResult Finish(const BeatDetectParams& params) const;

        bool Valid() const { return valid_; }
        std::uint64_t Samples() const { return samples_; }

    private:
        void AddWindow(std::span<const float> window);

        SpectrumAccumulator spectrum_;
        std::vector<float> pending_;
        std::vector<float> previous_;
        std::vector<float> current_;
        std::vector<float> envelope_;
        std::uint32_t sampleRate_ = 0;
        std::uint64_t samples_ = 0;
        bool valid_ = false;
    };

    static std::vector<float> OnsetEnvelope(std::span<const float> samples, std::uint32_t sampleRate);
    static BeatDetectResult Analyze(std::span<const float> samples, std::uint32_t sampleRate,
                                    const BeatDetectParams& params);
};

}  // namespace vy::audio
