#include "framework/audio/VadTrack.h"

#include <algorithm>
#include <cmath>

namespace vy::audio {

namespace {

// 2 cos(2 pi f / 16000) for 350 Hz and 2800 Hz.
constexpr float kLowResonator = 1.9811387f;
constexpr float kHighResonator = 0.90798086f;

float GoertzelPower(const float* x, float c) {
    float s1 = 0, s2 = 0;
    for (std::uint32_t n = 0; n < kVadHopSamples; ++n) {
        const float s = x[n] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The speech score of one hop, before smoothing.
float HopProbability(const float* x) {
    int crossings = 0;
    for (std::uint32_t n = 1; n < kVadHopSamples; ++n) {
        if ((x[n - 1] >= 0) != (x[n] >= 0)) ++crossings;
    }
    double energy = 0;
    for (std::uint32_t n = 0; n < kVadHopSamples; ++n) energy += static_cast<double>(x[n]) * x[n];
    const double resonance =
        std::max(GoertzelPower(x, kLowResonator) + GoertzelPower(x, kHighResonator), 0.0f);
    const double ratio = resonance / (kVadHopSamples * energy + 1e-8);
    const double score = 2.4 * (std::log(std::sqrt(energy / kVadHopSamples) + 1e-6) + 4.2) + 1.8 * ratio -
                         3.2 * crossings / static_cast<double>(kVadHopSamples);
    if (score > 16) return 0.38f;
    if (score < -16) return 0.0f;
    return static_cast<float>(0.38 / (1 + std::exp(-score)));
}

}  // namespace

void VadBuilder::AnalyzeHops() {
    std::size_t at = 0;
    for (; pending_.size() - at >= kVadHopSamples; at += kVadHopSamples) {
        smoothed_ = 0.62f * smoothed_ + HopProbability(pending_.data() + at);
        activity_.push_back(smoothed_ <= 0   ? 0
                            : smoothed_ >= 1 ? 255
                                             : static_cast<std::uint8_t>(smoothed_ * 255.0f + 0.5f));
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

void VadBuilder::AppendMono16k(const float* samples, std::uint64_t count) {
    if (!samples || count == 0) return;
    for (std::uint64_t i = 0; i < count; ++i)
        pending_.push_back(std::isfinite(samples[i]) ? samples[i] : 0.0f);
    samples_ += count;
    AnalyzeHops();
}

void VadBuilder::AppendInterleaved(const float* samples, std::uint64_t frames, std::uint32_t channels,
                                   std::uint32_t sampleRate) {
    if (!samples || frames == 0 || channels == 0 || sampleRate == 0) return;
    if (channels == 1 && sampleRate == kVadSampleRate) {
        AppendMono16k(samples, frames);
        return;
    }
    if (sampleRate != inputRate_) {
        resampleQueue_.clear();
        position_ = 0;
        inputRate_ = sampleRate;
    }
    for (std::uint64_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (std::uint32_t c = 0; c < channels; ++c) {
            const float sample = samples[f * channels + c];
            sum += std::isfinite(sample) ? sample : 0.0f;
        }
        resampleQueue_.push_back(sum / static_cast<float>(channels));
    }
    const double step = static_cast<double>(sampleRate) / kVadSampleRate;
    resampled_.clear();
    while (position_ + 1 < static_cast<double>(resampleQueue_.size())) {
        const auto i = static_cast<std::size_t>(position_);
        resampled_.push_back(
            static_cast<float>(resampleQueue_[i] + (resampleQueue_[i + 1] - resampleQueue_[i]) *
                                                       (position_ - static_cast<double>(i))));
        position_ += step;
    }
    if (position_ >= 1) {
        const auto drop = std::min(static_cast<std::size_t>(position_), resampleQueue_.size());
        resampleQueue_.erase(resampleQueue_.begin(),
                             resampleQueue_.begin() + static_cast<std::ptrdiff_t>(drop));
        position_ -= static_cast<double>(drop);
    }
    if (!resampled_.empty()) AppendMono16k(resampled_.data(), resampled_.size());
}

VadTrack VadBuilder::Finish(bool complete) {
    if (!pending_.empty()) {
        pending_.resize(kVadHopSamples, 0.0f);
        AnalyzeHops();
    }
    VadTrack track{kVadSampleRate, samples_, complete, std::move(activity_)};
    const std::uint64_t samples = samples_;
    *this = VadBuilder();
    samples_ = samples;  // the count of samples received is not part of what a finish clears
    return track;
}

VadTrack BuildVadTrack(std::span<const float> samples, const std::atomic<bool>* cancel) {
    VadBuilder builder;
    constexpr std::size_t kBlock = 4096;
    for (std::size_t done = 0; done < samples.size(); done += kBlock) {
        if (cancel && cancel->load()) return {kVadSampleRate, 0, false, {}};
        builder.AppendMono16k(samples.data() + done, std::min(kBlock, samples.size() - done));
    }
    return builder.Finish(true);
}

bool VadEngineAvailable() {
    return true;
}

std::string VadUnavailableReason() {
    return {};
}

}  // namespace vy::audio
