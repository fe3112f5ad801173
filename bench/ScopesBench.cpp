#include "framework/core/Scopes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Noise touches every counter; a smooth picture, like most frames, hits the same counters in a row.
const std::vector<uint8_t>& Picture(bool noise) {
    static const std::vector<uint8_t> noisy = [] {
        std::vector<uint8_t> bytes(size_t{kWidth} * kHeight * 4);
        std::mt19937 random(7);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        return bytes;
    }();
    static const std::vector<uint8_t> smooth = [] {
        std::vector<uint8_t> bytes(size_t{kWidth} * kHeight * 4);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &bytes[(size_t{kWidth} * y + x) * 4];
                p[0] = static_cast<uint8_t>(x * 255 / kWidth);
                p[1] = static_cast<uint8_t>(y * 255 / kHeight);
                p[2] = static_cast<uint8_t>((x + y) * 255 / (kWidth + kHeight));
                p[3] = 255;
            }
        }
        return bytes;
    }();
    return noise ? noisy : smooth;
}

void BM_ComputeScopes1080p(benchmark::State& state) {
    const int step = static_cast<int>(state.range(0));
    const auto& pixels = Picture(state.range(1) != 0);
    for (auto _ : state) {
        auto scopes = vy::ComputeScopesBgra(pixels.data(), kWidth, kHeight, kWidth * 4, step);
        benchmark::DoNotOptimize(scopes);
    }
    state.SetItemsProcessed(state.iterations() * (kWidth / step) * (kHeight / step));
}
BENCHMARK(BM_ComputeScopes1080p)
    ->ArgNames({"step", "noise"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// The floor for any single pass: a plain 256-bin luma histogram over the same pixels.
void BM_LumaHistogramOnly1080p(benchmark::State& state) {
    const auto& pixels = Picture(state.range(0) != 0);
    for (auto _ : state) {
        uint32_t luma[256] = {};
        for (size_t i = 0; i < pixels.size(); i += 4) {
            ++luma[vy::ScopeLuma(pixels[i + 2], pixels[i + 1], pixels[i])];
        }
        benchmark::DoNotOptimize(luma);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_LumaHistogramOnly1080p)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
