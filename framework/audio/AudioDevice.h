#pragma once

#include "framework/audio/AudioDeviceList.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace vy::audio {

class AudioRingBuffer;

inline constexpr int kMaxAudioDeviceChannels = 32;

// Per-channel peaks: entry i is the largest absolute sample of channel i since the previous take.
struct AudioDeviceLevels {
    int channels = 0;
    std::array<float, kMaxAudioDeviceChannels> peaks{};
};

// A sound device that plays frames it pulls from a ring, or captures frames into one. Start and Stop
// come from the owner's thread; the counters, the clock and the levels may be read from any thread.
class AudioDevice {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A new, stopped output device with no preferred device.
    static std::unique_ptr<AudioDevice> Create();

    virtual ~AudioDevice() = default;
    // Plays from the ring, whose channel count must equal `channels`; false with LastError set.
    virtual bool Start(int sampleRate, int channels, AudioRingBuffer* ring) = 0;
    virtual bool StartCapture(int sampleRate, int channels, AudioRingBuffer* ring) = 0;
    // Captures the system's own playback.
    virtual bool StartLoopback(int sampleRate, int channels, AudioRingBuffer* ring);
    // Used at the next start; empty means the system default.
    virtual void SetPreferredDevice(std::string id) = 0;
    // The device actually opened; the empty info when stopped.
    virtual AudioDeviceInfo ActiveDevice() const;
    virtual void Stop() = 0;
    virtual void RequestStop();
    virtual bool Running() const = 0;
    // Frames heard so far.
    virtual std::uint64_t PlayedFrames() const = 0;
    // Frames heard at a given moment, from the latest clock sample.
    virtual std::uint64_t PlayedFramesAt(TimePoint time) const;
    virtual std::uint64_t CapturedFrames() const = 0;
    // Arrival of the first captured frame since the last reset; the zero time point means none.
    virtual TimePoint FirstCapturedSampleTime() const = 0;
    virtual void ResetFirstCapturedSampleTime() = 0;
    // Callbacks the ring could not fill.
    virtual std::uint64_t Underruns() const = 0;
    // Deliveries the ring could not take.
    virtual std::uint64_t Overruns() const = 0;
    // Peaks since the previous call; resets them.
    virtual AudioDeviceLevels TakeLevels() = 0;
    // One sentence about the last failed start.
    virtual const std::string& LastError() const = 0;
    // Why a running device stopped by itself; empty otherwise.
    virtual std::string StopReason() const = 0;
};

// Audio-session hooks: this platform has no audio session to negotiate, so they are fixed answers.
bool ActivatePlaybackSession();
bool ActivateCaptureSession();
void DeactivatePlaybackSession();
bool PlaybackSessionActive();
// True when a session event was pending; none ever is here.
bool TakePlaybackSessionEvent();

}  // namespace vy::audio
