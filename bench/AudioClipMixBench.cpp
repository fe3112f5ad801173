// Mixing 32 stereo clips into one bus, 1024 frames per block, with constant and with keyed gain and pan,
// beside the ffmpeg CLI mixing the same 32 WAV files with amix. The counter is times real time, by the
// wall clock (the CLI works in a child process).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "editor/engine/AudioClipMix.h"
#include "framework/core/TimeBase.h"
#include "testing/DecodedAudio.h"
#include "testing/MediaFixtures.h"

namespace {

constexpr int kClips = 32;
constexpr int kRate = 48000;
constexpr std::uint64_t kBlock = 1024;

struct Sources {
    std::vector<std::vector<float>> samples;
    std::vector<kvr::project::Clip> clips;
};

Sources Load(bool keyed) {
    Sources sources;
    for (int i = 0; i < kClips; ++i) {
        sources.samples.push_back(
            kvr::testing::DecodeAudioFile(kvr::testing::StereoFloatWavFixture(i), kRate, 2));
        kvr::project::Clip clip;
        clip.id = static_cast<std::uint64_t>(i + 1);
        clip.timelineDuration = 2 * vy::kTicksPerSecond;
        clip.audio.gainDb = vy::Curve{-6, {}};
        clip.audio.pan = vy::Curve{(i % 5) * 20.0 - 40.0, {}};
        if (keyed) {
            clip.audio.gainDb.SetKey(0, -30, vy::Interpolation::Linear);
            clip.audio.gainDb.SetKey(2 * vy::kTicksPerSecond, 0, vy::Interpolation::Bezier);
            clip.audio.pan.SetKey(0, -100, vy::Interpolation::Linear);
            clip.audio.pan.SetKey(vy::kTicksPerSecond, 100, vy::Interpolation::Linear);
        }
        sources.clips.push_back(std::move(clip));
    }
    return sources;
}

void MixBlocks(benchmark::State& state, bool keyed) {
    const Sources sources = Load(keyed);
    for (const auto& samples : sources.samples) {
        if (samples.size() < 2 * kRate * 2) {
            state.SkipWithError("a fixture did not decode");
            return;
        }
    }
    std::vector<float> bus(kBlock * 2);
    std::int64_t block = 0;
    for (auto _ : state) {
        const std::int64_t start = (block++ % 90) * static_cast<std::int64_t>(kBlock);
        std::fill(bus.begin(), bus.end(), 0.0f);
        for (int i = 0; i < kClips; ++i) {
            kvr::engine::AudioClipMixJob job;
            job.clip = &sources.clips[i];
            job.source = sources.samples[i].data() + start * 2;
            job.destination = bus.data();
            job.frameCount = kBlock;
            job.channels = 2;
            job.blockStartFrame = start;
            job.sampleRate = kRate;
            kvr::engine::MixAudioClipBlock(job);
        }
        benchmark::DoNotOptimize(bus.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

void BM_MixAudioClipBlock32Constant(benchmark::State& state) {
    MixBlocks(state, false);
}
BENCHMARK(BM_MixAudioClipBlock32Constant)->UseRealTime();

void BM_MixAudioClipBlock32Keyed(benchmark::State& state) {
    MixBlocks(state, true);
}
BENCHMARK(BM_MixAudioClipBlock32Keyed)->UseRealTime();

// Two seconds of 32 files per run, start-up and reading included.
void BM_FfmpegCliAmix32(benchmark::State& state) {
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-v", "error", "-y"};
    for (int i = 0; i < kClips; ++i) {
        args.push_back("-i");
        args.push_back(kvr::testing::StereoFloatWavFixture(i).string());
    }
    for (const char* arg : {"-filter_complex", "amix=inputs=32", "-f", "f32le", "/dev/null"})
        args.push_back(arg);
    for (auto _ : state) {
        if (kvr::testing::RunProgram(args)) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegCliAmix32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
