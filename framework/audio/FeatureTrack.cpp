#include "framework/audio/FeatureTrack.h"

#include <algorithm>
#include <cmath>

namespace vy::audio {

namespace {

constexpr std::uint32_t kMaxRate = 768000;
constexpr std::uint32_t kSubBlockFrames = kFeatureRowFrames / kFeatureWavePoints;

// A row's largest band and level bytes, and the 95th percentile of each over the rows.
void FillStatistics(FeatureTrack& track) {
    const std::uint64_t rows = track.Rows();
    if (rows == 0) return;
    std::uint64_t bandHistogram[256] = {}, levelHistogram[256] = {};
    std::uint8_t bandMax = 0, levelMax = 0;
    const std::size_t bandsPerRow = std::size_t{track.channels} * kFeatureBands;
    for (std::uint64_t r = 0; r < rows; ++r) {
        const auto bandBegin = track.bands.begin() + static_cast<std::ptrdiff_t>(r * bandsPerRow);
        const std::uint8_t band =
            *std::max_element(bandBegin, bandBegin + static_cast<std::ptrdiff_t>(bandsPerRow));
        const auto levelBegin = track.levels.begin() + static_cast<std::ptrdiff_t>(r * track.channels);
        const std::uint8_t level = *std::max_element(levelBegin, levelBegin + track.channels);
        ++bandHistogram[band];
        ++levelHistogram[level];
        bandMax = std::max(bandMax, band);
        levelMax = std::max(levelMax, level);
    }
    const auto target = static_cast<std::uint64_t>(static_cast<double>(rows) * 0.95);
    auto percentile = [target](const std::uint64_t(&histogram)[256]) {
        std::uint64_t cumulative = 0;
        for (int k = 0; k < 256; ++k) {
            cumulative += histogram[k];
            if (cumulative >= target) return static_cast<float>(k) / 255.0f;
        }
        return 1.0f;
    };
    track.peakBand = bandMax / 255.0f;
    track.peakLevel = levelMax / 255.0f;
    track.bandP95 = percentile(bandHistogram);
    track.levelP95 = percentile(levelHistogram);
}

}  // namespace

BandLayout FeatureBandLayout() {
    return {kFeatureBands, 30.0f, 16000.0f};
}

double FeatureTrack::SecondsPerRow() const {
    return sampleRate == 0 ? 0.0 : static_cast<double>(kFeatureRowFrames) / sampleRate;
}

double FeatureTrack::Duration() const {
    return sampleRate == 0 ? 0.0 : static_cast<double>(frames) / sampleRate;
}

double FeatureTrack::RowAt(double seconds) const {
    const double perRow = SecondsPerRow();
    return perRow > 0 ? seconds / perRow : 0.0;
}

std::uint64_t FeatureTrack::ByteSize() const {
    return sizeof(FeatureTrack) + 8 * beatGrid.beats.size() + 2 * onset.size() + bands.size() +
           levels.size() + peaks.size() + wave.size();
}

bool FeatureTrack::Valid() const {
    const std::uint64_t rows = Rows();
    if (sampleRate < 1 || sampleRate > kMaxRate || (channels != 1 && channels != 2) ||
        rows > kMaxFeatureRows) {
        return false;
    }
    if (bands.size() != rows * channels * kFeatureBands || levels.size() != rows * channels ||
        onset.size() != rows || wave.size() != rows * 2 * kFeatureWavePoints) {
        return false;
    }
    if (beatGrid.beats.size() > kMaxFeatureBeats || !std::isfinite(beatGrid.bpm) ||
        !std::isfinite(beatGrid.confidence)) {
        return false;
    }
    double previous = -1;
    for (double beat : beatGrid.beats) {
        if (!std::isfinite(beat) || !(beat > previous)) return false;
        previous = beat;
    }
    return true;
}

std::uint8_t FeatureLevelByte(float level) {
    if (!(level > 0)) return 0;
    if (level >= 1) return 255;
    return static_cast<std::uint8_t>(level * 255.0f + 0.5f);
}

std::int8_t FeatureWaveByte(float value) {
    const float v = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) * 127.0f : 0.0f;
    return static_cast<std::int8_t>(v < 0 ? v - 0.5f : v + 0.5f);
}

FeatureBuilder::FeatureBuilder(std::uint32_t sampleRate, std::uint32_t channels)
    : sampleRate_(sampleRate),
      channels_(channels),
      spectrum_(sampleRate, kFeatureWindowFrames),
      onset_(sampleRate) {
    valid_ =
        sampleRate >= 1 && sampleRate <= kMaxRate && (channels == 1 || channels == 2) && spectrum_.Valid();
    if (!valid_) return;
    for (std::uint32_t c = 0; c < channels; ++c) queues_[c].reserve(4096);
    window_.resize(kFeatureWindowFrames);
    bandLevels_.resize(kFeatureBands);
}

void FeatureBuilder::AppendInterleaved(const float* samples, std::uint64_t frameCount) {
    if (!samples || frameCount == 0 || !valid_) return;
    frames_ += frameCount;
    constexpr std::uint64_t kBlock = 4096;
    for (std::uint64_t done = 0; done < frameCount && rows_.size() < kMaxFeatureRows;) {
        const std::uint64_t count = std::min(kBlock, frameCount - done);
        mono_.clear();
        for (std::uint64_t f = 0; f < count; ++f) {
            const float* frame = samples + (done + f) * channels_;
            float sum = 0;
            for (std::uint32_t c = 0; c < channels_; ++c) {
                const float sample = std::isfinite(frame[c]) ? frame[c] : 0.0f;
                queues_[c].push_back(sample);
                sum += sample;
            }
            mono_.push_back(sum / static_cast<float>(channels_));
        }
        onset_.Push(mono_);
        DrainWholeRows();
        done += count;
    }
}

void FeatureBuilder::DrainWholeRows() {
    while (queues_[0].size() - head_ >= kFeatureWindowFrames && rows_.size() < kMaxFeatureRows) {
        rows_.push_back(AnalyzeRow(spectrum_, 0, queues_[0].size() - head_));
        head_ += kFeatureRowFrames;
    }
    for (std::uint32_t c = 0; c < channels_; ++c) {
        queues_[c].erase(queues_[c].begin(), queues_[c].begin() + static_cast<std::ptrdiff_t>(head_));
    }
    head_ = 0;
}

FeatureBuilder::Row FeatureBuilder::AnalyzeRow(SpectrumAccumulator& spectrum, std::size_t offset,
                                               std::size_t count) const {
    Row row;
    const std::size_t available = queues_[0].size() - head_;
    const std::size_t start = head_ + offset;
    const std::size_t exist = offset < available ? std::min(count, available - offset) : 0;
    const std::size_t hop = std::min<std::size_t>(exist, kFeatureRowFrames);
    for (std::uint32_t c = 0; c < channels_; ++c) {
        const std::vector<float>& queue = queues_[c];
        for (std::size_t j = 0; j < kFeatureWindowFrames; ++j)
            window_[j] = j < exist ? queue[start + j] : 0.0f;
        spectrum.Reset();
        const bool added = spectrum.AddWindow(window_);
        if (!added || !MapSpectrumToBands(spectrum.Finish(), FeatureBandLayout(), bandLevels_,
                                          kFeatureFloorDb, kFeatureCeilDb)) {
            std::fill(bandLevels_.begin(), bandLevels_.end(), 0.0f);
        }
        for (std::uint32_t b = 0; b < kFeatureBands; ++b) row.bands[c][b] = FeatureLevelByte(bandLevels_[b]);
        double squares = 0;
        for (std::size_t j = 0; j < hop; ++j)
            squares += static_cast<double>(queue[start + j]) * queue[start + j];
        row.levels[c] = FeatureLevelByte(
            BandLevelFromAmplitude(std::sqrt(squares / kFeatureRowFrames), kFeatureFloorDb, kFeatureCeilDb));
    }
    float peak = 0;
    for (std::uint32_t j = 0; j < kFeatureWavePoints; ++j) {
        const std::size_t first = std::size_t{j} * kSubBlockFrames;
        const std::size_t end = std::min(first + kSubBlockFrames, hop);
        float low = 0, high = 0;
        for (std::size_t f = first; f < end; ++f) {
            float sum = 0;
            for (std::uint32_t c = 0; c < channels_; ++c) sum += queues_[c][start + f];
            const float mono = sum / static_cast<float>(channels_);
            low = f == first ? mono : std::min(low, mono);
            high = f == first ? mono : std::max(high, mono);
            peak = std::max(peak, std::fabs(mono));
        }
        row.wave[2 * j] = FeatureWaveByte(low);
        row.wave[2 * j + 1] = FeatureWaveByte(high);
    }
    row.peak = FeatureLevelByte(BandLevelFromAmplitude(peak, kFeatureFloorDb, kFeatureCeilDb));
    return row;
}

FeatureTrack FeatureBuilder::Finish(bool complete) const {
    FeatureTrack track;
    if (!valid_) return track;
    track.sampleRate = sampleRate_;
    track.channels = channels_;
    track.frames = frames_;
    track.complete = complete;

    std::vector<Row> rows = rows_;
    const std::uint64_t expected =
        std::min<std::uint64_t>((frames_ + kFeatureRowFrames - 1) / kFeatureRowFrames, kMaxFeatureRows);
    SpectrumAccumulator tail(sampleRate_, kFeatureWindowFrames);
    const std::size_t available = queues_[0].size() - head_;
    for (std::size_t k = 0; k < 6 && rows.size() < expected; ++k) {
        const std::size_t offset = k * kFeatureRowFrames;
        rows.push_back(AnalyzeRow(tail, offset, available > offset ? available - offset : 0));
    }

    const std::size_t count = rows.size();
    track.bands.resize(count * channels_ * kFeatureBands);
    track.levels.resize(count * channels_);
    track.peaks.resize(count);
    track.onset.assign(count, 0);
    track.wave.resize(count * 2 * kFeatureWavePoints);
    for (std::size_t r = 0; r < count; ++r) {
        const Row& row = rows[r];
        for (std::uint32_t c = 0; c < channels_; ++c) {
            std::copy_n(
                row.bands[c], kFeatureBands,
                track.bands.begin() + static_cast<std::ptrdiff_t>((r * channels_ + c) * kFeatureBands));
            track.levels[r * channels_ + c] = row.levels[c];
        }
        track.peaks[r] = row.peak;
        std::copy_n(row.wave, 2 * kFeatureWavePoints,
                    track.wave.begin() + static_cast<std::ptrdiff_t>(r * 2 * kFeatureWavePoints));
    }
    FillStatistics(track);

    if (onset_.Valid()) {
        const std::vector<float> envelope = onset_.Envelope();
        float largest = 0;
        for (float value : envelope) largest = std::max(largest, value);
        if (largest > 0) {
            const std::size_t n = std::min(envelope.size(), count);
            for (std::size_t r = 0; r < n; ++r) {
                if (!(envelope[r] > 0)) continue;
                const double scaled = static_cast<double>(envelope[r]) * 65535.0 / largest;
                track.onset[r] = scaled >= 65535.0 ? 65535 : static_cast<std::uint16_t>(scaled + 0.5);
            }
        }
    }
    const BeatDetectResult beats = onset_.Finish({70, 180, 0.5, 1});
    if (beats.bpm > 0 && !beats.beats.empty()) {
        track.beatGrid.bpm = beats.bpm;
        track.beatGrid.confidence = beats.confidence;
        track.beatGrid.beats.assign(beats.beats.begin(),
                                    beats.beats.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                              beats.beats.size(), kMaxFeatureBeats)));
    }
    return track;
}

}  // namespace vy::audio
