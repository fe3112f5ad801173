#include "framework/audio/AudioRingBuffer.h"

#include <algorithm>
#include <cstring>

namespace vy::audio {

AudioRingBuffer::AudioRingBuffer(std::uint64_t capacityFrames, int channels)
    : capacity_(std::max<std::uint64_t>(capacityFrames, 1)),
      channels_(std::max(channels, 1)),
      storage_(static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(channels_), 0.0f) {}

std::uint64_t AudioRingBuffer::ReadableFrames() const {
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    const std::uint64_t write = write_.load(std::memory_order_acquire);
    return write - read;
}

std::uint64_t AudioRingBuffer::WritableFrames() const {
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    const std::uint64_t write = write_.load(std::memory_order_acquire);
    return capacity_ + read - write;
}

std::uint64_t AudioRingBuffer::WritableFrameCount(std::uint64_t readCounter, std::uint64_t writeCounter,
                                                  std::uint64_t requested) const {
    return std::min(readCounter + capacity_ - writeCounter, requested);
}

// copyIn(slot, offset, count) fills `count` frames starting at storage slot `slot` with source frames
// starting at `offset`; it is called at most twice, the second time for the part that wraps to slot 0.
template <typename CopyIn>
std::uint64_t AudioRingBuffer::Produce(std::uint64_t frames, CopyIn copyIn) {
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    const std::uint64_t write = write_.load(std::memory_order_relaxed);
    const std::uint64_t n = WritableFrameCount(read, write, frames);
    const std::uint64_t slot = write % capacity_;
    const std::uint64_t first = std::min(n, capacity_ - slot);
    if (first > 0) copyIn(slot, 0, first);
    if (n > first) copyIn(0, first, n - first);
    write_.store(write + n, std::memory_order_release);
    return n;
}

std::uint64_t AudioRingBuffer::Write(const float* interleaved, std::uint64_t frames) {
    if (interleaved == nullptr || frames == 0) return 0;
    const std::size_t channels = static_cast<std::size_t>(channels_);
    return Produce(frames, [&](std::uint64_t slot, std::uint64_t offset, std::uint64_t count) {
        std::memcpy(storage_.data() + slot * channels, interleaved + offset * channels,
                    count * channels * sizeof(float));
    });
}

std::uint64_t AudioRingBuffer::WriteSilence(std::uint64_t frames) {
    if (frames == 0) return 0;
    const std::size_t channels = static_cast<std::size_t>(channels_);
    return Produce(frames, [&](std::uint64_t slot, std::uint64_t, std::uint64_t count) {
        std::fill_n(storage_.data() + slot * channels, count * channels, 0.0f);
    });
}

std::uint64_t AudioRingBuffer::WritePlanar(const float* const* planes, std::uint64_t frames) {
    if (planes == nullptr) return 0;
    const std::size_t channels = static_cast<std::size_t>(channels_);
    return Produce(frames, [&](std::uint64_t slot, std::uint64_t offset, std::uint64_t count) {
        float* out = storage_.data() + slot * channels;
        for (std::uint64_t i = 0; i < count; ++i) {
            for (std::size_t c = 0; c < channels; ++c) {
                *out++ = planes[c] != nullptr ? planes[c][offset + i] : 0.0f;
            }
        }
    });
}

namespace {

// copyOut(slot, offset, count) is the mirror of the producer's copyIn.
template <typename CopyOut>
std::uint64_t Consume(std::atomic<std::uint64_t>& readCounter, const std::atomic<std::uint64_t>& writeCounter,
                      std::uint64_t capacity, std::uint64_t frames, CopyOut copyOut) {
    const std::uint64_t write = writeCounter.load(std::memory_order_acquire);
    const std::uint64_t read = readCounter.load(std::memory_order_relaxed);
    const std::uint64_t n = std::min(frames, write - read);
    const std::uint64_t slot = read % capacity;
    const std::uint64_t first = std::min(n, capacity - slot);
    if (first > 0) copyOut(slot, 0, first);
    if (n > first) copyOut(0, first, n - first);
    readCounter.store(read + n, std::memory_order_release);
    return n;
}

}  // namespace

std::uint64_t AudioRingBuffer::Read(float* interleaved, std::uint64_t frames) {
    if (interleaved == nullptr || frames == 0) return 0;
    const std::size_t channels = static_cast<std::size_t>(channels_);
    return Consume(read_, write_, capacity_, frames,
                   [&](std::uint64_t slot, std::uint64_t offset, std::uint64_t count) {
                       std::memcpy(interleaved + offset * channels, storage_.data() + slot * channels,
                                   count * channels * sizeof(float));
                   });
}

std::uint64_t AudioRingBuffer::ReadPlanar(float* const* planes, std::uint64_t frames) {
    if (planes == nullptr || frames == 0) return 0;
    const std::size_t channels = static_cast<std::size_t>(channels_);
    return Consume(read_, write_, capacity_, frames,
                   [&](std::uint64_t slot, std::uint64_t offset, std::uint64_t count) {
                       const float* in = storage_.data() + slot * channels;
                       for (std::uint64_t i = 0; i < count; ++i) {
                           for (std::size_t c = 0; c < channels; ++c, ++in) {
                               if (planes[c] != nullptr) planes[c][offset + i] = *in;
                           }
                       }
                   });
}

void AudioRingBuffer::Reset() {
    read_.store(0, std::memory_order_relaxed);
    write_.store(0, std::memory_order_relaxed);
    endOfStream_.store(false, std::memory_order_relaxed);
}

}  // namespace vy::audio
