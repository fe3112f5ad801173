// A frame cache look-up among 10,000 stored pictures of 100 sources: the cost of a scrub hit.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "editor/media/FrameCache.h"

namespace {

void BM_FrameCacheGetAt10000Entries(benchmark::State& state) {
    kvr::media::FrameCache cache;
    cache.SetBudgetBytes(1ull << 40);
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(64);
    std::vector<kvr::media::FrameCache::SourceKey> keys;
    for (int source = 0; source < 100; ++source) {
        keys.push_back(kvr::media::FrameCache::MakeSourceKey("/media/clip.mov", {}, 1920, 1080,
                                                             kvr::media::VideoSurfaceFormat::Rgb32,
                                                             static_cast<std::uint64_t>(source) + 1));
        for (int i = 0; i < 100; ++i) {
            kvr::media::VideoFrame frame;
            frame.pts = i * 400;
            frame.duration = 400;
            frame.pixels = pixels;
            cache.Put(keys.back(), frame, nullptr);
        }
    }
    std::uint64_t n = 0;
    for (auto _ : state) {
        auto frame = cache.Get(keys[n % keys.size()], static_cast<std::int64_t>(n * 7919 % 40000));
        benchmark::DoNotOptimize(frame);
        ++n;
    }
}
BENCHMARK(BM_FrameCacheGetAt10000Entries);

}  // namespace

BENCHMARK_MAIN();
