#include "framework/audio/NullAudioBackend.h"

namespace vy::audio {

NullAudioBackend::~NullAudioBackend() {
    Stop();
}

bool NullAudioBackend::Start(int sampleRate, int channels, AudioRingBuffer* ring) {
    Stop();
    if (!BeginStart(sampleRate, channels, ring)) return false;
    block_.assign(std::size_t{kBlockFrames} * static_cast<std::size_t>(channels), 0.0f);
    stopping_ = false;
    running_.store(true, std::memory_order_release);
    thread_ = std::thread([this, sampleRate] { Run(sampleRate); });
    return true;
}

void NullAudioBackend::Run(int sampleRate) {
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(kBlockFrames) / sampleRate));
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        core_.RenderBlock(block_.data(), kBlockFrames, std::chrono::steady_clock::now());
        // Paced against the schedule, not the last wake, so the played-frame clock keeps real time.
        next += period;
        std::unique_lock lock(mutex_);
        if (wake_.wait_until(lock, next, [this] { return stopping_; })) return;
    }
}

void NullAudioBackend::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    running_.store(false, std::memory_order_release);
    core_.End();
}

}  // namespace vy::audio
