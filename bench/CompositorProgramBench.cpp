#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "editor/gfx/CompositorSource.h"
#include "framework/gpu/Context.h"
#include "framework/gpu/Pipeline.h"
#include "framework/gpu/ShaderLibrary.h"

namespace {

namespace vk = vy::gpu::vk;

constexpr const char* kBaseKernels[] = {"clearWorking", "compositeLayerWithEffects", "compositeSimplePlate",
                                        "effectSegmentPass", "presentComposite"};

std::shared_ptr<vk::Context> Context(benchmark::State& state) {
    static auto context = vk::AcquireSharedContext(0, nullptr);
    if (!context) state.SkipWithError("No Vulkan device.");
    return context;
}

// What the compositor's first frame pays: checking the whole program, then its base pipelines.
bool BuildProgram(const std::shared_ptr<vk::Context>& context, const std::string& source,
                  const std::filesystem::path& cache) {
    auto library = vk::ShaderLibrary::Compile(source, vk::ShaderStage::Compute, {}, cache, nullptr);
    if (!library) return false;
    for (const char* kernel : kBaseKernels) {
        if (!vk::ComputePipeline::Create(context, *library, kernel, 8, 8, nullptr)) return false;
    }
    return true;
}

std::filesystem::path ScratchFolder(const char* name) {
    return std::filesystem::temp_directory_path() / ("kvr-bench-" + std::to_string(::getpid()) + "-" + name);
}

void BM_CompositorProgramEmptyCache(benchmark::State& state) {
    auto context = Context(state);
    if (!context) return;
    const std::string source = kvr::gfx::AssembleCompositorSource();
    const std::filesystem::path cache = ScratchFolder("empty");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(cache);
        vk::ShaderLibrary::ClearMemoryCacheForTesting();
        state.ResumeTiming();
        if (!BuildProgram(context, source, cache)) state.SkipWithError("The program did not build.");
    }
    std::filesystem::remove_all(cache);
}
BENCHMARK(BM_CompositorProgramEmptyCache)->Unit(benchmark::kMillisecond);

// A later start: the SPIR-V of every kernel is read from the cache folder.
void BM_CompositorProgramWarmCache(benchmark::State& state) {
    auto context = Context(state);
    if (!context) return;
    const std::string source = kvr::gfx::AssembleCompositorSource();
    const std::filesystem::path cache = ScratchFolder("warm");
    if (!BuildProgram(context, source, cache)) state.SkipWithError("The program did not build.");
    for (auto _ : state) {
        state.PauseTiming();
        vk::ShaderLibrary::ClearMemoryCacheForTesting();
        state.ResumeTiming();
        if (!BuildProgram(context, source, cache)) state.SkipWithError("The program did not build.");
    }
    std::filesystem::remove_all(cache);
}
BENCHMARK(BM_CompositorProgramWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
