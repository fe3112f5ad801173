// Sampling a gradient ramp at every pixel of a 1080p frame, in each colour space; no outside library
// interpolates in these spaces with per-stop midpoints to compare with.

#include <benchmark/benchmark.h>

#include "framework/color/GradientRamp.h"

namespace {

void BM_SampleGradientRampAt1080p(benchmark::State& state) {
    vy::color::GradientRamp ramp;
    ramp.shape = vy::color::GradientShape::Radial;
    ramp.space = static_cast<vy::color::GradientSpace>(state.range(0));
    ramp.colorStops = {{0, 0.9, 0.2, 0.1}, {45, 0.1, 0.5, 0.9, 30}, {100, 1, 1, 0.8}};
    ramp.opacityStops = {{0, 100}, {100, 40}};
    constexpr int kWidth = 1920, kHeight = 1080;
    for (auto _ : state) {
        double sum = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                sum += vy::color::SampleGradientRampAt(ramp, (x + 0.5) / kWidth, (y + 0.5) / kHeight,
                                                       double(kWidth) / kHeight)[0];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SampleGradientRampAt1080p)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
