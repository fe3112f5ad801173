// Classic and band peaks of ten minutes of AAC in one decoding pass, beside the ffmpeg CLI decoding the
// same file to 48 kHz mono float.

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include "bench/FfmpegCli.h"
#include "editor/media/PeakBuilder.h"
#include "testing/MediaFixtures.h"

namespace {

std::filesystem::path TenMinutes() {
    return kvr::testing::FfmpegFixture(
        "peaks-ten-minutes.m4a",
        {"-f", "lavfi", "-i", "aevalsrc=0.3*sin(2*PI*220*t)+0.2*sin(2*PI*3000*t):s=48000:d=600", "-ac", "2",
         "-c:a", "aac", "-b:a", "128k"});
}

void BM_BuildClassicAndBands(benchmark::State& state) {
    kvr::project::MediaItem item;
    item.path = TenMinutes();
    std::atomic<bool> cancel{false};
    for (auto _ : state) {
        std::string error;
        auto built = kvr::media::PeakBuilder::BuildClassicAndBands(item, -1, {}, {}, cancel, &error);
        if (!built) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_BuildClassicAndBands)->Unit(benchmark::kMillisecond);

void BM_FfmpegCliToMonoF32le(benchmark::State& state) {
    const std::string path = TenMinutes().string();
    for (auto _ : state) {
        if (!kvr::bench::FfmpegToF32le(path, "1")) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_FfmpegCliToMonoF32le)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
