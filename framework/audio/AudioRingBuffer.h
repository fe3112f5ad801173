#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace vy::audio {

// Bounded single-producer single-consumer queue of interleaved float frames: the only structure that
// real-time audio code shares with the rest of the program. One thread writes, one other thread
// reads; neither blocks, locks or allocates. The owner keeps it alive longer than both sides.
class alignas(64) AudioRingBuffer {
public:
    // A capacity or channel count below 1 becomes 1.
    AudioRingBuffer(std::uint64_t capacityFrames, int channels);
    AudioRingBuffer(const AudioRingBuffer&) = delete;
    AudioRingBuffer& operator=(const AudioRingBuffer&) = delete;

    std::uint64_t Capacity() const { return capacity_; }
    int Channels() const { return channels_; }

    // Either side; the answer was true at some moment.
    std::uint64_t ReadableFrames() const;
    std::uint64_t WritableFrames() const;
    std::uint64_t WritableFrameCount(std::uint64_t readCounter, std::uint64_t writeCounter,
                                     std::uint64_t requested) const;

    // Producer. Each returns the frames taken; frames beyond the free space are left to the caller.
    std::uint64_t Write(const float* interleaved, std::uint64_t frames);
    // A null plane stores silence for its channel.
    std::uint64_t WritePlanar(const float* const* planes, std::uint64_t frames);
    std::uint64_t WriteSilence(std::uint64_t frames);
    // Set once the producer has written its last frame: a short read is then the end, not an underrun.
    void SetEndOfStream(bool ended) { endOfStream_.store(ended, std::memory_order_release); }

    // Consumer. The destination beyond the frames read is left as it was.
    std::uint64_t Read(float* interleaved, std::uint64_t frames);
    // A null plane drops its channel; the frames are consumed all the same.
    std::uint64_t ReadPlanar(float* const* planes, std::uint64_t frames);
    bool EndOfStream() const { return endOfStream_.load(std::memory_order_acquire); }

    // Owner, only while neither side runs.
    void Reset();

private:
    template <typename CopyIn>
    std::uint64_t Produce(std::uint64_t frames, CopyIn copyIn);

    const std::uint64_t capacity_;
    const int channels_;
    std::vector<float> storage_;
    // Total frames ever consumed and produced; never reduced modulo the capacity. Each sits on its own
    // cache line so the two sides' stores do not contend.
    alignas(64) std::atomic<std::uint64_t> read_{0};
    alignas(64) std::atomic<std::uint64_t> write_{0};
    std::atomic<bool> endOfStream_{false};
};

}  // namespace vy::audio
