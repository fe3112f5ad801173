#include "framework/audio/FeatureSampling.h"

#include <algorithm>
#include <cmath>

namespace vy::audio {

namespace {

// Rows present with arrays of the sizes they imply, so no read can fall outside them.
bool Readable(const FeatureTrack& track) {
    const std::uint64_t rows = track.Rows();
    return rows > 0 && (track.channels == 1 || track.channels == 2) &&
           track.bands.size() == rows * track.channels * kFeatureBands &&
           track.levels.size() == rows * track.channels && track.onset.size() == rows &&
           track.wave.size() == rows * 2 * kFeatureWavePoints;
}

struct BandGroups {
    std::uint32_t lowEnd = 0;     // bands [0, lowEnd) are low
    std::uint32_t highBegin = 0;  // bands [highBegin, 64) are high
};

const BandGroups& Groups() {
    static const BandGroups groups = [] {
        const BandLayout layout = FeatureBandLayout();
        const double p1 = layout.PositionOf(250), p2 = layout.PositionOf(4000);
        BandGroups g{0, kFeatureBands};
        for (std::uint32_t b = 0; b < kFeatureBands; ++b) {
            if (b + 0.5 < p1) g.lowEnd = b + 1;
            if (b + 0.5 >= p2 && g.highBegin == kFeatureBands) g.highBegin = b;
        }
        return g;
    }();
    return groups;
}

float Mean(const std::array<float, kFeatureBands>& bands, std::uint32_t begin, std::uint32_t end) {
    if (end <= begin) return 0;
    float sum = 0;
    for (std::uint32_t b = begin; b < end; ++b) sum += bands[b];
    return sum / static_cast<float>(end - begin);
}

float BandMean(const FeatureTrack& track, std::uint64_t row, std::uint32_t band) {
    float sum = 0;
    for (std::uint32_t c = 0; c < track.channels; ++c)
        sum += track.bands[(row * track.channels + c) * kFeatureBands + band];
    return sum / static_cast<float>(track.channels) / 255.0f;
}

}  // namespace

FeatureSample SampleFeatures(const FeatureTrack& track, const FeatureSampleRequest& request) {
    FeatureSample sample;
    const double perRow = track.SecondsPerRow();
    if (!Readable(track) || !std::isfinite(request.time) || !(perRow > 0)) return sample;
    sample.valid = true;
    sample.channels = track.channels;
    const double p = request.time / perRow;
    const double a = request.attackSeconds > 0 ? request.attackSeconds / perRow : 0.0;
    const double r = request.releaseSeconds > 0 ? request.releaseSeconds / perRow : 0.0;
    // Clamped in double first, so no far-off time or window becomes an out-of-range index.
    const double last = static_cast<double>(track.Rows() - 1);
    const double lo = std::max(std::floor(p - r), 0.0);
    const double hi = std::min(std::ceil(p + a), last);
    if (lo <= hi) {
        const auto first = static_cast<std::uint64_t>(lo);
        const auto end = static_cast<std::uint64_t>(hi);
        for (std::uint64_t row = first; row <= end; ++row) {
            const double d = p - static_cast<double>(row);
            double weight = 0;
            if (d >= 0) {
                weight = r > 0 ? 1 - d / r : (d == 0 ? 1.0 : 0.0);
            } else if (a > 0) {
                weight = 1 + d / a;
            }
            if (!(weight > 0)) continue;
            const auto w = static_cast<float>(weight);
            for (std::uint32_t b = 0; b < kFeatureBands; ++b) {
                sample.bands[b] = std::max(sample.bands[b], w * BandMean(track, row, b));
            }
            for (std::uint32_t c = 0; c < track.channels; ++c) {
                if (request.perChannel) {
                    const std::uint8_t* bytes = &track.bands[(row * track.channels + c) * kFeatureBands];
                    for (std::uint32_t b = 0; b < kFeatureBands; ++b) {
                        sample.channelBands[c][b] =
                            std::max(sample.channelBands[c][b], w * bytes[b] / 255.0f);
                    }
                }
                sample.channelLevels[c] =
                    std::max(sample.channelLevels[c], w * track.levels[row * track.channels + c] / 255.0f);
            }
            sample.peak = std::max(sample.peak, w * track.peaks[row] / 255.0f);
            sample.onset = std::max(sample.onset, w * track.onset[row] / 65535.0f);
        }
    }
    sample.level = std::max(sample.channelLevels[0], sample.channelLevels[1]);
    const BandGroups& groups = Groups();
    sample.low = Mean(sample.bands, 0, groups.lowEnd);
    sample.mid = Mean(sample.bands, groups.lowEnd, groups.highBegin);
    sample.high = Mean(sample.bands, groups.highBegin, kFeatureBands);
    sample.beat = BeatContextAt(request.grid ? *request.grid : track.beatGrid, request.time);
    return sample;
}

bool SampleFeatureBands(const FeatureTrack& track, double time, std::span<float> out) {
    if (!Readable(track) || out.size() != kFeatureBands) return false;
    const double perRow = track.SecondsPerRow();
    const double p = perRow > 0 ? time / perRow : 0.0;
    const std::uint64_t last = track.Rows() - 1;
    if (!(p > 0) || p >= static_cast<double>(last)) {
        const std::uint64_t row = p > 0 ? last : 0;
        for (std::uint32_t b = 0; b < kFeatureBands; ++b) out[b] = BandMean(track, row, b);
        return true;
    }
    const double whole = std::floor(p);
    const auto row = static_cast<std::uint64_t>(whole);
    const auto fraction = static_cast<float>(p - whole);
    for (std::uint32_t b = 0; b < kFeatureBands; ++b) {
        const float from = BandMean(track, row, b);
        out[b] = from + (BandMean(track, row + 1, b) - from) * fraction;
    }
    return true;
}

bool SampleFeatureWave(const FeatureTrack& track, double start, double columnSeconds,
                       std::span<WaveSpan> out) {
    if (!Readable(track) || !(columnSeconds > 0) || out.empty() || track.sampleRate == 0) return false;
    const double unit = track.SecondsPerRow() / kFeatureWavePoints;
    const double lastBlock = static_cast<double>(track.Rows() * kFeatureWavePoints - 1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t0 = start + static_cast<double>(i) * columnSeconds;
        const double first = std::floor(t0 / unit);
        const double end = std::ceil((t0 + columnSeconds) / unit);
        const double last = end > first ? end - 1 : first;
        const double from = std::max(first, 0.0), to = std::min(last, lastBlock);
        out[i] = {0, 0};
        if (!(from <= to)) continue;
        WaveSpan span{1, -1};
        for (auto k = static_cast<std::uint64_t>(from); k <= static_cast<std::uint64_t>(to); ++k) {
            span.min = std::min(span.min, track.wave[2 * k] / 127.0f);
            span.max = std::max(span.max, track.wave[2 * k + 1] / 127.0f);
        }
        out[i] = span;
    }
    return true;
}

BeatContext BeatContextAt(const FeatureBeatGrid& grid, double time) {
    BeatContext context;
    if (!(grid.bpm > 0) || !(grid.confidence >= 0.3) || !std::isfinite(time) || grid.beats.size() < 2) {
        return context;
    }
    const double period = 60.0 / grid.bpm;
    context.valid = true;
    const auto next = std::upper_bound(grid.beats.begin(), grid.beats.end(), time);
    if (next == grid.beats.begin()) {
        context.untilBeat = *next - time;
        context.phase = context.untilBeat >= period ? 0.0 : 1 - context.untilBeat / period;
        return context;
    }
    context.index = next - grid.beats.begin() - 1;
    context.sinceBeat = time - *(next - 1);
    context.untilBeat = next != grid.beats.end() ? *next - time : std::max(period - context.sinceBeat, 0.0);
    const double sum = context.sinceBeat + context.untilBeat;
    context.phase = sum > 0 ? std::min(context.sinceBeat / sum, 1.0) : 0.0;
    return context;
}

}  // namespace vy::audio
