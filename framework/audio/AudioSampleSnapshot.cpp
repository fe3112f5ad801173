#include "framework/audio/AudioSampleSnapshot.h"

#include <algorithm>
#include <cmath>

namespace vy::audio {

bool AudioSampleSnapshot::PublishInterleaved(const float* samples, std::uint64_t frames, int channels) {
    if (!samples || frames == 0 || channels <= 0) return false;
    const std::int32_t latest = latest_.load(std::memory_order_acquire);
    Slot* slot = nullptr;
    std::int32_t index = -1;
    for (std::int32_t step = latest < 0 ? 0 : 1; step <= 2 && !slot; ++step) {
        const std::int32_t candidate = latest < 0 ? step : (latest + step) % 3;
        std::uint8_t expected = kFree;
        if (slots_[candidate].state.compare_exchange_strong(expected, kWriting)) {
            slot = &slots_[candidate];
            index = candidate;
        }
    }
    if (!slot) return false;
    const auto inChannels = static_cast<std::uint64_t>(channels);
    const std::uint64_t kept = std::min<std::uint64_t>(inChannels, kSampleSnapshotMaxChannels);
    const std::uint64_t count = std::min<std::uint64_t>(frames, kSampleSnapshotMaxFrames);
    const float* first = samples + (frames - count) * inChannels;
    for (std::uint64_t f = 0; f < count; ++f) {
        for (std::uint64_t c = 0; c < kept; ++c)
            slot->window.samples[f * kept + c] = first[f * inChannels + c];
    }
    slot->window.channels = kept;
    slot->window.frames = count;
    slot->window.sequence = nextSequence_.fetch_add(1);
    slot->state.store(kFree, std::memory_order_release);
    latest_.store(index, std::memory_order_release);
    return true;
}

bool AudioSampleSnapshot::ReadLatest(AudioSampleWindow& window) const {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::int32_t latest = latest_.load(std::memory_order_acquire);
        if (latest < 0) return false;
        const Slot& slot = slots_[latest];
        std::uint8_t expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kReading)) continue;
        if (latest_.load(std::memory_order_acquire) != latest) {
            slot.state.store(kFree, std::memory_order_release);
            continue;
        }
        window.sequence = slot.window.sequence;
        window.channels = slot.window.channels;
        window.frames = slot.window.frames;
        std::copy_n(slot.window.samples.begin(), window.frames * window.channels, window.samples.begin());
        slot.state.store(kFree, std::memory_order_release);
        return window.sequence != 0 && window.frames != 0 && (window.channels == 1 || window.channels == 2);
    }
    return false;
}

void AudioSampleSnapshot::Clear() {
    latest_.store(-1, std::memory_order_release);
}

StereoPhase AnalyzeStereoPhase(const float* samples, std::uint64_t frames, int channels) {
    if (!samples || frames == 0 || channels <= 0) return {};
    const auto stride = static_cast<std::uint64_t>(channels);
    double ll = 0, rr = 0, lr = 0, mm = 0, ss = 0;
    for (std::uint64_t f = 0; f < frames; ++f) {
        const double left = samples[f * stride];
        const double right = channels == 1 ? left : samples[f * stride + 1];
        if (!std::isfinite(left) || !std::isfinite(right)) continue;
        const double mid = (left + right) / 2, side = (left - right) / 2;
        ll += left * left;
        rr += right * right;
        lr += left * right;
        mm += mid * mid;
        ss += side * side;
    }
    constexpr double kTiny = 2.220446049250313e-16;
    if (ll + rr <= kTiny) return {};
    StereoPhase phase;
    phase.valid = true;
    const double h = std::sqrt(ll * rr);
    phase.correlation = h > kTiny ? static_cast<float>(std::clamp(lr / h, -1.0, 1.0)) : 0.0f;
    phase.midRms = static_cast<float>(std::sqrt(mm / static_cast<double>(frames)));
    phase.sideRms = static_cast<float>(std::sqrt(ss / static_cast<double>(frames)));
    return phase;
}

StereoPhase AnalyzeStereoPhase(const AudioSampleWindow& window) {
    if (window.sequence == 0 || window.frames == 0 || window.frames > kSampleSnapshotMaxFrames ||
        (window.channels != 1 && window.channels != 2)) {
        return {};
    }
    return AnalyzeStereoPhase(window.samples.data(), window.frames, static_cast<int>(window.channels));
}

}  // namespace vy::audio
