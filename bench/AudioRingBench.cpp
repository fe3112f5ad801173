// The audio frame ring beside JACK's lock-free ring buffer, the classic single-producer
// single-consumer ring of real-time audio: stereo float blocks written and read on one thread, and a
// stream passed from a producer thread to a consumer thread.
#include "framework/audio/AudioRingBuffer.h"

#include <benchmark/benchmark.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(float);
constexpr std::uint64_t kCapacity = 8192;

struct Jack {
    jack_ringbuffer_t* ring = jack_ringbuffer_create(kCapacity * kFrameBytes);
    ~Jack() { jack_ringbuffer_free(ring); }
    // Whole frames only, as an audio caller of JACK's byte ring must.
    std::uint64_t Write(const float* frames, std::uint64_t count) {
        count = std::min<std::uint64_t>(count, jack_ringbuffer_write_space(ring) / kFrameBytes);
        return jack_ringbuffer_write(ring, reinterpret_cast<const char*>(frames), count * kFrameBytes) /
               kFrameBytes;
    }
    std::uint64_t Read(float* frames, std::uint64_t count) {
        count = std::min<std::uint64_t>(count, jack_ringbuffer_read_space(ring) / kFrameBytes);
        return jack_ringbuffer_read(ring, reinterpret_cast<char*>(frames), count * kFrameBytes) / kFrameBytes;
    }
};

struct Vy {
    vy::audio::AudioRingBuffer ring{kCapacity, kChannels};
    std::uint64_t Write(const float* frames, std::uint64_t count) { return ring.Write(frames, count); }
    std::uint64_t Read(float* frames, std::uint64_t count) { return ring.Read(frames, count); }
};

// One thread writes a block and reads it back: the cost of the copies and the counters.
template <typename Ring>
void BlockRoundTrip(benchmark::State& state) {
    const auto block = static_cast<std::uint64_t>(state.range(0));
    Ring ring;
    std::vector<float> in(block * kChannels, 0.25f), out(block * kChannels);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ring.Write(in.data(), block));
        benchmark::DoNotOptimize(ring.Read(out.data(), block));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * block));
}

// A producer thread streams frames in blocks of the render size to a consumer that drains them.
template <typename Ring>
void Stream(benchmark::State& state) {
    const auto block = static_cast<std::uint64_t>(state.range(0));
    constexpr std::uint64_t kTotal = 1 << 20;
    for (auto _ : state) {
        Ring ring;
        std::thread producer([&] {
            std::vector<float> in(block * kChannels, 0.5f);
            std::uint64_t sent = 0;
            while (sent < kTotal) sent += ring.Write(in.data(), std::min(block, kTotal - sent));
        });
        std::vector<float> out(block * kChannels);
        std::uint64_t received = 0;
        while (received < kTotal) received += ring.Read(out.data(), block);
        producer.join();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

BENCHMARK(BlockRoundTrip<Vy>)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(BlockRoundTrip<Jack>)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(Stream<Vy>)->Arg(256)->UseRealTime();
BENCHMARK(Stream<Jack>)->Arg(256)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
