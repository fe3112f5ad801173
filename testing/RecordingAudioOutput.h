#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/audio/AudioRenderCore.h"
#include "framework/audio/AudioRingBuffer.h"

namespace kvr::testing {

// An output device that keeps what it plays: a thread drains the ring in blocks of 256 frames as soon as
// a whole block (or the end of the stream) is there, so no underrun silence enters the recording, and
// appends every frame taken from the ring. The played-frame clock counts as a real device's does.
class RecordingAudioOutput final : public vy::audio::AudioOutputDeviceBase {
public:
    static constexpr std::uint32_t kBlockFrames = 256;

    ~RecordingAudioOutput() override { Stop(); }

    bool Start(int sampleRate, int channels, vy::audio::AudioRingBuffer* ring) override {
        Stop();
        if (!BeginStart(sampleRate, channels, ring)) return false;
        ring_ = ring;
        channels_ = channels;
        stopping_.store(false);
        running_.store(true);
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    void SetPreferredDevice(std::string) override {}
    void Stop() override {
        stopping_.store(true);
        if (thread_.joinable()) thread_.join();
        running_.store(false);
        core_.End();
    }
    bool Running() const override { return running_.load(); }

    std::vector<float> Recorded() const {
        std::lock_guard lock(mutex_);
        return recorded_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        recorded_.clear();
    }

private:
    void Run() {
        std::vector<float> block(std::size_t{kBlockFrames} * static_cast<std::size_t>(channels_));
        while (!stopping_.load()) {
            if (ring_->ReadableFrames() < kBlockFrames && !ring_->EndOfStream()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            const std::uint32_t taken =
                core_.RenderBlock(block.data(), kBlockFrames, std::chrono::steady_clock::now());
            std::lock_guard lock(mutex_);
            recorded_.insert(recorded_.end(), block.begin(),
                             block.begin() + static_cast<std::ptrdiff_t>(taken) * channels_);
        }
    }

    vy::audio::AudioRingBuffer* ring_ = nullptr;
    int channels_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> running_{false};
    mutable std::mutex mutex_;
    std::vector<float> recorded_;
    std::thread thread_;
};

}  // namespace kvr::testing
