// Both graphic validators on a large package: node resolution runs them before every rendered frame.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/LargeGraphic.h"
#include "editor/project/GraphicValidation.h"
#include "testing/GraphicTesting.h"

namespace {

using kvr::bench::LargeDefinition;
using kvr::project::GraphicDefinition;

void BM_ValidateGraphicDefinition(benchmark::State& state) {
    const GraphicDefinition d = LargeDefinition();
    std::string error;
    if (!kvr::project::ValidateGraphicDefinition(d, &error)) state.SkipWithError(error.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(kvr::project::ValidateGraphicDefinition(d, &error));
}
BENCHMARK(BM_ValidateGraphicDefinition);

void BM_ValidateGraphicInstance(benchmark::State& state) {
    const GraphicDefinition d = LargeDefinition();
    const kvr::project::GraphicInstance instance = kvr::testing::ValidGraphicInstance(d);
    std::string error;
    if (!kvr::project::ValidateGraphicInstance(d, instance, &error)) state.SkipWithError(error.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(kvr::project::ValidateGraphicInstance(d, instance, &error));
}
BENCHMARK(BM_ValidateGraphicInstance);

}  // namespace

BENCHMARK_MAIN();
