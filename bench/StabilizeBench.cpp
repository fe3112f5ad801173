// Stabilization analysis of ten seconds of 1080p30 H.264 beside the ffmpeg CLI only decoding the same file,
// the floor any analysis that reads every picture stands on.

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include "editor/media/Stabilize.h"
#include "testing/MediaFixtures.h"

namespace {

std::string TenSeconds() {
    return kvr::testing::FfmpegFixture("stabilize-1080p30-10s.mp4",
                                       {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=10", "-c:v",
                                        "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"})
        .string();
}

void BM_AnalyzeVideoStabilize(benchmark::State& state) {
    const std::string path = TenSeconds();
    std::atomic<bool> cancel{false};
    for (auto _ : state) {
        std::string error;
        const auto result = kvr::media::AnalyzeVideoStabilize(path, 10 * vy::kTicksPerSecond, {30, 1}, 1920,
                                                              1080, cancel, &error);
        if (!result.present) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(result.x.data());
    }
}
BENCHMARK(BM_AnalyzeVideoStabilize)->Unit(benchmark::kMillisecond);

void BM_FfmpegCliDecodeOnly(benchmark::State& state) {
    const std::string path = TenSeconds();
    for (auto _ : state) {
        if (kvr::testing::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"}) !=
            0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}
BENCHMARK(BM_FfmpegCliDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
