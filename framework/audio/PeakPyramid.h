#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace vy::audio {

// One channel of one bin.
struct PeakBin {
    float min = 0;
    float max = 0;
    float rms = 0;

    bool operator==(const PeakBin&) const = default;
};

struct PeakLevel {
    std::uint32_t framesPerBin = 0;
    std::vector<PeakBin> bins;  // bin-major, channel-minor

    bool operator==(const PeakLevel&) const = default;
};

// Per channel, the smallest sample, the largest sample and the RMS of fixed runs of frames, at a few bin
// widths (finest first).
struct PeakPyramid {
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    std::uint64_t frames = 0;
    std::vector<PeakLevel> levels;
    bool complete = false;  // false for a progress snapshot

    bool Empty() const { return channels == 0 || levels.empty() || levels.front().bins.empty(); }
    // Bins per channel of a level; 0 when out of range.
    std::uint64_t BinCount(std::size_t level) const;
    // The level is clamped to the last one; 0 without levels.
    double FramesPerBin(std::size_t level) const;
    double SecondsPerBin(std::size_t level) const;
    // The coarsest level whose bins are no wider than framesPerPixel; 0 when none is.
    std::size_t LevelFor(double framesPerPixel) const;
    std::uint64_t BinForFrame(std::uint64_t frame, std::size_t level) const;
    // Null when the level, bin or channel is out of range.
    const PeakBin* At(std::size_t level, std::uint64_t bin, std::uint32_t channel) const;
    const PeakBin* AtFrame(std::uint64_t frame, std::size_t level, std::uint32_t channel) const;
    bool operator==(const PeakPyramid&) const = default;
};

inline constexpr std::array<std::uint32_t, 3> kDefaultPeakStrides = {256, 4096, 65536};

// The test used before writing and after reading a file; channelCount 0 allows 1 to 64 channels, any
// other value asks for exactly that many.
bool IsValidPeakPyramid(const PeakPyramid& pyramid, std::uint32_t channelCount = 0);

// Builds a pyramid incrementally; one thread at a time.
class PeakAccumulator {
public:
    struct LevelState {
        std::uint32_t framesPerBin = 0;
        std::uint32_t count = 0;
        std::vector<float> min;
        std::vector<float> max;
        std::vector<double> sumSquares;
        std::vector<PeakBin> bins;
    };

    // A rate or channel count of 0 becomes 1. Strides that are 0 or not above the last accepted one are
    // left out; with none left, one level of 1 frame per bin.
    PeakAccumulator(std::uint32_t sampleRate, std::uint32_t channels, std::span<const std::uint32_t> strides);

    void AppendInterleaved(const float* samples, std::uint64_t frameCount);
    // The pyramid so far, open bins included.
    PeakPyramid Snapshot(bool complete) const;

    std::uint32_t SampleRate() const { return sampleRate_; }
    std::uint32_t Channels() const { return channels_; }
    std::uint64_t Frames() const { return frames_; }

    static void Flush(LevelState& level, std::uint32_t channels);
    static void AppendPartial(const LevelState& level, std::uint32_t channels, std::vector<PeakBin>& bins);

private:
    std::uint32_t sampleRate_ = 1;
    std::uint32_t channels_ = 1;
    std::uint64_t frames_ = 0;
    std::vector<LevelState> levels_;
};

// The whole pyramid of an interleaved buffer, complete. When the strides nest (each an exact multiple
// of the one before), only the finest level is accumulated and the coarser ones are merged from it.
PeakPyramid BuildPeakPyramid(const float* samples, std::uint64_t frames, std::uint32_t sampleRate,
                             std::uint32_t channels, std::span<const std::uint32_t> strides);

// ".vyp" peak files, written through a staging file; a missing, short, truncated, oversized or
// inconsistent file reads as none.
bool WritePeakFile(const std::filesystem::path& path, const PeakPyramid& pyramid);
std::optional<PeakPyramid> ReadPeakFile(const std::filesystem::path& path);

}  // namespace vy::audio
