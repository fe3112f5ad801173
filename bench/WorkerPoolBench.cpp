// The worker pool's parallel loop beside OpenMP's parallel for and a plain serial loop, with the
// same thread count, over a light body (memory-bound) and a heavier one (compute-bound).
#include "framework/platform/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr unsigned kThreads = 8;
constexpr unsigned kCount = 1 << 20;

float Light(float x) {
    return x * 1.5f + 2.0f;
}
float Heavy(float x) {
    for (int i = 0; i < 16; ++i) x = std::sin(x) + std::sqrt(x * x + 1.0f);
    return x;
}

template <float (*Body)(float)>
void Serial(benchmark::State& state) {
    std::vector<float> in(kCount, 0.5f), out(kCount);
    for (auto _ : state) {
        for (unsigned i = 0; i < kCount; ++i) out[i] = Body(in[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t{state.iterations()} * kCount);
}

template <float (*Body)(float)>
void Pool(benchmark::State& state) {
    vy::platform::WorkerPool pool(kThreads);
    std::vector<float> in(kCount, 0.5f), out(kCount);
    const vy::platform::WorkerPool::RangeFunction fn = [&](unsigned begin, unsigned end) {
        for (unsigned i = begin; i < end; ++i) out[i] = Body(in[i]);
    };
    for (auto _ : state) {
        pool.ForRange(kCount, 1024, fn);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t{state.iterations()} * kCount);
}

#ifdef _OPENMP
template <float (*Body)(float)>
void OpenMp(benchmark::State& state) {
    std::vector<float> in(kCount, 0.5f), out(kCount);
    for (auto _ : state) {
#pragma omp parallel for num_threads(kThreads) schedule(static)
        for (unsigned i = 0; i < kCount; ++i) out[i] = Body(in[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t{state.iterations()} * kCount);
}
#endif

BENCHMARK(Serial<Light>)->Name("Light/Serial")->UseRealTime();
BENCHMARK(Pool<Light>)->Name("Light/WorkerPool")->UseRealTime();
BENCHMARK(Serial<Heavy>)->Name("Heavy/Serial")->UseRealTime();
BENCHMARK(Pool<Heavy>)->Name("Heavy/WorkerPool")->UseRealTime();
#ifdef _OPENMP
BENCHMARK(OpenMp<Light>)->Name("Light/OpenMP")->UseRealTime();
BENCHMARK(OpenMp<Heavy>)->Name("Heavy/OpenMP")->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
