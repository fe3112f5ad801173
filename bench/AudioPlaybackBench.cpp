// Whole playback sessions of 32 stereo clips rendered as fast as an output device drains them, at
// speeds 1, 2 and 0.5 (the counter is times real time of the timeline; the ffmpeg CLI's amix over the
// same files is in AudioClipMixBench); the speech denoiser beside the ffmpeg CLI's afftdn; and the
// start of a session with its decoders opened cold or taken over warm.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "editor/engine/AudioPlaybackEngine.h"
#include "framework/audio/SpeechDenoise.h"
#include "framework/core/TimeBase.h"
#include "testing/DecodedAudio.h"
#include "testing/MediaFixtures.h"
#include "testing/RecordingAudioOutput.h"

namespace {

constexpr int kRate = 48000;
constexpr int kClips = 32;

kvr::engine::AudioSequencePlan ThirtyTwoClips() {
    kvr::engine::AudioSequencePlan plan{kRate, 2, 2 * vy::kTicksPerSecond, {}, {}};
    for (int i = 0; i < kClips; ++i) {
        kvr::engine::AudioClipPlan entry;
        entry.media.id = static_cast<std::uint64_t>(100 + i);
        entry.media.path = kvr::testing::StereoFloatWavFixture(i);
        entry.media.audioStreams = 1;
        entry.media.duration = 2 * vy::kTicksPerSecond;
        entry.clip.id = static_cast<std::uint64_t>(i + 1);
        entry.clip.kind = kvr::project::ClipKind::Audio;
        entry.clip.streamIndex = -1;
        entry.clip.timelineDuration = 2 * vy::kTicksPerSecond;
        entry.clip.sourceOut = 2 * vy::kTicksPerSecond;
        entry.clip.audio.gainDb = vy::Curve{-24, {}};
        plan.clips.push_back(std::move(entry));
    }
    return plan;
}

void WaitIdle(const kvr::engine::AudioPlaybackEngine& engine) {
    while (!engine.Idle()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void BM_PlaybackSession32Clips(benchmark::State& state) {
    const double speed = static_cast<double>(state.range(0)) / 100.0;
    const kvr::engine::AudioSequencePlan plan = ThirtyTwoClips();
    kvr::engine::AudioPlaybackEngine engine(std::make_unique<kvr::testing::RecordingAudioOutput>());
    for (auto _ : state) {
        engine.StartAtRate(plan, 0, speed);
        WaitIdle(engine);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlaybackSession32Clips)
    ->Arg(100)
    ->Arg(200)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SpeechDenoise(benchmark::State& state) {
    const std::vector<float> input =
        kvr::testing::DecodeAudioFile(kvr::testing::StereoFloatWavFixture(0), kRate, 2);
    std::vector<float> samples;
    for (auto _ : state) {
        samples = input;
        vy::dsp::SpeechDenoise::ProcessBuffer(samples, 2, kRate, {});
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpeechDenoise)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegCliAfftdn(benchmark::State& state) {
    const std::string path = kvr::testing::StereoFloatWavFixture(0).string();
    for (auto _ : state) {
        if (kvr::testing::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-af", "afftdn",
                                     "-f", "f32le", "/dev/null"})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegCliAfftdn)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the render thread taking the request to the device playing, as the engine measures it.
void SessionStart(benchmark::State& state, bool warm) {
    const kvr::engine::AudioSequencePlan plan = ThirtyTwoClips();
    auto engine = std::make_unique<kvr::engine::AudioPlaybackEngine>(
        std::make_unique<kvr::testing::RecordingAudioOutput>());
    for (auto _ : state) {
        if (!warm) {
            engine = std::make_unique<kvr::engine::AudioPlaybackEngine>(
                std::make_unique<kvr::testing::RecordingAudioOutput>());
        }
        engine->StartLooping(plan, 0, 0, 2 * vy::kTicksPerSecond);
        const std::uint64_t generation = engine->Generation();
        while (!engine->Running() || engine->ActiveGeneration() != generation) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        state.SetIterationTime(static_cast<double>(engine->GetDiagnostics().sessionStartMicros) / 1e6);
    }
    engine->Stop();
    WaitIdle(*engine);
}

void BM_SessionStartCold(benchmark::State& state) {
    SessionStart(state, false);
}
BENCHMARK(BM_SessionStartCold)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SessionStartWarm(benchmark::State& state) {
    SessionStart(state, true);
}
BENCHMARK(BM_SessionStartWarm)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
