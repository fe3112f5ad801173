#include "framework/audio/AudioRenderCore.h"

#include "framework/audio/AudioRingBuffer.h"

#include <algorithm>
#include <cmath>

namespace vy::audio {

namespace {

constexpr int kClockReadAttempts = 3;

std::int64_t SteadyNanoseconds(AudioRenderCore::TimePoint time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

void RaisePeak(std::atomic<float>& peak, float value) {
    float current = peak.load(std::memory_order_relaxed);
    while (value > current && !peak.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
}

}  // namespace

void AudioRenderCore::Begin(AudioRingBuffer* ring, int sampleRate, int channels) {
    ring_ = ring;
    sampleRate_ = sampleRate;
    channels_ = channels;
    latencyFrames_.store(0, std::memory_order_release);
    playedFrames_.store(0, std::memory_order_release);
    underruns_.store(0, std::memory_order_release);
    PublishClock({});
    levelChannels_.store(std::clamp(channels, 0, kMaxAudioDeviceChannels), std::memory_order_release);
    for (auto& peak : peaks_) peak.store(0.0f, std::memory_order_relaxed);
}

std::uint32_t AudioRenderCore::RenderBlock(float* out, std::uint32_t frames, TimePoint now) {
    const std::size_t channels = static_cast<std::size_t>(std::max(channels_, 1));
    std::uint64_t n = 0;
    if (ring_ != nullptr && out != nullptr) {
        n = ring_->Read(out, frames);
        const int levelChannels = levelChannels_.load(std::memory_order_relaxed);
        if (n > 0 && levelChannels > 0) {
            std::array<float, kMaxAudioDeviceChannels> block{};
            const float* sample = out;
            for (std::uint64_t i = 0; i < n; ++i, sample += channels) {
                for (int c = 0; c < levelChannels; ++c) block[c] = std::max(block[c], std::fabs(sample[c]));
            }
            for (int c = 0; c < levelChannels; ++c) RaisePeak(peaks_[c], block[c]);
        }
    }
    if (out != nullptr) std::fill(out + n * channels, out + std::size_t{frames} * channels, 0.0f);
    // One underrun per block whatever the shortfall; a short read after the producer's last frame is
    // the end of the stream.
    if (n < frames && (ring_ == nullptr || !ring_->EndOfStream())) {
        underruns_.fetch_add(1, std::memory_order_relaxed);
    }
    // Every frame handed to the device counts, silence included.
    const std::uint64_t old = playedFrames_.fetch_add(frames, std::memory_order_release);
    const std::uint64_t latency = latencyFrames_.load(std::memory_order_acquire);
    const std::uint64_t rendered = old + frames;
    PublishClock({rendered > latency ? rendered - latency : 0, SteadyNanoseconds(now), sampleRate_, frames});
    return static_cast<std::uint32_t>(n);
}

void AudioRenderCore::PublishClock(const AudioClockSample& sample) {
    clockSequence_.fetch_add(1, std::memory_order_acq_rel);
    // Release stores paired with the readers' acquire loads: a reader that sees any of them also sees
    // the odd sequence when it checks again. (No fences: ThreadSanitizer cannot follow them.)
    clockFrames_.store(sample.frames, std::memory_order_release);
    clockTimeNs_.store(sample.timeNs, std::memory_order_release);
    clockRate_.store(sample.sampleRate, std::memory_order_release);
    clockCallbackFrames_.store(sample.callbackFrames, std::memory_order_release);
    clockSequence_.fetch_add(1, std::memory_order_release);
}

AudioClockSample AudioRenderCore::ClockSample() const {
    for (int attempt = 0; attempt < kClockReadAttempts; ++attempt) {
        const std::uint64_t before = clockSequence_.load(std::memory_order_acquire);
        if (before % 2 != 0) continue;
        AudioClockSample sample{
            clockFrames_.load(std::memory_order_acquire), clockTimeNs_.load(std::memory_order_acquire),
            clockRate_.load(std::memory_order_acquire), clockCallbackFrames_.load(std::memory_order_acquire)};
        if (clockSequence_.load(std::memory_order_relaxed) == before) return sample;
    }
    // A block keeps rewriting the sample: the frames alone are still a fair answer.
    AudioClockSample framesOnly;
    framesOnly.frames = clockFrames_.load(std::memory_order_acquire);
    return framesOnly;
}

std::uint64_t AudioRenderCore::PlayedFrames() const {
    const std::uint64_t played = playedFrames_.load(std::memory_order_acquire);
    const std::uint64_t latency = latencyFrames_.load(std::memory_order_acquire);
    return played > latency ? played - latency : 0;
}

std::uint64_t AudioRenderCore::PlayedFramesAt(TimePoint time) const {
    const AudioClockSample sample = ClockSample();
    const std::int64_t at = SteadyNanoseconds(time);
    if (sample.timeNs != 0 && sample.sampleRate > 0 && at > sample.timeNs) {
        double advance = static_cast<double>(at - sample.timeNs) * 1e-9 * sample.sampleRate;
        // Beyond one block the next block's sample is the better answer; never run ahead of it.
        if (sample.callbackFrames != 0)
            advance = std::min(advance, static_cast<double>(sample.callbackFrames));
        return sample.frames + static_cast<std::uint64_t>(advance);
    }
    return sample.frames;
}

AudioDeviceLevels AudioRenderCore::TakeLevels() {
    AudioDeviceLevels levels;
    levels.channels = levelChannels_.load(std::memory_order_acquire);
    for (int c = 0; c < levels.channels; ++c)
        levels.peaks[c] = peaks_[c].exchange(0.0f, std::memory_order_acq_rel);
    return levels;
}

namespace {

constexpr const char* kInvalidFormat = "The audio output format is invalid.";
constexpr const char* kPlaybackOnly = "This audio device provides playback only.";

}  // namespace

bool AudioOutputDeviceBase::StartCapture(int, int, AudioRingBuffer*) {
    return Fail(kPlaybackOnly);
}

std::string AudioOutputDeviceBase::StopReason() const {
    std::lock_guard lock(stopReasonMutex_);
    return stopReason_;
}

bool AudioOutputDeviceBase::BeginStart(int sampleRate, int channels, AudioRingBuffer* ring) {
    if (channels < 1 || channels > kMaxAudioDeviceChannels || sampleRate <= 0 || ring == nullptr ||
        ring->Channels() != channels) {
        return Fail(kInvalidFormat);
    }
    core_.Begin(ring, sampleRate, channels);
    lastError_.clear();
    std::lock_guard lock(stopReasonMutex_);
    stopReason_.clear();
    return true;
}

bool AudioOutputDeviceBase::Fail(std::string sentence) {
    lastError_ = std::move(sentence);
    return false;
}

void AudioOutputDeviceBase::NoteStopReason(const char* reason) {
    std::lock_guard lock(stopReasonMutex_);
    if (stopReason_.empty()) stopReason_ = reason;
}

}  // namespace vy::audio
