// One transition frame of each program as the renderer drives it: plan, check the plan, record the pass
// and complete the recording. It runs for every transition layer of every program frame. No other library
// does this work to compare with.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "editor/gfx/transitions/SmartTransitionProgram.h"
#include "editor/project/LegacyTransition.h"

namespace {

using kvr::gfx::TransitionFramePlan;
using kvr::gfx::TransitionPlanContext;
using kvr::gfx::TransitionRecorder;
using kvr::gfx::TransitionRenderContext;
using kvr::project::TransitionPackage;

std::vector<const TransitionPackage*> Packages() {
    std::vector<const TransitionPackage*> packages;
    for (const TransitionPackage& package : kvr::project::SmartTransitionCatalog())
        packages.push_back(&package);
    packages.push_back(kvr::project::FindRenderTransitionPackage("builtinKinetic"));
    packages.push_back(kvr::project::FindRenderTransitionPackage("builtinSpatial"));
    return packages;
}

void TransitionFrame(benchmark::State& state) {
    const TransitionPackage& package = *Packages()[static_cast<std::size_t>(state.range(0))];
    const kvr::gfx::SmartTransitionProgram& program = *kvr::gfx::FindSmartTransitionProgram(package.id);
    TransitionRenderContext context;
    context.package = &package;
    for (const auto& param : package.params) context.params.push_back(static_cast<float>(param.defaultValue));
    context.progress = 0.4;
    context.seed = 0x5eed;
    context.width = 1920;
    context.height = 1080;
    context.hasOutgoing = true;
    context.hasIncoming = true;
    for (auto _ : state) {
        TransitionFramePlan plan;
        program.Plan(context, &plan);
        std::string error;
        if (!kvr::gfx::ValidateTransitionFramePlan(package, plan, context, &error))
            state.SkipWithError(error.c_str());
        context.plan = &plan;
        TransitionRecorder recorder(&package, &plan);
        program.Render(context, &recorder);
        benchmark::DoNotOptimize(recorder.Complete());
    }
    state.SetLabel(package.id);
}
BENCHMARK(TransitionFrame)->DenseRange(0, 75);

}  // namespace

BENCHMARK_MAIN();
