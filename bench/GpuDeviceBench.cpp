#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <cstdint>
#include <vector>

#include "framework/ui/GpuWriteTracking.h"
#include "framework/ui/GraphicsDevice.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::vector<uint8_t> Frame() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    uint32_t state = 0x2468ace0;
    for (uint8_t& b : pixels) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return pixels;
}

std::shared_ptr<vy::ui::GraphicsDevice> Device(benchmark::State& state) {
    static auto device = vy::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
    if (!device) state.SkipWithError("No Vulkan device.");
    return device;
}

const int64_t kFrameBytes = int64_t{kWidth} * kHeight * 4;

// Upload through the staging buffer, up to the GPU having written the texture.
void BM_GpuUploadBgra8(benchmark::State& state) {
    auto device = Device(state);
    if (!device) return;
    const std::vector<uint8_t> pixels = Frame();
    for (auto _ : state) {
        auto texture = device->CreateBgra8Texture(pixels.data(), kWidth, kHeight);
        vy::ui::AwaitMetalGpuWrite(texture->NativeTexture());
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// Three copies ordered on the GPU by their published writes, waited for at the end.
void BM_GpuCopyChain(benchmark::State& state) {
    auto device = Device(state);
    if (!device) return;
    const std::vector<uint8_t> pixels = Frame();
    auto source = device->CreateBgra8Texture(pixels.data(), kWidth, kHeight);
    for (auto _ : state) {
        std::shared_ptr<vy::ui::GraphicsTexture> copy = source;
        for (int i = 0; i < 3; ++i) copy = device->CopyBgra8Texture(copy->NativeTexture(), kWidth, kHeight);
        vy::ui::AwaitMetalGpuWrite(copy->NativeTexture());
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes * 3);
}

void BM_GpuReadBgra8(benchmark::State& state) {
    auto device = Device(state);
    if (!device) return;
    const std::vector<uint8_t> pixels = Frame();
    auto texture = device->CreateBgra8Texture(pixels.data(), kWidth, kHeight);
    std::vector<uint8_t> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(device->ReadBgra8(texture->NativeTexture(), kWidth, kHeight, &out));
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// FFmpeg's plane copy of the same bytes: the floor any of the above could reach.
void BM_AvImageCopyPlane(benchmark::State& state) {
    const std::vector<uint8_t> pixels = Frame();
    std::vector<uint8_t> out(pixels.size());
    for (auto _ : state) {
        av_image_copy_plane(out.data(), kWidth * 4, pixels.data(), kWidth * 4, kWidth * 4, kHeight);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

BENCHMARK(BM_GpuUploadBgra8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpuCopyChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpuReadBgra8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AvImageCopyPlane)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
