#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/gfx/VideoCompositor.h"
#include "framework/ui/GraphicsDevice.h"
#include "testing/MediaFixtures.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::shared_ptr<vy::ui::GraphicsDevice> Device(benchmark::State& state) {
    static auto device = vy::ui::GraphicsDevice::CreateDefault(false, false, 0, {});
    if (!device) state.SkipWithError("No Vulkan device.");
    return device;
}

std::vector<uint8_t> NoiseBgra(uint32_t seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (uint8_t& b : pixels) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return pixels;
}

std::shared_ptr<vy::ui::GraphicsTexture> Picture(vy::ui::GraphicsDevice& device, uint32_t seed) {
    return device.CreateBgra8Texture(NoiseBgra(seed).data(), kWidth, kHeight);
}

kvr::gfx::CompositeLayer Layer(const std::shared_ptr<vy::ui::GraphicsTexture>& picture, float scale,
                               uint32_t mode) {
    kvr::gfx::CompositeLayer layer;
    layer.source = {picture->NativeTexture(), picture};
    layer.sourceWidth = kWidth;
    layer.sourceHeight = kHeight;
    layer.position = {kWidth / 2.0f, kHeight / 2.0f};
    layer.anchor = {kWidth / 2.0f, kHeight / 2.0f};
    layer.scale = {scale, scale};
    layer.blendMode = mode;
    layer.opacity = 0.8f;
    return layer;
}

void Run(benchmark::State& state, const kvr::gfx::CompositeRequest& request,
         const std::shared_ptr<vy::ui::GraphicsDevice>& device) {
    kvr::gfx::VideoCompositor compositor;
    compositor.Configure(device);
    if (!compositor.Composite(request, true)) state.SkipWithError(compositor.LastError().c_str());
    for (auto _ : state) {
        if (!compositor.Composite(request, true)) state.SkipWithError(compositor.LastError().c_str());
    }
    state.SetItemsProcessed(state.iterations());
}

// A warm 1080p frame of four layers: a plain plate, a scaled one, a screen blend and a rotated overlay.
void BM_CompositeFourLayers1080p(benchmark::State& state) {
    auto device = Device(state);
    if (!device) return;
    kvr::gfx::CompositeRequest request;
    request.width = kWidth;
    request.height = kHeight;
    request.layers = {Layer(Picture(*device, 1), 1.0f, 0), Layer(Picture(*device, 2), 0.5f, 0),
                      Layer(Picture(*device, 3), 1.0f, 2), Layer(Picture(*device, 4), 0.75f, 1)};
    request.layers[3].rotation = 12;
    Run(state, request, device);
}
BENCHMARK(BM_CompositeFourLayers1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// A warm 1080p frame whose one layer carries a Gaussian Blur of radius 160.
void BM_CompositeGaussianBlur1080p(benchmark::State& state) {
    auto device = Device(state);
    if (!device) return;
    kvr::gfx::CompositeRequest request;
    request.width = kWidth;
    request.height = kHeight;
    request.layers = {Layer(Picture(*device, 5), 1.0f, 0)};
    kvr::gfx::CompositeEffect blur;
    blur.kind = kvr::gfx::kGaussianBlurKind;
    blur.parameters[0] = 160;
    blur.parameters[1] = 1;
    blur.parameters[kvr::gfx::kCompositeEffectMixSlot] = 100;
    request.layers[0].effects = {blur};
    Run(state, request, device);
}
BENCHMARK(BM_CompositeGaussianBlur1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same raw frame blurred by the ffmpeg CLI (sigma 8 is radius 160's Gaussian), 30 frames a run.
void BM_FfmpegGaussianBlur1080p(benchmark::State& state) {
    constexpr int kFrames = 30;
    const auto file =
        std::filesystem::temp_directory_path() / ("kvr-blur-bench-" + std::to_string(::getpid()) + ".bgra");
    {
        const auto frame = NoiseBgra(5);
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < kFrames; ++i)
            out.write(reinterpret_cast<const char*>(frame.data()), frame.size());
    }
    const std::vector<std::string> argv = {"ffmpeg",
                                           "-nostdin",
                                           "-v",
                                           "error",
                                           "-filter_threads",
                                           "16",
                                           "-f",
                                           "rawvideo",
                                           "-pix_fmt",
                                           "bgra",
                                           "-s",
                                           std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                           "-i",
                                           file.string(),
                                           "-vf",
                                           "gblur=sigma=8",
                                           "-f",
                                           "null",
                                           "-"};
    for (auto _ : state) {
        if (kvr::testing::RunProgram(argv) != 0) state.SkipWithError("The ffmpeg CLI failed.");
    }
    std::filesystem::remove(file);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_FfmpegGaussianBlur1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
