#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "framework/platform/Crc32.h"

namespace {

std::vector<uint8_t> Data(size_t size) {
    std::vector<uint8_t> data(size);
    uint32_t state = 0x12345678;
    for (uint8_t& byte : data) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return data;
}

void BM_Crc32(benchmark::State& state) {
    const std::vector<uint8_t> data = Data(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(vy::platform::Crc32(data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ZlibCrc32(benchmark::State& state) {
    const std::vector<uint8_t> data = Data(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(0L, data.data(), static_cast<uInt>(data.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_Crc32)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ZlibCrc32)->Arg(4096)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
