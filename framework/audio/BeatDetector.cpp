#include "framework/audio/BeatDetector.h"

#include <algorithm>
#include <cmath>

namespace vy::audio {

namespace {

constexpr std::size_t kWindow = 1024;
constexpr std::size_t kHop = 512;
// The most marks a beat list may hold; also bounds the marking loop for any subdivision.
constexpr std::uint64_t kMaxMarks = 1'000'000;

bool UsableParams(const BeatDetectParams& p) {
    return p.minBpm >= 20 && p.maxBpm > p.minBpm && p.maxBpm <= 400 && p.threshold >= 0 && p.threshold <= 1 &&
           p.subdivision > 0;
}

}  // namespace

BeatDetector::OnsetAccumulator::OnsetAccumulator(std::uint32_t sampleRate)
    : spectrum_(sampleRate, kWindow), sampleRate_(sampleRate), valid_(sampleRate != 0 && spectrum_.Valid()) {}

void BeatDetector::OnsetAccumulator::Push(std::span<const float> samples) {
    if (!valid_ || samples.empty()) return;
    for (float sample : samples) pending_.push_back(std::isfinite(sample) ? sample : 0.0f);
    samples_ += samples.size();
    std::size_t position = 0;
    while (pending_.size() - position >= kWindow) {
        AddWindow(std::span<const float>(pending_).subspan(position, kWindow));
        position += kHop;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(position));
}

void BeatDetector::OnsetAccumulator::AddWindow(std::span<const float> window) {
    spectrum_.Reset();
    if (!spectrum_.AddWindow(window)) return;
    const SpectrumResult result = spectrum_.Finish();
    if (result.sampleRate == 0 || result.fftSize <= 1 || result.power.size() != kWindow / 2 + 1 ||
        result.windows != 1) {
        return;
    }
    std::vector<float>& magnitudes = current_;
    magnitudes.resize(result.power.size());
    double flux = 0;
    for (std::size_t k = 0; k < magnitudes.size(); ++k) {
        magnitudes[k] = std::sqrt(std::max(result.power[k], 0.0f));
        if (!previous_.empty()) flux += std::max(magnitudes[k] - previous_[k], 0.0f);
    }
    envelope_.push_back(static_cast<float>(flux));
    std::swap(previous_, current_);
}

std::vector<float> BeatDetector::OnsetAccumulator::Envelope() const {
    if (!valid_) return {};
    const std::size_t n = envelope_.size();
    const auto reach = static_cast<std::size_t>(std::max(static_cast<double>(sampleRate_) / kHop, 1.0));
    std::vector<double> prefix(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + envelope_[i];
    std::vector<float> adaptive(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t lo = i > reach ? i - reach : 0;
        const std::size_t hi = std::min(n - 1, i + reach);
        const double mean = (prefix[hi + 1] - prefix[lo]) / static_cast<double>(hi - lo + 1);
        adaptive[i] = static_cast<float>(std::max(envelope_[i] - mean, 0.0));
    }
    return adaptive;
}

BeatDetectResult BeatDetector::OnsetAccumulator::Finish(const BeatDetectParams& params) const {
    if (!UsableParams(params) || !valid_) return {};
    const std::vector<float> e = Envelope();
    const std::size_t n = e.size();
    if (n < 16) return {};
    const double hopsPerMinute = static_cast<double>(sampleRate_) / kHop * 60.0;
    const double minLagReal = std::floor(hopsPerMinute / params.maxBpm);
    const double maxLagReal = std::ceil(hopsPerMinute / params.minBpm);
    if (minLagReal < 1 || maxLagReal <= minLagReal || maxLagReal >= static_cast<double>(n)) return {};
    const auto minLag = static_cast<std::size_t>(minLagReal);
    const auto maxLag = static_cast<std::size_t>(maxLagReal);

    auto autocorrelation = [&](std::size_t k) {
        if (k >= n) return 0.0;
        double sum = 0;
        for (std::size_t a = 0; a + k < n; ++a) sum += static_cast<double>(e[a]) * e[a + k];
        return sum / static_cast<double>(n - k);
    };
    double best = -1, scoreSum = 0;
    std::size_t period = 0;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        const double score =
            autocorrelation(lag) + 0.5 * autocorrelation(2 * lag) + 0.25 * autocorrelation(3 * lag);
        scoreSum += score;
        if (score > best) {
            best = score;
            period = lag;
        }
    }
    if (!(best > 0)) return {};
    BeatDetectResult result;
    const double meanScore = scoreSum / static_cast<double>(maxLag - minLag + 1);
    result.confidence = meanScore > 0 ? std::min((best - meanScore) / (best + 1e-9), 1.0) : 0.0;
    result.bpm = hopsPerMinute / static_cast<double>(period);

    std::size_t phase = 0;
    double phaseBest = -1;
    for (std::size_t o = 0; o < period; ++o) {
        double sum = 0;
        for (std::size_t y = o; y < n; y += period) sum += e[y];
        if (sum > phaseBest) {
            phaseBest = sum;
            phase = o;
        }
    }

    double total = 0;
    for (float value : e) total += value;
    const double snap = total / static_cast<double>(n) * (0.5 + 1.5 * params.threshold);
    const double radius = std::max(0.1 * static_cast<double>(period), 1.0);
    std::vector<double> placed;
    for (std::size_t y = phase; y < n; y += period) {
        const auto lo = static_cast<std::size_t>(std::max(static_cast<double>(y) - radius, 0.0));
        const auto hi =
            static_cast<std::size_t>(std::min(static_cast<double>(y) + radius, static_cast<double>(n - 1)));
        std::size_t at = y;
        for (std::size_t h = lo; h <= hi; ++h) {
            if (e[h] > e[at]) at = h;
        }
        placed.push_back(static_cast<double>(e[at] >= snap ? at : y));
    }

    const double secondsPerHop = static_cast<double>(kHop) / sampleRate_;
    const double count = static_cast<double>(placed.size());
    for (std::uint64_t m = 0; m < kMaxMarks; ++m) {
        const double x = static_cast<double>(m) / params.subdivision;
        if (!(x < count)) break;
        const auto i = static_cast<std::size_t>(std::floor(x));
        const double gap = i + 1 < placed.size() ? placed[i + 1] - placed[i] : static_cast<double>(period);
        const double time = (placed[i] + (x - static_cast<double>(i)) * gap) * secondsPerHop;
        if (result.beats.empty() || time > result.beats.back() + 0.000001) result.beats.push_back(time);
    }
    return result;
}

std::vector<float> BeatDetector::OnsetEnvelope(std::span<const float> samples, std::uint32_t sampleRate) {
    OnsetAccumulator accumulator(sampleRate);
    accumulator.Push(samples);
    return accumulator.Envelope();
}

BeatDetectResult BeatDetector::Analyze(std::span<const float> samples, std::uint32_t sampleRate,
                                       const BeatDetectParams& params) {
    OnsetAccumulator accumulator(sampleRate);
    if (!accumulator.Valid()) return {};
    accumulator.Push(samples);
    return accumulator.Finish(params);
}

}  // namespace vy::audio
