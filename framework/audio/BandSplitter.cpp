#include "framework/audio/BandSplitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vy::audio {

namespace {

constexpr BandSplitter::Biquad kSilent{0, 0, 0, 0, 0, 0, 0};
constexpr BandSplitter::Biquad kPassThrough{};

// Audio EQ Cookbook sections at Q = 1/sqrt(2), in single precision.
BandSplitter::Biquad Section(std::uint32_t sampleRate, float cutoffHz, bool highPass) {
    const float omega = 2.0f * std::numbers::pi_v<float> * cutoffHz / static_cast<float>(sampleRate);
    const float cosine = std::cos(omega);
    const float alpha = std::sin(omega) / std::numbers::sqrt2_v<float>;
    const float a0 = 1.0f + alpha;
    BandSplitter::Biquad q;
    const float edge = highPass ? (1.0f + cosine) : (1.0f - cosine);
    q.b0 = edge / 2.0f / a0;
    q.b1 = (highPass ? -edge : edge) / a0;
    q.b2 = q.b0;
    q.a1 = -2.0f * cosine / a0;
    q.a2 = (1.0f - alpha) / a0;
    return q;
}

}  // namespace

float BandSplitter::Biquad::Process(float x) {
    const float y = b0 * x + z1;
    const float nextZ1 = b1 * x - a1 * y + z2;
    const float nextZ2 = b2 * x - a2 * y;
    if (!std::isfinite(y) || !std::isfinite(nextZ1) || !std::isfinite(nextZ2)) {
        Reset();
        return 0;
    }
    z1 = nextZ1;
    z2 = nextZ2;
    return y;
}

BandSplitter::Biquad BandSplitter::MakeLowPass(std::uint32_t sampleRate, float cutoffHz) {
    if (sampleRate == 0 || !std::isfinite(cutoffHz) || cutoffHz <= 0) return kSilent;
    if (cutoffHz >= static_cast<float>(sampleRate) / 2.0f) return kPassThrough;
    return Section(sampleRate, cutoffHz, false);
}

BandSplitter::Biquad BandSplitter::MakeHighPass(std::uint32_t sampleRate, float cutoffHz) {
    if (sampleRate == 0 || !std::isfinite(cutoffHz) || cutoffHz >= static_cast<float>(sampleRate) / 2.0f) {
        return kSilent;
    }
    if (cutoffHz <= 0) return kPassThrough;
    return Section(sampleRate, cutoffHz, true);
}

BandSplitter::BandSplitter(std::uint32_t sampleRate) : sampleRate_(sampleRate) {
    if (sampleRate == 0) return;
    filters_[0] = filters_[1] = MakeLowPass(sampleRate, kBandLowMidCrossoverHz);
    filters_[2] = filters_[3] = MakeHighPass(sampleRate, kBandMidHighCrossoverHz);
    filters_[4] = filters_[5] = MakeHighPass(sampleRate, kBandLowMidCrossoverHz);
    filters_[6] = filters_[7] = MakeLowPass(sampleRate, kBandMidHighCrossoverHz);
}

void BandSplitter::Reset() {
    for (Biquad& filter : filters_) filter.Reset();
}

void BandSplitter::Process(float x, float* low, float* mid, float* high) {
    float l = 0, m = 0, h = 0;
    if (sampleRate_ != 0) {
        if (!std::isfinite(x)) x = 0;
        l = filters_[1].Process(filters_[0].Process(x));
        h = filters_[3].Process(filters_[2].Process(x));
        m = filters_[7].Process(filters_[6].Process(filters_[5].Process(filters_[4].Process(x))));
    }
    if (low) *low = l;
    if (mid) *mid = m;
    if (high) *high = h;
}

void BandSplitter::ProcessMono(const float* samples, std::uint64_t count, float* out) {
    if (count == 0 || !samples || !out) return;
    for (std::uint64_t i = 0; i < count; ++i, out += 3) Process(samples[i], out, out + 1, out + 2);
}

PeakPyramid BuildBandPeakPyramid(const float* samples, std::uint64_t frames, std::uint32_t sampleRate,
                                 std::span<const std::uint32_t> strides) {
    if (!samples || frames == 0 || sampleRate == 0) return {};
    constexpr std::uint64_t kBlock = 4096;
    BandSplitter splitter(sampleRate);
    PeakAccumulator accumulator(sampleRate, 3, strides);
    std::vector<float> split(3 * kBlock);
    for (std::uint64_t done = 0; done < frames;) {
        const std::uint64_t count = std::min(kBlock, frames - done);
        splitter.ProcessMono(samples + done, count, split.data());
        accumulator.AppendInterleaved(split.data(), count);
        done += count;
    }
    return accumulator.Snapshot(true);
}

bool IsBandPeakPyramid(const PeakPyramid& pyramid) {
    return IsValidPeakPyramid(pyramid, 3);
}

}  // namespace vy::audio
