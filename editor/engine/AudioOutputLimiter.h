#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace kvr::engine {

// The last step before the ring: a hard clip to −1 … 1 that reports where it clipped. Three full-scale
// samples in a row, or one non-finite sample (output as 0), flag the channel for the meter.
struct AudioOutputLimiter {
    static constexpr int kFlaggedChannels = 8;

    // Per channel 0..7: consecutive samples at or beyond full scale, saturating at 3.
    std::array<std::int32_t, kFlaggedChannels> runLength{};
    // Bit c: channel c clipped. The meter exchanges it with 0.
    std::atomic<std::uint32_t> clippedChannels{0};

    float Step(float sample, int channel) {
        if (!std::isfinite(sample)) {
            Flag(channel);
            return 0.0f;
        }
        if (channel < kFlaggedChannels) {
            if (sample >= 1.0f || sample <= -1.0f) {
                if (runLength[channel]++ >= 2) Flag(channel);
            } else {
                runLength[channel] = 0;
            }
        }
        return sample > 1.0f ? 1.0f : (sample < -1.0f ? -1.0f : sample);
    }

    // Only non-finite samples are replaced (by 0) and flagged; the rest pass unclamped.
    float Clean(float sample, int channel) {
        if (std::isfinite(sample)) return sample;
        Flag(channel);
        return 0.0f;
    }

    // Interleaved, in place.
    void ProcessBlock(float* samples, std::uint64_t frames, int channels);
    void ResetRuns() { runLength.fill(0); }

private:
    void Flag(int channel) {
        if (channel >= kFlaggedChannels) return;
        runLength[channel] = 3;
        clippedChannels.fetch_or(1u << channel, std::memory_order_relaxed);
    }
};

}  // namespace kvr::engine
