#include "framework/audio/PeakPyramid.h"

#include <algorithm>
#include <cmath>

#include "framework/audio/PeakFileFormat.h"

namespace vy::audio {

bool IsValidPeakPyramid(const PeakPyramid& pyramid, std::uint32_t channelCount) {
    if (pyramid.sampleRate < 1 || pyramid.sampleRate > detail::kMaxSampleRate) return false;
    if (channelCount != 0 ? pyramid.channels != channelCount
                          : pyramid.channels < 1 || pyramid.channels > detail::kMaxChannels) {
        return false;
    }
    if (pyramid.levels.empty() || pyramid.levels.size() > detail::kMaxLevels) return false;
    std::uint32_t previous = 0;
    for (const PeakLevel& level : pyramid.levels) {
        if (level.framesPerBin <= previous) return false;
        previous = level.framesPerBin;
        std::uint64_t expected = 0;
        if (!detail::MultiplyFits(detail::BinsPerChannel(pyramid.frames, level.framesPerBin),
                                  pyramid.channels, &expected) ||
            level.bins.size() != expected) {
            return false;
        }
        for (const PeakBin& bin : level.bins) {
            if (!detail::ValidBin(bin)) return false;
        }
    }
    return true;
}

std::uint64_t PeakPyramid::BinCount(std::size_t level) const {
    if (channels == 0 || level >= levels.size()) return 0;
    return levels[level].bins.size() / channels;
}

double PeakPyramid::FramesPerBin(std::size_t level) const {
    if (levels.empty()) return 0;
    return levels[std::min(level, levels.size() - 1)].framesPerBin;
}

double PeakPyramid::SecondsPerBin(std::size_t level) const {
    if (sampleRate == 0 || levels.empty()) return 0;
    return FramesPerBin(level) / sampleRate;
}

std::size_t PeakPyramid::LevelFor(double framesPerPixel) const {
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].framesPerBin <= framesPerPixel) chosen = i;
    }
    return chosen;
}

std::uint64_t PeakPyramid::BinForFrame(std::uint64_t frame, std::size_t level) const {
    if (levels.empty()) return 0;
    const std::uint32_t width = levels[std::min(level, levels.size() - 1)].framesPerBin;
    return width == 0 ? 0 : frame / width;
}

const PeakBin* PeakPyramid::At(std::size_t level, std::uint64_t bin, std::uint32_t channel) const {
    if (level >= levels.size() || channel >= channels) return nullptr;
    const std::vector<PeakBin>& bins = levels[level].bins;
    std::uint64_t index = 0;
    if (!detail::MultiplyFits(bin, channels, &index) || __builtin_add_overflow(index, channel, &index) ||
        index >= bins.size()) {
        return nullptr;
    }
    return &bins[index];
}

const PeakBin* PeakPyramid::AtFrame(std::uint64_t frame, std::size_t level, std::uint32_t channel) const {
    if (frame >= frames) return nullptr;
    return At(level, BinForFrame(frame, level), channel);
}

PeakAccumulator::PeakAccumulator(std::uint32_t sampleRate, std::uint32_t channels,
                                 std::span<const std::uint32_t> strides)
    : sampleRate_(sampleRate == 0 ? 1 : sampleRate), channels_(channels == 0 ? 1 : channels) {
    auto addLevel = [this](std::uint32_t framesPerBin) {
        LevelState level;
        level.framesPerBin = framesPerBin;
        level.min.assign(channels_, std::numeric_limits<float>::infinity());
        level.max.assign(channels_, -std::numeric_limits<float>::infinity());
        level.sumSquares.assign(channels_, 0.0);
        levels_.push_back(std::move(level));
    };
    for (std::uint32_t stride : strides) {
        if (stride != 0 && (levels_.empty() || stride > levels_.back().framesPerBin)) addLevel(stride);
    }
    if (levels_.empty()) addLevel(1);
}

void PeakAccumulator::AppendInterleaved(const float* samples, std::uint64_t frameCount) {
    if (!samples || frameCount == 0) return;
    for (LevelState& level : levels_) {
        const float* frame = samples;
        for (std::uint64_t f = 0; f < frameCount; ++f, frame += channels_) {
            for (std::uint32_t c = 0; c < channels_; ++c) {
                const float sample = std::isfinite(frame[c]) ? frame[c] : 0.0f;
                if (sample < level.min[c]) level.min[c] = sample;
                if (sample > level.max[c]) level.max[c] = sample;
                level.sumSquares[c] += static_cast<double>(sample) * sample;
            }
            if (++level.count == level.framesPerBin) Flush(level, channels_);
        }
    }
    frames_ += frameCount;
}

void PeakAccumulator::Flush(LevelState& level, std::uint32_t channels) {
    if (level.count == 0) return;
    AppendPartial(level, channels, level.bins);
    for (std::uint32_t c = 0; c < channels; ++c) {
        level.min[c] = std::numeric_limits<float>::infinity();
        level.max[c] = -std::numeric_limits<float>::infinity();
        level.sumSquares[c] = 0;
    }
    level.count = 0;
}

void PeakAccumulator::AppendPartial(const LevelState& level, std::uint32_t channels,
                                    std::vector<PeakBin>& bins) {
    if (level.count == 0 || channels == 0) return;
    for (std::uint32_t c = 0; c < channels; ++c) {
        bins.push_back(
            {level.min[c], level.max[c],
             static_cast<float>(std::sqrt(level.sumSquares[c] / static_cast<double>(level.count)))});
    }
}

PeakPyramid PeakAccumulator::Snapshot(bool complete) const {
    PeakPyramid pyramid;
    pyramid.sampleRate = sampleRate_;
    pyramid.channels = channels_;
    pyramid.frames = frames_;
    pyramid.complete = complete;
    pyramid.levels.reserve(levels_.size());
    for (const LevelState& level : levels_) {
        PeakLevel out;
        out.framesPerBin = level.framesPerBin;
        out.bins.reserve(level.bins.size() + (level.count != 0 ? channels_ : 0));
        out.bins.insert(out.bins.end(), level.bins.begin(), level.bins.end());
        AppendPartial(level, channels_, out.bins);
        pyramid.levels.push_back(std::move(out));
    }
    return pyramid;
}

}  // namespace vy::audio

namespace vy::audio {

namespace {

bool StridesNest(std::span<const std::uint32_t> strides) {
    if (strides.empty() || strides[0] == 0) return false;
    for (std::size_t i = 1; i < strides.size(); ++i) {
        if (strides[i] <= strides[i - 1] || strides[i] % strides[i - 1] != 0) return false;
    }
    return true;
}

// One coarser level merged from the level below it; rms weighs each bin by the frames it covers.
PeakLevel MergeLevel(const PeakLevel& previous, std::uint32_t width, std::uint32_t channels,
                     std::uint64_t frames) {
    PeakLevel level;
    level.framesPerBin = width;
    if (width < previous.framesPerBin || channels == 0) return level;
    const std::uint64_t ratio = width / previous.framesPerBin;
    const std::uint64_t g = previous.bins.size() / channels;
    const std::uint64_t count = (g + ratio - 1) / ratio;
    level.bins.reserve(count * channels);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t first = i * ratio;
        const std::uint64_t end = std::min(first + ratio, g);
        for (std::uint32_t c = 0; c < channels; ++c) {
            float low = std::numeric_limits<float>::infinity();
            float high = -std::numeric_limits<float>::infinity();
            double weighted = 0, weights = 0;
            for (std::uint64_t k = first; k < end; ++k) {
                const PeakBin& bin = previous.bins[k * channels + c];
                low = std::min(low, bin.min);
                high = std::max(high, bin.max);
                const double covered = static_cast<double>(
                    std::min<std::uint64_t>(frames - k * previous.framesPerBin, previous.framesPerBin));
                weighted += static_cast<double>(bin.rms) * bin.rms * covered;
                weights += covered;
            }
            if (first >= end) {
                level.bins.push_back({0, 0, 0});
                continue;
            }
            level.bins.push_back({std::isfinite(low) ? low : 0.0f, std::isfinite(high) ? high : 0.0f,
                                  weights > 0 ? static_cast<float>(std::sqrt(weighted / weights)) : 0.0f});
        }
    }
    return level;
}

}  // namespace

PeakPyramid BuildPeakPyramid(const float* samples, std::uint64_t frames, std::uint32_t sampleRate,
                             std::uint32_t channels, std::span<const std::uint32_t> strides) {
    if (!StridesNest(strides)) {
        PeakAccumulator accumulator(sampleRate, channels, strides);
        accumulator.AppendInterleaved(samples, frames);
        return accumulator.Snapshot(true);
    }
    PeakAccumulator accumulator(sampleRate, channels, strides.first(1));
    accumulator.AppendInterleaved(samples, frames);
    PeakPyramid pyramid = accumulator.Snapshot(true);
    for (std::size_t i = 1; i < strides.size(); ++i) {
        pyramid.levels.push_back(
            MergeLevel(pyramid.levels.back(), strides[i], pyramid.channels, pyramid.frames));
    }
    return pyramid;
}

}  // namespace vy::audio
