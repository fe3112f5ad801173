#pragma once

#include "framework/audio/AudioDevice.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace vy::audio {

class AudioRingBuffer;

// The newest clock sample: frames heard at `timeNs` (steady clock), written by one render block of
// `callbackFrames` frames. A zero time means no block has run yet.
struct AudioClockSample {
    std::uint64_t frames = 0;
    std::int64_t timeNs = 0;
    int sampleRate = 0;
    std::uint32_t callbackFrames = 0;
};

// The real-time half of an output device: each block drains the ring into the device's buffer, raises
// the peaks, counts underruns and played frames and publishes the clock sample. RenderBlock takes no
// lock, allocates nothing and makes no system call; every other operation may run on any thread.
class AudioRenderCore {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Owner, while no block runs: counters, levels and clock start again from zero.
    void Begin(AudioRingBuffer* ring, int sampleRate, int channels);
    // Owner, while no block runs: forgets the ring.
    void End() { ring_ = nullptr; }

    // Fills `frames` interleaved frames of `out`: what the ring holds, then silence. Returns the
    // frames taken from the ring.
    std::uint32_t RenderBlock(float* out, std::uint32_t frames, TimePoint now);

    // Frames between the block being written and the listener.
    void SetLatencyFrames(std::uint64_t frames) { latencyFrames_.store(frames, std::memory_order_release); }
    std::uint64_t LatencyFrames() const { return latencyFrames_.load(std::memory_order_acquire); }

    std::uint64_t PlayedFrames() const;
    std::uint64_t PlayedFramesAt(TimePoint time) const;
    std::uint64_t Underruns() const { return underruns_.load(std::memory_order_acquire); }
    AudioDeviceLevels TakeLevels();
    AudioClockSample ClockSample() const;

private:
    void PublishClock(const AudioClockSample& sample);

    AudioRingBuffer* ring_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::atomic<std::uint64_t> playedFrames_{0};
    std::atomic<std::uint64_t> latencyFrames_{0};
    std::atomic<std::uint64_t> underruns_{0};
    // A sequence lock: odd while the block rewrites the fields. The fields are atomics themselves,
    // because readers on other threads load them while the block may be storing.
    std::atomic<std::uint64_t> clockSequence_{0};
    std::atomic<std::uint64_t> clockFrames_{0};
    std::atomic<std::int64_t> clockTimeNs_{0};
    std::atomic<int> clockRate_{0};
    std::atomic<std::uint32_t> clockCallbackFrames_{0};
    std::atomic<int> levelChannels_{0};
    std::array<std::atomic<float>, kMaxAudioDeviceChannels> peaks_{};
};

// What the output devices share: the render core, the answers of a device that only plays, the last
// error and the stop reason.
class AudioOutputDeviceBase : public AudioDevice {
public:
    bool StartCapture(int sampleRate, int channels, AudioRingBuffer* ring) override;
    std::uint64_t PlayedFrames() const override { return core_.PlayedFrames(); }
    std::uint64_t PlayedFramesAt(TimePoint time) const override { return core_.PlayedFramesAt(time); }
    std::uint64_t CapturedFrames() const override { return 0; }
    TimePoint FirstCapturedSampleTime() const override { return {}; }
    void ResetFirstCapturedSampleTime() override {}
    std::uint64_t Underruns() const override { return core_.Underruns(); }
    std::uint64_t Overruns() const override { return 0; }
    AudioDeviceLevels TakeLevels() override { return core_.TakeLevels(); }
    const std::string& LastError() const override { return lastError_; }
    std::string StopReason() const override;

protected:
    // The checks and resets every start begins with; false with LastError set for a bad format.
    bool BeginStart(int sampleRate, int channels, AudioRingBuffer* ring);
    bool Fail(std::string sentence);
    // Sets the stop reason unless one is already set.
    void NoteStopReason(const char* reason);

    AudioRenderCore core_;
    std::string lastError_;

private:
    mutable std::mutex stopReasonMutex_;
    std::string stopReason_;
};

}  // namespace vy::audio
