#include "framework/audio/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vy::audio {

bool IsSpectrumFftSize(std::uint64_t n) {
    return n > 1 && (n & (n - 1)) == 0;
}

float SpectrumResult::BinFrequency(std::uint64_t k) const {
    if (fftSize == 0 || k >= power.size()) return 0;
    return static_cast<float>(static_cast<double>(k) * sampleRate / static_cast<double>(fftSize));
}

float SpectrumResult::Decibels(std::uint64_t k, float floorDb) const {
    if (k >= power.size()) return floorDb;
    return std::max(10.0f * std::log10(std::max(power[k], 1e-30f)), floorDb);
}

SpectrumAccumulator::SpectrumAccumulator(std::uint32_t sampleRate, std::uint64_t fftSize)
    : sampleRate_(sampleRate), fftSize_(fftSize) {
    if (sampleRate == 0 || !IsSpectrumFftSize(fftSize)) return;
    window_.resize(fftSize);
    real_.resize(fftSize);
    imag_.resize(fftSize);
    powerSum_.assign(fftSize / 2 + 1, 0.0);
    for (std::uint64_t i = 0; i < fftSize; ++i) {
        window_[i] =
            fftSize == 2
                ? 1.0f
                : static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                          static_cast<double>(fftSize - 1)));
        windowSum_ += window_[i];
    }
    valid_ = windowSum_ > 0;
}

bool SpectrumAccumulator::AddWindow(std::span<const float> samples) {
    if (!valid_ || samples.size() != fftSize_) return false;
    const std::uint64_t n = fftSize_;
    for (std::uint64_t i = 0; i < n; ++i) {
        real_[i] = samples[i] * window_[i];
        imag_[i] = 0;
    }
    for (std::uint64_t i = 1, j = 0; i < n; ++i) {
        std::uint64_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(real_[i], real_[j]);
            std::swap(imag_[i], imag_[j]);
        }
    }
    for (std::uint64_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        const float stepRe = static_cast<float>(std::cos(angle));
        const float stepIm = static_cast<float>(std::sin(angle));
        for (std::uint64_t start = 0; start < n; start += length) {
            float wRe = 1, wIm = 0;
            for (std::uint64_t k = 0; k < length / 2; ++k) {
                const std::uint64_t a = start + k, b = a + length / 2;
                const float tRe = real_[b] * wRe - imag_[b] * wIm;
                const float tIm = real_[b] * wIm + imag_[b] * wRe;
                real_[b] = real_[a] - tRe;
                imag_[b] = imag_[a] - tIm;
                real_[a] += tRe;
                imag_[a] += tIm;
                const float nextRe = wRe * stepRe - wIm * stepIm;
                wIm = wRe * stepIm + wIm * stepRe;
                wRe = nextRe;
            }
        }
    }
    for (std::uint64_t k = 0; k <= n / 2; ++k) {
        const double scale = (k == 0 || k == n / 2) ? 1.0 : 2.0;
        const double magnitude = scale * std::hypot(real_[k], imag_[k]) / windowSum_;
        powerSum_[k] += magnitude * magnitude;
    }
    ++windows_;
    return true;
}

SpectrumResult SpectrumAccumulator::Finish() const {
    SpectrumResult result;
    result.sampleRate = sampleRate_;
    result.fftSize = fftSize_;
    result.windows = windows_;
    result.power.assign(powerSum_.size(), 0.0f);
    if (windows_ != 0) {
        for (std::size_t k = 0; k < powerSum_.size(); ++k)
            result.power[k] = static_cast<float>(powerSum_[k] / static_cast<double>(windows_));
    }
    return result;
}

void SpectrumAccumulator::Reset() {
    std::fill(powerSum_.begin(), powerSum_.end(), 0.0);
    windows_ = 0;
}

bool BandLayout::Valid() const {
    return bands >= 1 && bands <= 4096 && std::isfinite(minHz) && minHz > 0 && std::isfinite(maxHz) &&
           maxHz > minHz;
}

double BandLayout::EdgeHz(std::uint32_t i) const {
    if (!Valid() || i > bands) return 0;
    if (i == 0) return minHz;
    if (i == bands) return maxHz;
    return minHz * std::pow(static_cast<double>(maxHz) / minHz, static_cast<double>(i) / bands);
}

double BandLayout::CenterHz(std::uint32_t i) const {
    if (!Valid() || i >= bands) return 0;
    return minHz * std::pow(static_cast<double>(maxHz) / minHz, (i + 0.5) / bands);
}

double BandLayout::PositionOf(double hz) const {
    if (!(hz > 0) || !Valid()) return 0;
    return bands * std::log(hz / minHz) / std::log(static_cast<double>(maxHz) / minHz);
}

float BandLevelFromPower(double power, float floorDb, float ceilDb) {
    if (!(power > 1e-30) || !(ceilDb > floorDb)) return 0;
    const double level = (10.0 * std::log10(power) - floorDb) / (static_cast<double>(ceilDb) - floorDb);
    return static_cast<float>(std::clamp(level, 0.0, 1.0));
}

float BandLevelFromAmplitude(double amplitude, float floorDb, float ceilDb) {
    return BandLevelFromPower(amplitude * amplitude, floorDb, ceilDb);
}

float DecibelsFromBandLevel(float level, float floorDb, float ceilDb) {
    if (!(ceilDb > floorDb)) return floorDb;
    return floorDb + std::clamp(level, 0.0f, 1.0f) * (ceilDb - floorDb);
}

bool MapSpectrumToBands(const SpectrumResult& result, const BandLayout& layout, std::span<float> out,
                        float floorDb, float ceilDb) {
    if (result.sampleRate == 0 || result.fftSize <= 1 || result.power.size() != result.fftSize / 2 + 1 ||
        result.windows == 0 || !layout.Valid() || out.size() != layout.bands) {
        return false;
    }
    const double binHz = static_cast<double>(result.sampleRate) / static_cast<double>(result.fftSize);
    const double bins = static_cast<double>(result.power.size());
    for (std::uint32_t i = 0; i < layout.bands; ++i) {
        const double lo = layout.EdgeHz(i) / binHz;
        const double hi = layout.EdgeHz(i + 1) / binHz;
        if (lo >= bins - 1) {
            out[i] = 0;
            continue;
        }
        const double nearestLo = std::floor(lo + 0.5);
        const auto first = static_cast<std::size_t>(std::clamp(nearestLo, 0.0, bins - 1));
        const auto last =
            static_cast<std::size_t>(std::min(std::max(std::floor(hi + 0.5), nearestLo), bins - 1));
        double sum = 0;
        for (std::size_t k = first; k <= last; ++k) sum += result.power[k];
        const double mean = last >= first ? sum / static_cast<double>(last - first + 1) : 0.0;
        out[i] = BandLevelFromPower(mean, floorDb, ceilDb);
    }
    return true;
}

bool ResampleBands(std::span<const float> source, const BandLayout& sourceLayout,
                   const BandLayout& targetLayout, std::span<float> target) {
    if (!sourceLayout.Valid() || !targetLayout.Valid() || source.size() != sourceLayout.bands ||
        target.size() != targetLayout.bands) {
        return false;
    }
    const double count = sourceLayout.bands;
    for (std::uint32_t i = 0; i < targetLayout.bands; ++i) {
        const double lo = std::max(sourceLayout.PositionOf(targetLayout.EdgeHz(i)), 0.0);
        const double hi = std::min(sourceLayout.PositionOf(targetLayout.EdgeHz(i + 1)), count);
        double sum = 0, weights = 0;
        if (hi > lo) {
            const auto end = static_cast<std::size_t>(std::min(std::ceil(hi), count));
            for (auto j = static_cast<std::size_t>(std::floor(lo)); j < end; ++j) {
                const double weight = std::min(j + 1.0, hi) - std::max(static_cast<double>(j), lo);
                if (weight > 0) {
                    sum += source[j] * weight;
                    weights += weight;
                }
            }
        }
        target[i] = weights > 0 ? static_cast<float>(sum / weights) : 0.0f;
    }
    return true;
}

void SmoothBands(std::span<float> values, float amount, std::span<float> scratch) {
    const std::size_t n = values.size();
    if (n < 3 || !(amount > 0) || scratch.size() < n) return;
    const float a = std::min(amount, 1.0f);
    const float side = a / 4, centre = 1 - 2 * side;
    const int passes = static_cast<int>(2 * a + 0.0001f) + 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t k = 0; k < n; ++k) {
            const float left = values[k == 0 ? 0 : k - 1];
            const float right = values[k + 1 == n ? k : k + 1];
            scratch[k] = side * left + centre * values[k] + side * right;
        }
        std::copy_n(scratch.begin(), n, values.begin());
    }
}

namespace {

float NonNegative(float seconds) {
    return seconds > 0 ? seconds : 0.0f;
}

}  // namespace

void BandBallistics::Resize(std::size_t bandCount) {
    levels_.assign(bandCount, 0.0f);
    peaks_.assign(bandCount, 0.0f);
    holdElapsed_.assign(bandCount, 0.0f);
}

void BandBallistics::Reset() {
    Resize(levels_.size());
}

void BandBallistics::SetAttackSeconds(float seconds) {
    attackSeconds_ = NonNegative(seconds);
}

void BandBallistics::SetReleaseSeconds(float seconds) {
    releaseSeconds_ = NonNegative(seconds);
}

void BandBallistics::SetPeakHold(float holdSeconds, float fallSeconds) {
    peakHoldSeconds_ = NonNegative(holdSeconds);
    peakFallSeconds_ = NonNegative(fallSeconds);
}

void BandBallistics::Update(std::span<const float> targets, float dtSeconds) {
    if (!(dtSeconds > 0) || targets.size() != levels_.size()) return;
    const float up = attackSeconds_ == 0 ? 1.0f : dtSeconds / attackSeconds_;
    const float down = releaseSeconds_ == 0 ? 1.0f : dtSeconds / releaseSeconds_;
    const float fall = peakFallSeconds_ == 0 ? 1.0f : dtSeconds / peakFallSeconds_;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const float t = std::isfinite(targets[i]) ? std::clamp(targets[i], 0.0f, 1.0f) : 0.0f;
        float& level = levels_[i];
        level = t <= level ? std::max(level - down, t) : std::min(level + up, t);
        if (peakHoldSeconds_ <= 0 || level >= peaks_[i]) {
            peaks_[i] = level;
            holdElapsed_[i] = 0;
        } else {
            holdElapsed_[i] += dtSeconds;
            if (holdElapsed_[i] > peakHoldSeconds_) peaks_[i] = std::max(peaks_[i] - fall, level);
        }
    }
}

}  // namespace vy::audio
