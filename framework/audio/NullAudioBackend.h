#pragma once

#include "framework/audio/AudioRenderCore.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vy::audio {

// An output device with no sound server behind it: a thread paced by the steady clock drains the ring
// in blocks of kBlockFrames and throws the audio away, so real-time code can run where no server is.
class NullAudioBackend final : public AudioOutputDeviceBase {
public:
    static constexpr std::uint32_t kBlockFrames = 256;

    ~NullAudioBackend() override;

    bool Start(int sampleRate, int channels, AudioRingBuffer* ring) override;
    void SetPreferredDevice(std::string) override {}
    void Stop() override;
    bool Running() const override { return running_.load(std::memory_order_acquire); }

private:
    void Run(int sampleRate);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<bool> running_{false};
    std::vector<float> block_;
    std::thread thread_;
};

}  // namespace vy::audio
