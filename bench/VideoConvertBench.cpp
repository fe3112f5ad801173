// Turning a decoded 1080p picture into a texture: the upload of BGRA pixels with a mip chain, and the
// convertYuv kernel on NV12 planes (lavapipe runs it on the CPU), beside swscale's NV12 to BGRA.

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/media/GpuVideoConverter.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GraphicsDevice.h"

namespace {

namespace vk = vy::gpu::vk;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::vector<std::uint8_t> Noise(size_t bytes) {
    std::vector<std::uint8_t> out(bytes);
    std::uint32_t state = 0x13579bdf;
    for (std::uint8_t& b : out) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return out;
}

std::shared_ptr<vy::ui::GraphicsDevice> Device(benchmark::State& state) {
    static auto device = vy::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
    if (!device) state.SkipWithError("No Vulkan device.");
    return device;
}

void BM_UploadBgraWithMips(benchmark::State& state) {
    auto device = Device(state);
    if (!device) return;
    kvr::media::GpuVideoConverter converter;
    converter.Configure(device);
    kvr::media::VideoFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.format = kvr::media::VideoSurfaceFormat::Rgb32;
    frame.rowBytes = kWidth * 4;
    frame.pixels = std::make_shared<std::vector<std::uint8_t>>(Noise(size_t{kWidth} * kHeight * 4));
    for (auto _ : state) {
        auto converted = converter.Convert(frame, true, {kWidth / 4, kHeight / 4});
        if (!converted) {
            state.SkipWithError(converter.LastError().c_str());
            return;
        }
    }
}
BENCHMARK(BM_UploadBgraWithMips)->Unit(benchmark::kMillisecond)->UseRealTime();

std::shared_ptr<vk::Texture> Plane(const std::shared_ptr<vk::Context>& context, vk::Format format, int width,
                                   int height, const std::vector<std::uint8_t>& bytes) {
    vk::TextureDesc desc;
    desc.format = format;
    desc.width = width;
    desc.height = height;
    desc.usage = vk::kTextureSampled;
    auto texture = vk::Texture::Create(context, desc, nullptr);
    if (!texture) return nullptr;
    vk::Queue queue(context);
    auto commands = queue.MakeCommandBuffer(nullptr);
    if (!commands || !commands->Upload(*texture, bytes.data(), 0, nullptr) || !commands->Commit(nullptr)) {
        return nullptr;
    }
    commands->WaitUntilCompleted();
    return texture;
}

void BM_ConvertYuvNv12(benchmark::State& state) {
    auto device = Device(state);
    if (!device) return;
    auto* native = static_cast<vk::Context*>(device->NativeDevice());
    auto context = vk::AcquireSharedContext(native->AdapterId(), nullptr);
    auto picture = std::make_shared<kvr::media::BiPlanarVideoFrame>();
    picture->planes[0] = Plane(context, vk::Format::R8, kWidth, kHeight, Noise(size_t{kWidth} * kHeight));
    picture->planes[1] =
        Plane(context, vk::Format::Rg8, kWidth / 2, kHeight / 2, Noise(size_t{kWidth} * kHeight / 2));
    picture->pixelFormat = kvr::media::FourCharCode("420v");
    if (!picture->planes[0] || !picture->planes[1]) {
        state.SkipWithError("The planes could not be made.");
        return;
    }
    kvr::media::GpuVideoConverter converter;
    converter.Configure(device);
    kvr::media::VideoFrame frame;
    frame.storage = kvr::media::VideoFrameStorage::Gpu;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.nativeHandle = picture.get();
    frame.keepAlive = picture;
    frame.color.matrix = kvr::project::ColorMatrix::Bt709;
    for (auto _ : state) {
        auto converted = converter.Convert(frame, true);
        if (!converted) {
            state.SkipWithError(converter.LastError().c_str());
            return;
        }
    }
}
BENCHMARK(BM_ConvertYuvNv12)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SwsScaleNv12ToBgra(benchmark::State& state) {
    const std::vector<std::uint8_t> luma = Noise(size_t{kWidth} * kHeight);
    const std::vector<std::uint8_t> chroma = Noise(size_t{kWidth} * kHeight / 2);
    std::vector<std::uint8_t> out(size_t{kWidth} * kHeight * 4);
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_NV12, kWidth, kHeight, AV_PIX_FMT_BGRA,
                                     SWS_POINT, nullptr, nullptr, nullptr);
    const std::uint8_t* source[2] = {luma.data(), chroma.data()};
    const int sourceStride[2] = {kWidth, kWidth};
    std::uint8_t* destination[1] = {out.data()};
    const int destinationStride[1] = {kWidth * 4};
    for (auto _ : state) {
        sws_scale(sws, source, sourceStride, 0, kHeight, destination, destinationStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(sws);
}
BENCHMARK(BM_SwsScaleNv12ToBgra)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
