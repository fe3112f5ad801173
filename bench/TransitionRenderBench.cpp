// One frame at 1080p through the transition renderer for "dissolve" and one package of each shader family,
// beside the least a full-screen pass can do: the same vertex stage and a fragment that copies one texel.
// All wait for the GPU.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/gfx/transitions/TransitionRenderer.h"
#include "editor/gfx/transitions/TransitionShaders.h"
#include "editor/project/TransitionPackage.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Pipeline.h"
#include "framework/gpu/ShaderLibrary.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GpuWriteTracking.h"
#include "framework/ui/GraphicsDevice.h"

namespace {

namespace vk = vy::gpu::vk;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Pictures {
    std::shared_ptr<vy::ui::GraphicsDevice> device = vy::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
    std::shared_ptr<vy::ui::GraphicsTexture> outgoing;
    std::shared_ptr<vy::ui::GraphicsTexture> incoming;

    Pictures() {
        if (!device) return;
        std::vector<std::uint16_t> halves(static_cast<std::size_t>(kWidth) * kHeight * 4, 0x3800);  // 0.5
        outgoing = device->CreateLinearTextureHalf(halves.data(), kWidth, kHeight);
        std::fill(halves.begin(), halves.end(), 0x3c00);  // 1.0
        incoming = device->CreateLinearTextureHalf(halves.data(), kWidth, kHeight);
    }
    static std::shared_ptr<vk::Texture> Native(const vy::ui::GraphicsTexture& texture) {
        return static_cast<vk::Texture*>(texture.NativeTexture())->shared_from_this();
    }
};

Pictures& Shared(benchmark::State& state) {
    static Pictures pictures;
    if (!pictures.device) state.SkipWithError("No Vulkan device.");
    return pictures;
}

void BM_TransitionRender(benchmark::State& state, const char* packageId) {
    Pictures& pictures = Shared(state);
    if (!pictures.device) return;
    kvr::gfx::TransitionRenderer renderer;
    renderer.Configure(pictures.device);
    kvr::gfx::TransitionRenderRequest request;
    request.package = kvr::project::FindSmartTransition(packageId);
    request.progress = 0.4;
    request.width = kWidth;
    request.height = kHeight;
    for (const auto& side :
         {kvr::gfx::TransitionInputSide::Outgoing, kvr::gfx::TransitionInputSide::Incoming}) {
        kvr::gfx::TransitionInputFrame frame;
        frame.side = side;
        frame.texture = Pictures::Native(
            side == kvr::gfx::TransitionInputSide::Outgoing ? *pictures.outgoing : *pictures.incoming);
        frame.width = kWidth;
        frame.height = kHeight;
        request.frames.push_back(frame);
    }
    // The first frame builds the pipeline; only steady frames are measured.
    if (auto warm = renderer.Render(request)) vy::ui::AwaitMetalGpuWrite(warm->texture.get());
    for (auto _ : state) {
        auto surface = renderer.Render(request);
        if (!surface) {
            state.SkipWithError(renderer.LastError().c_str());
            return;
        }
        vy::ui::AwaitMetalGpuWrite(surface->texture.get());
    }
}
BENCHMARK_CAPTURE(BM_TransitionRender, dissolve, "dissolve")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TransitionRender, material, "paperBurn")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TransitionRender, analog, "channelChange")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TransitionRender, optical, "gateFlare")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TransitionRender, cinematic, "chapterSmash")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TransitionRender, elastic, "focusPull")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullScreenCopyPass(benchmark::State& state) {
    Pictures& pictures = Shared(state);
    if (!pictures.device) return;
    auto context = std::shared_ptr<vk::Context>(pictures.device,
                                                static_cast<vk::Context*>(pictures.device->NativeDevice()));
    std::string error;
    auto vertex = vk::ShaderLibrary::Compile(kvr::gfx::shaders::kTransitionPrelude, vk::ShaderStage::Vertex,
                                             {{kvr::gfx::shaders::kTransitionVertexDefine, "1"}}, {}, &error);
    auto fragment = vk::ShaderLibrary::Compile(
        std::string(kvr::gfx::shaders::kTransitionPrelude) +
            "\nvoid PSTransition() { trColor = texelFetch(trOutgoingTex, TransitionPixel(), 0); }\n",
        vk::ShaderStage::Fragment, {}, {}, &error);
    vk::RenderPipelineDesc desc;
    desc.vertexLibrary = vertex.get();
    desc.vertexEntry = "VSTransition";
    desc.fragmentLibrary = fragment.get();
    desc.fragmentEntry = "PSTransition";
    desc.colorFormat = vk::Format::RgbaHalf;
    auto pipeline = vertex && fragment ? vk::RenderPipeline::Create(context, desc, &error) : nullptr;
    auto target = vk::Texture::Create(
        context,
        {vk::Format::RgbaHalf, kWidth, kHeight, 1, 1, vk::kTextureSampled | vk::kTextureRenderTarget},
        &error);
    if (!pipeline || !target) {
        state.SkipWithError(error.c_str());
        return;
    }
    vk::Queue queue(context);
    auto source = Pictures::Native(*pictures.outgoing);
    const auto pass = [&] {
        auto commands = queue.MakeCommandBuffer(nullptr);
        vy::ui::EncodeMetalGpuRead(source.get(), commands.get(), nullptr);
        {
            const vk::ClearColor clear;
            vk::RenderEncoder encoder = commands->BeginRender(*target, &clear, *pipeline);
            std::uint8_t constants[512] = {};
            encoder.SetBytes(0, constants, sizeof constants);
            for (int r = 0; r < 4; ++r) encoder.SetTexture(r, *source);
            encoder.Draw(3);
        }
        commands->Commit(nullptr);
        commands->WaitUntilCompleted();
    };
    pass();
    for (auto _ : state) pass();
}
BENCHMARK(BM_FullScreenCopyPass)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
