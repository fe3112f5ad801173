#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "framework/audio/BeatDetector.h"
#include "framework/audio/Spectrum.h"

namespace vy::audio {

inline constexpr std::uint32_t kFeatureRowFrames = 512;
inline constexpr std::uint32_t kFeatureWindowFrames = 2048;
inline constexpr std::uint32_t kFeatureBands = 64;
inline constexpr std::uint32_t kFeatureWavePoints = 8;
inline constexpr float kFeatureFloorDb = -90.0f;
inline constexpr float kFeatureCeilDb = 0.0f;
inline constexpr std::uint64_t kMaxFeatureRows = 8'000'000;
inline constexpr std::uint64_t kMaxFeatureBeats = 1'000'000;

// 64 bands from 30 Hz to 16000 Hz.
BandLayout FeatureBandLayout();

struct FeatureBeatGrid {
    double bpm = 0;  // 0 when no grid was found
    double confidence = 0;
    std::vector<double> beats;  // seconds, strictly increasing

    bool operator==(const FeatureBeatGrid&) const = default;
};

// The compact analysis of one stream: per 512-frame row, band, level, peak, onset and waveform bytes,
// with a beat grid and whole-track statistics.
struct FeatureTrack {
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    std::uint64_t frames = 0;
    bool complete = false;
    float peakBand = 0;
    float bandP95 = 0;
    float peakLevel = 0;
    float levelP95 = 0;
    FeatureBeatGrid beatGrid;
    std::vector<std::uint8_t> bands;   // row, then channel, then band
    std::vector<std::uint8_t> levels;  // row, then channel
    std::vector<std::uint8_t> peaks;   // one per row; its length is the row count
    std::vector<std::uint16_t> onset;  // one per row, 65535 at the strongest onset
    std::vector<std::int8_t> wave;     // 16 per row: 8 (min, max) pairs of the mono signal

    std::uint64_t Rows() const { return peaks.size(); }
    double SecondsPerRow() const;
    double Duration() const;
    double RowAt(double seconds) const;
    std::uint64_t ByteSize() const;
    bool Valid() const;
    bool operator==(const FeatureTrack&) const = default;
};

// Byte encodings of the track's arrays.
std::uint8_t FeatureLevelByte(float level);
std::int8_t FeatureWaveByte(float value);

// Analyses a stream into a feature track, a block at a time; one thread at a time. Past the most rows
// further samples are dropped.
class FeatureBuilder {
public:
    struct Row {
        std::uint8_t bands[2][kFeatureBands] = {};
        std::uint8_t levels[2] = {};
        std::uint8_t peak = 0;
        std::int8_t wave[2 * kFeatureWavePoints] = {};
    };

    // Valid with a rate of 1 to 768000 and 1 or 2 channels; an invalid builder ignores input and
    // finishes with an all-zero track.
    FeatureBuilder(std::uint32_t sampleRate, std::uint32_t channels);

    void AppendInterleaved(const float* samples, std::uint64_t frameCount);
    // Does not consume the builder.
    FeatureTrack Finish(bool complete) const;

    bool Valid() const { return valid_; }

private:
    using Queues = std::span<const std::vector<float>>;

    void DrainWholeRows();
    // The row whose first frame is sample offset of the queues (from head_), count samples available.
    Row AnalyzeRow(SpectrumAccumulator& spectrum, std::size_t offset, std::size_t count) const;

    std::uint32_t sampleRate_ = 0;
    std::uint32_t channels_ = 0;
    std::uint64_t frames_ = 0;
    bool valid_ = false;
    std::vector<float> queues_[2];
    std::size_t head_ = 0;  // samples at the front of each queue already passed
    std::vector<Row> rows_;
    SpectrumAccumulator spectrum_;
    BeatDetector::OnsetAccumulator onset_;
    mutable std::vector<float> window_;
    mutable std::vector<float> bandLevels_;
    std::vector<float> mono_;
};

// ".vya" feature files, written through a staging file; a missing, short, foreign, inconsistent or
// damaged file reads as none.
bool WriteFeatureFile(const std::filesystem::path& path, const FeatureTrack& track);
std::optional<FeatureTrack> ReadFeatureFile(const std::filesystem::path& path);

}  // namespace vy::audio
