// Stretching two seconds of stereo 48 kHz audio without changing its pitch, at half and double speed,
// with our tempo stage (FFmpeg's atempo chain) beside Rubber Band in its real-time mode. The counter is
// times real time of the input.

#include <benchmark/benchmark.h>

#include <rubberband/RubberBandStretcher.h>

#include <vector>

#include "editor/engine/AudioTempoProcessor.h"
#include "testing/DecodedAudio.h"
#include "testing/MediaFixtures.h"

namespace {

constexpr int kRate = 48000;
constexpr std::size_t kBlock = 1024;

std::vector<float> Input() {
    return kvr::testing::DecodeAudioFile(kvr::testing::StereoFloatWavFixture(0), kRate, 2);
}

void BM_AudioTempoProcessor(benchmark::State& state) {
    const double speed = static_cast<double>(state.range(0)) / 100.0;
    const std::vector<float> input = Input();
    std::vector<float> out(kBlock * 8 * 2);
    std::size_t produced = 0;
    for (auto _ : state) {
        kvr::engine::AudioTempoProcessor tempo;
        if (!tempo.Configure(kRate, 2, speed, nullptr)) {
            state.SkipWithError("the tempo stage did not configure");
            return;
        }
        for (std::size_t at = 0; at + kBlock * 2 <= input.size(); at += kBlock * 2) {
            tempo.Push(input.data() + at, kBlock, nullptr);
            while (const std::uint64_t n = tempo.Take(out.data(), kBlock * 8)) produced += n;
        }
        tempo.Finish(nullptr);
        while (const std::uint64_t n = tempo.Take(out.data(), kBlock * 8)) produced += n;
    }
    benchmark::DoNotOptimize(produced);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AudioTempoProcessor)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RubberBandRealTime(benchmark::State& state) {
    const double speed = static_cast<double>(state.range(0)) / 100.0;
    const std::vector<float> input = Input();
    std::vector<float> left(kBlock), right(kBlock);
    std::vector<float> outLeft(kBlock * 8), outRight(kBlock * 8);
    std::size_t produced = 0;
    for (auto _ : state) {
        RubberBand::RubberBandStretcher stretcher(
            kRate, 2, RubberBand::RubberBandStretcher::OptionProcessRealTime, 1.0 / speed, 1.0);
        const std::size_t frames = input.size() / 2;
        for (std::size_t at = 0; at + kBlock <= frames; at += kBlock) {
            for (std::size_t i = 0; i < kBlock; ++i) {
                left[i] = input[(at + i) * 2];
                right[i] = input[(at + i) * 2 + 1];
            }
            const float* planes[] = {left.data(), right.data()};
            stretcher.process(planes, kBlock, at + 2 * kBlock > frames);
            float* outPlanes[] = {outLeft.data(), outRight.data()};
            while (stretcher.available() > 0) {
                produced +=
                    stretcher.retrieve(outPlanes, std::min<std::size_t>(stretcher.available(), kBlock * 8));
            }
        }
    }
    benchmark::DoNotOptimize(produced);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RubberBandRealTime)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
