#include "framework/audio/PeakPyramid.h"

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
