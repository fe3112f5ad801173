#include "framework/platform/LruByteCache.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Cache = vy::platform::LruByteCache<std::wstring, std::shared_ptr<const std::vector<uint8_t>>>;

std::vector<std::wstring> Keys(size_t count) {
    std::vector<std::wstring> keys;
    for (size_t i = 0; i < count; ++i) keys.push_back(L"/media/project/clip-" + std::to_wstring(i) + L".mov");
    return keys;
}

// Hits on a warm cache: one hash lookup and a shared-pointer copy.
void BM_GetHit(benchmark::State& state) {
    const auto keys = Keys(static_cast<size_t>(state.range(0)));
    Cache cache(UINT64_MAX);
    auto value = std::make_shared<const std::vector<uint8_t>>(16);
    for (const auto& key : keys) cache.Put(key, value, 1024, vy::platform::Retention::Normal);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.Get(keys[i++ % keys.size()]));
    }
}
BENCHMARK(BM_GetHit)->Arg(64)->Arg(1024)->Arg(4096);

// The same lookups on a bare map under a mutex: the floor the cache's bookkeeping adds to.
void BM_MutexMapBaseline(benchmark::State& state) {
    const auto keys = Keys(static_cast<size_t>(state.range(0)));
    std::mutex mutex;
    std::unordered_map<std::wstring, std::shared_ptr<const std::vector<uint8_t>>> map;
    auto value = std::make_shared<const std::vector<uint8_t>>(16);
    for (const auto& key : keys) map[key] = value;
    size_t i = 0;
    for (auto _ : state) {
        std::lock_guard lock(mutex);
        auto found = map.find(keys[i++ % keys.size()]);
        benchmark::DoNotOptimize(found->second);
    }
}
BENCHMARK(BM_MutexMapBaseline)->Arg(64)->Arg(1024)->Arg(4096);

// A full cache where every put evicts: the linear scan for the oldest stamp dominates.
void BM_PutEvicting(benchmark::State& state) {
    const size_t resident = static_cast<size_t>(state.range(0));
    const auto keys = Keys(resident * 2);
    Cache cache(resident * 1024);
    auto value = std::make_shared<const std::vector<uint8_t>>(16);
    size_t i = 0;
    for (auto _ : state) {
        cache.Put(keys[i++ % keys.size()], value, 1024, vy::platform::Retention::Normal);
    }
}
BENCHMARK(BM_PutEvicting)->Arg(64)->Arg(1024)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
