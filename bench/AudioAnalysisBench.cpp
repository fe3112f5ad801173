// The analysis layer's hot paths. The peak pyramid of one hour of 48 kHz mono beside the ffmpeg CLI's
// astats summarising 256-sample blocks of the same hour, and the feature builder beside its
// aspectralstats over 2048-sample windows at a hop of 512; both CLI runs generate their sound
// themselves, ours take it from memory. Voice activity and beat detection count times real time;
// sampling a feature track is timed per call, as visualizations call it many times a frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "framework/audio/BeatDetector.h"
#include "framework/audio/FeatureSampling.h"
#include "framework/audio/FeatureTrack.h"
#include "framework/audio/PeakPyramid.h"
#include "framework/audio/VadTrack.h"
#include "testing/MediaFixtures.h"

namespace {

constexpr std::uint32_t kRate = 48000;

// Ten seconds of a tone under noise, reused block after block for longer streams.
const std::vector<float>& TenSeconds(std::uint32_t channels) {
    static std::vector<float> cache[3];
    std::vector<float>& samples = cache[channels];
    if (samples.empty()) {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
        samples.resize(std::size_t{kRate} * 10 * channels);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = static_cast<double>(i / channels) / kRate;
            samples[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 220 * t)) *
                             (std::fmod(t, 0.5) < 0.1 ? 1.0f : 0.2f) +
                         noise(random);
        }
    }
    return samples;
}

bool RunFfmpeg(const std::string& source, const std::string& filter) {
    return kvr::testing::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", source, "-af",
                                     filter, "-f", "null", "-"}) == 0;
}

void BM_PeakPyramidOneHour(benchmark::State& state) {
    const std::vector<float>& block = TenSeconds(1);
    for (auto _ : state) {
        vy::audio::PeakAccumulator accumulator(kRate, 1, vy::audio::kDefaultPeakStrides);
        for (int i = 0; i < 360; ++i) accumulator.AppendInterleaved(block.data(), block.size());
        benchmark::DoNotOptimize(accumulator.Snapshot(true));
    }
}
BENCHMARK(BM_PeakPyramidOneHour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeakPyramidFromBufferNested(benchmark::State& state) {
    std::vector<float> tenMinutes;
    for (int i = 0; i < 60; ++i)
        tenMinutes.insert(tenMinutes.end(), TenSeconds(1).begin(), TenSeconds(1).end());
    for (auto _ : state) {
        benchmark::DoNotOptimize(vy::audio::BuildPeakPyramid(tenMinutes.data(), tenMinutes.size(), kRate, 1,
                                                             vy::audio::kDefaultPeakStrides));
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 600.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PeakPyramidFromBufferNested)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegAstatsOneHour(benchmark::State& state) {
    for (auto _ : state) {
        if (!RunFfmpeg("anoisesrc=r=48000:d=3600:a=0.1", "asetnsamples=256,astats=metadata=1:reset=1")) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_FfmpegAstatsOneHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_FeatureBuilderOneMinuteStereo(benchmark::State& state) {
    const std::vector<float>& block = TenSeconds(2);
    for (auto _ : state) {
        vy::audio::FeatureBuilder builder(kRate, 2);
        for (int i = 0; i < 6; ++i) {
            for (std::size_t at = 0; at < block.size(); at += 2 * 4096) {
                builder.AppendInterleaved(block.data() + at,
                                          std::min<std::size_t>(4096, (block.size() - at) / 2));
            }
        }
        benchmark::DoNotOptimize(builder.Finish(true));
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FeatureBuilderOneMinuteStereo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegSpectralStatsOneMinuteStereo(benchmark::State& state) {
    for (auto _ : state) {
        if (!RunFfmpeg("anoisesrc=r=48000:d=60:a=0.1,aformat=channel_layouts=stereo",
                       "aspectralstats=win_size=2048:overlap=0.75")) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_FfmpegSpectralStatsOneMinuteStereo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VoiceActivity(benchmark::State& state) {
    std::vector<float> at16k(TenSeconds(1).begin(), TenSeconds(1).begin() + 16000 * 10);
    for (auto _ : state) benchmark::DoNotOptimize(vy::audio::BuildVadTrack(at16k));
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VoiceActivity)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BeatDetection(benchmark::State& state) {
    const std::vector<float>& block = TenSeconds(1);
    for (auto _ : state) benchmark::DoNotOptimize(vy::audio::BeatDetector::Analyze(block, kRate, {}));
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BeatDetection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SampleFeatures(benchmark::State& state) {
    vy::audio::FeatureBuilder builder(kRate, 2);
    builder.AppendInterleaved(TenSeconds(2).data(), TenSeconds(2).size() / 2);
    const vy::audio::FeatureTrack track = builder.Finish(true);
    double time = 0;
    for (auto _ : state) {
        time = time > 9.5 ? 0.0 : time + 0.0167;
        benchmark::DoNotOptimize(vy::audio::SampleFeatures(track, {time, 0.02f, 0.25f, true, nullptr}));
    }
}
BENCHMARK(BM_SampleFeatures);

}  // namespace

BENCHMARK_MAIN();
