// The look renderer's analysis picture: a 1080p BGRA frame decoded and box-averaged to 256 wide, and the
// seven-level pyramid over it, beside swscale's area filter bringing the same frame to 240×135.

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <vector>

#include "framework/look/LookImage.h"
#include "framework/look/LookPyramid.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::vector<std::uint8_t> Frame() {
    std::vector<std::uint8_t> out(std::size_t{kWidth} * kHeight * 4);
    std::uint32_t state = 0x2468ace1;
    for (std::uint8_t& b : out) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return out;
}

void BM_LookImageFromBgra8(benchmark::State& state) {
    const std::vector<std::uint8_t> frame = Frame();
    for (auto _ : state) {
        vy::look::LookImage image = vy::look::LookImageFromBgra8(frame.data(), kWidth, kHeight, 0, 256);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_LookImageFromBgra8);

void BM_BuildLookPyramid(benchmark::State& state) {
    const std::vector<std::uint8_t> frame = Frame();
    const vy::look::LookImage image = vy::look::LookImageFromBgra8(frame.data(), kWidth, kHeight, 0, 256);
    for (auto _ : state) {
        vy::look::LookPyramid pyramid = vy::look::BuildLookPyramid(image);
        benchmark::DoNotOptimize(pyramid.levels[0].pixels.data());
    }
}
BENCHMARK(BM_BuildLookPyramid);

void BM_SwsScaleAreaTo240x135(benchmark::State& state) {
    const std::vector<std::uint8_t> frame = Frame();
    SwsContext* context = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, 240, 135, AV_PIX_FMT_BGRA,
                                         SWS_AREA, nullptr, nullptr, nullptr);
    if (!context) {
        state.SkipWithError("swscale has no BGRA area scaler.");
        return;
    }
    std::vector<std::uint8_t> out(240 * 135 * 4);
    const std::uint8_t* source[4] = {frame.data(), nullptr, nullptr, nullptr};
    const int sourceStride[4] = {kWidth * 4, 0, 0, 0};
    std::uint8_t* destination[4] = {out.data(), nullptr, nullptr, nullptr};
    const int destinationStride[4] = {240 * 4, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(context, source, sourceStride, 0, kHeight, destination, destinationStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(context);
}
BENCHMARK(BM_SwsScaleAreaTo240x135);

}  // namespace

BENCHMARK_MAIN();
