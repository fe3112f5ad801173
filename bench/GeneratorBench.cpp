// Generated pictures: a gradient-driven effect evaluates its gradient once per frame and samples the ramp
// at every pixel; a particle layer resolves its settings once per frame. No other library works on these
// models to compare with.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "editor/catalogs/ParticleSettings.h"
#include "editor/project/Gradient.h"
#include "editor/project/MakeEffect.h"
#include "framework/color/GradientRamp.h"

namespace {

using namespace kvr::project;

void BM_GradientOverAFrame(benchmark::State& state) {
    Gradient gradient = MakeFadeGradient(0.9, 0.3, 0.1);
    gradient.shape = static_cast<GradientShape>(state.range(0));
    gradient.angle.SetKey(0, 0, vy::Interpolation::Linear);
    gradient.angle.SetKey(254'016'000'000, 90, vy::Interpolation::Linear);
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    std::int64_t time = 0;
    for (auto _ : state) {
        const vy::color::GradientRamp ramp = EvaluateGradient(gradient, time);
        double sum = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                sum += vy::color::SampleGradientRampAt(ramp, (x + 0.5) / kWidth, (y + 0.5) / kHeight,
                                                       double{kWidth} / kHeight)[0];
            }
        }
        benchmark::DoNotOptimize(sum);
        time += 254'016'000'000 / 25;
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_GradientOverAFrame)->ArgName("shape")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ResolveParticleSettings(benchmark::State& state) {
    const Effect effect = MakeEffect(EffectType::ParticleSystem, 1);
    std::int64_t time = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ResolveParticleSettings(effect, time));
        time += 254'016'000'000 / 25;
    }
}
BENCHMARK(BM_ResolveParticleSettings);

}  // namespace

BENCHMARK_MAIN();
