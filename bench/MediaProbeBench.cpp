// Probing a movie with the core probe beside a bare libavformat open and stream-information read of
// the same file: the difference is what the record itself costs.

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "editor/media/CoreMediaProbe.h"
#include "testing/MediaFixtures.h"

namespace {

void CoreProbe(benchmark::State& state) {
    const auto movie = kvr::testing::LongGopH264AacFixture();
    for (auto _ : state) {
        const auto result = kvr::media::ProbeMediaCore(movie);
        if (!result.error.empty()) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.duration);
    }
}
BENCHMARK(CoreProbe)->Unit(benchmark::kMillisecond);

void BareOpenAndStreamInfo(benchmark::State& state) {
    const auto movie = kvr::testing::LongGopH264AacFixture();
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, movie.c_str(), nullptr, nullptr) < 0) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(avformat_find_stream_info(format, nullptr));
        avformat_close_input(&format);
    }
}
BENCHMARK(BareOpenAndStreamInfo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
