// Decoding 12 s of AAC to interleaved 48 kHz stereo float with our decoder, beside the ffmpeg CLI doing
// the same into f32le.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/RunProgram.h"
#include "editor/media/AudioDecoder.h"
#include "testing/MediaFixtures.h"

namespace {

void BM_AudioDecoderWholeFile(benchmark::State& state) {
    const auto path = kvr::testing::LongGopH264AacFixture();
    std::vector<float> buffer(4096 * 2);
    size_t frames = 0;
    for (auto _ : state) {
        kvr::media::AudioDecoder decoder;
        if (!decoder.Open(path, -1, 48000, 2, nullptr, nullptr)) {
            state.SkipWithError(decoder.LastError().c_str());
            return;
        }
        while (size_t read = decoder.ReadFrames(buffer.data(), 4096)) frames += read;
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AudioDecoderWholeFile)->Unit(benchmark::kMillisecond);

void BM_FfmpegCliToF32le(benchmark::State& state) {
    const std::string path = kvr::testing::LongGopH264AacFixture().string();
    for (auto _ : state) {
        if (!kvr::bench::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-vn", "-ar",
                                     "48000", "-ac", "2", "-f", "f32le", "/dev/null"})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_FfmpegCliToF32le)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
