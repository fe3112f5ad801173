// Curve::Evaluate runs for every animated parameter of every layer of every frame drawn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "framework/core/Curve.h"

namespace {

vy::Curve MakeCurve(int64_t keyCount, vy::Interpolation interpolation) {
    vy::Curve curve;
    for (int64_t i = 0; i < keyCount; ++i) {
        curve.SetKey(i * vy::kTicksPerSecond, static_cast<double>((i * 37) % 11), interpolation);
    }
    return curve;
}

std::vector<int64_t> SampleTimes(int64_t keyCount) {
    std::mt19937_64 random(42);
    std::uniform_int_distribution<int64_t> pick(0, keyCount * vy::kTicksPerSecond);
    std::vector<int64_t> times(4096);
    for (auto& t : times) t = pick(random);
    return times;
}

using CurveQuery = double (vy::Curve::*)(int64_t) const;

void QueryCurve(benchmark::State& state, vy::Interpolation interpolation, CurveQuery query) {
    const vy::Curve curve = MakeCurve(state.range(0), interpolation);
    const std::vector<int64_t> times = SampleTimes(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize((curve.*query)(times[i++ & (times.size() - 1)]));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EvaluateLinear(benchmark::State& state) {
    QueryCurve(state, vy::Interpolation::Linear, &vy::Curve::Evaluate);
}
void BM_EvaluateBezier(benchmark::State& state) {
    QueryCurve(state, vy::Interpolation::Bezier, &vy::Curve::Evaluate);
}
void BM_EvaluateHold(benchmark::State& state) {
    QueryCurve(state, vy::Interpolation::Hold, &vy::Curve::Evaluate);
}
void BM_EvaluateVelocityBezier(benchmark::State& state) {
    QueryCurve(state, vy::Interpolation::Bezier, &vy::Curve::EvaluateVelocity);
}

void BM_EvaluateStatic(benchmark::State& state) {
    vy::Curve curve;
    curve.constant = 0.5;
    int64_t t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(t++));
    }
}

BENCHMARK(BM_EvaluateStatic);
BENCHMARK(BM_EvaluateHold)->Arg(2)->Arg(16)->Arg(1024);
BENCHMARK(BM_EvaluateLinear)->Arg(2)->Arg(16)->Arg(1024);
BENCHMARK(BM_EvaluateBezier)->Arg(2)->Arg(16)->Arg(1024);
BENCHMARK(BM_EvaluateVelocityBezier)->Arg(2)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
