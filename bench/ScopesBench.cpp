#include "framework/core/Scopes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

const std::vector<uint8_t>& Picture() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> bytes(size_t{kWidth} * kHeight * 4);
        std::mt19937 random(7);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        return bytes;
    }();
    return pixels;
}

void BM_ComputeScopes1080p(benchmark::State& state) {
    const auto& pixels = Picture();
    const int step = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto scopes = vy::ComputeScopesBgra(pixels.data(), kWidth, kHeight, kWidth * 4, step);
        benchmark::DoNotOptimize(scopes);
    }
    state.SetItemsProcessed(state.iterations() * (kWidth / step) * (kHeight / step));
}
BENCHMARK(BM_ComputeScopes1080p)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The floor for any single pass: a plain 256-bin luma histogram over the same pixels.
void BM_LumaHistogramOnly1080p(benchmark::State& state) {
    const auto& pixels = Picture();
    for (auto _ : state) {
        uint32_t luma[256] = {};
        for (size_t i = 0; i < pixels.size(); i += 4) {
            ++luma[vy::ScopeLuma(pixels[i + 2], pixels[i + 1], pixels[i])];
        }
        benchmark::DoNotOptimize(luma);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_LumaHistogramOnly1080p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
