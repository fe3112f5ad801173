#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vy::audio {

inline constexpr std::uint32_t kSampleSnapshotMaxChannels = 2;
inline constexpr std::uint32_t kSampleSnapshotMaxFrames = 512;

struct AudioSampleWindow {
    std::uint64_t sequence = 0;  // 1 for the first window; 0 means no data
    std::uint64_t channels = 0;  // 1 or 2
    std::uint64_t frames = 0;    // 1 to 512
    std::array<float, kSampleSnapshotMaxFrames * kSampleSnapshotMaxChannels> samples{};  // interleaved
};

// The newest window of a stream, handed from one producer to any number of readers without locks: a
// triple buffer whose slots are claimed by compare-and-swap. Neither side ever waits; a busy buffer
// drops the block or yields no window.
class AudioSampleSnapshot {
public:
    AudioSampleSnapshot() = default;
    AudioSampleSnapshot(const AudioSampleSnapshot&) = delete;
    AudioSampleSnapshot& operator=(const AudioSampleSnapshot&) = delete;

    // Keeps the first two channels and the newest 512 frames. False for unusable arguments or when no
    // slot was free.
    bool PublishInterleaved(const float* samples, std::uint64_t frames, int channels);
    // True when window received a whole copy of the newest published window.
    bool ReadLatest(AudioSampleWindow& window) const;
    void Clear();

private:
    enum : std::uint8_t { kFree = 0, kWriting = 1, kReading = 2 };
    struct Slot {
        mutable std::atomic<std::uint8_t> state{kFree};
        AudioSampleWindow window;
    };

    std::array<Slot, 3> slots_;
    std::atomic<std::int32_t> latest_{-1};
    std::atomic<std::uint64_t> nextSequence_{1};
};

// The figures of a stereo correlation meter.
struct StereoPhase {
    bool valid = false;
    float correlation = 0;  // -1 to 1
    float midRms = 0;       // of (L + R) / 2
    float sideRms = 0;      // of (L - R) / 2
};

// Mono input serves as both sides; frames with a non-finite side are skipped. Silence is not valid.
StereoPhase AnalyzeStereoPhase(const float* samples, std::uint64_t frames, int channels);
StereoPhase AnalyzeStereoPhase(const AudioSampleWindow& window);

}  // namespace vy::audio
