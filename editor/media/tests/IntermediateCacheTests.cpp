#include "editor/media/IntermediateCache.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testing/TempDir.h"
#include "testing/Wait.h"

namespace {

namespace fs = std::filesystem;
using kvr::media::IntermediateCache;
using kvr::testing::TempDir;

constexpr uint64_t kMiB = 1ull << 20;

// A file of the size whose bytes are their offsets modulo 251, so a wrong copy shows.
fs::path MakeFile(const fs::path& path, uint64_t size) {
    std::string bytes(size, '\0');
    for (uint64_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
    kvr::testing::WriteFileBytes(path, bytes);
    return path;
}

TEST(IntermediateCache, KeysNameTheNormalPathAndTheFileIdentity) {
    TempDir dir;
    const fs::path file = MakeFile(dir / "clip.mov", 10);
    const vy::platform::FileIdentity identity = vy::platform::ReadFileIdentity(file);
    const std::wstring expected = file.wstring() + L"#10#" + std::to_wstring(identity.modifiedTimeNs) + L"#" +
                                  std::to_wstring(identity.changeTimeNs) + L"#" +
                                  std::to_wstring(identity.device) + L"#" + identity.fileId;
    EXPECT_EQ(IntermediateCache::Key(file), expected);
    std::filesystem::create_directory(dir / "sub");
    EXPECT_EQ(IntermediateCache::Key(dir / "sub/.././clip.mov"), expected);
    EXPECT_EQ(IntermediateCache::PathKey(dir / "a/./b/../c"), (dir / "a/c").wstring());
}

TEST(IntermediateCache, AFileTooLargeForTheBudgetIsOnlyReadAheadWithALimit) {
    TempDir dir;
    const fs::path big = dir / "big.mov";
    kvr::testing::WriteFileBytes(big, "");
    fs::resize_file(big, 100 * kMiB);
    IntermediateCache cache(64 * kMiB);
    EXPECT_FALSE(cache.WarmFile(big, 0));
    EXPECT_TRUE(cache.WarmFile(big, 8 * kMiB));
    EXPECT_FALSE(cache.Contains(big));
    EXPECT_EQ(cache.GetStats().entries, 0u);
    EXPECT_EQ(cache.Acquire(big), nullptr);
    EXPECT_FALSE(cache.WarmFile(dir / "missing.mov", 0));
    kvr::testing::WriteFileBytes(dir / "empty.mov", "");
    EXPECT_FALSE(cache.WarmFile(dir / "empty.mov", 0));
}

TEST(IntermediateCache, WarmingTwiceStoresOnceAndCountsAMissThenAHit) {
    TempDir dir;
    const fs::path file = MakeFile(dir / "clip.mov", 3000);
    IntermediateCache cache(kMiB);
    ASSERT_TRUE(cache.WarmFile(file, 0));
    ASSERT_TRUE(cache.WarmFile(file, 0));
    const auto stats = cache.GetStats();
    EXPECT_EQ(stats.entries, 1u);
    EXPECT_EQ(stats.residentBytes, 3000u);
    EXPECT_EQ(stats.misses, 1u);
    EXPECT_EQ(stats.hits, 1u);

    IntermediateCache::AssetState state = IntermediateCache::AssetState::NotCached;
    const kvr::media::FileBytes bytes = cache.Acquire(dir / "./clip.mov", &state);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(state, IntermediateCache::AssetState::Resident);
    const std::string content = kvr::testing::ReadFileBytes(file);
    EXPECT_EQ(*bytes, std::vector<uint8_t>(content.begin(), content.end()));
}

TEST(IntermediateCache, AnEvictedFileIsServedOnceFromItsLease) {
    TempDir dir;
    const fs::path first = MakeFile(dir / "first.mov", 2 * kMiB);
    const fs::path second = MakeFile(dir / "second.mov", 2 * kMiB);
    IntermediateCache cache(3 * kMiB);
    ASSERT_TRUE(cache.WarmFile(first, 0));
    ASSERT_TRUE(cache.WarmFile(second, 0));
    EXPECT_EQ(cache.GetStats().evictions, 1u);
    EXPECT_TRUE(cache.Contains(first));  // by its lease

    IntermediateCache::AssetState state = IntermediateCache::AssetState::NotCached;
    const kvr::media::FileBytes leased = cache.Acquire(first, &state);
    ASSERT_NE(leased, nullptr);
    EXPECT_EQ(state, IntermediateCache::AssetState::Leased);
    EXPECT_EQ(leased->size(), 2 * kMiB);
    EXPECT_EQ(cache.Acquire(first, &state), nullptr);
    EXPECT_EQ(state, IntermediateCache::AssetState::NotCached);
    EXPECT_FALSE(cache.Contains(first));
}

TEST(IntermediateCache, AChangedFileIsNoLongerContainedAndIsReadAgain) {
    TempDir dir;
    const fs::path file = MakeFile(dir / "clip.mov", 4096);
    IntermediateCache cache(kMiB);
    ASSERT_TRUE(cache.WarmFile(file, 0));
    ASSERT_TRUE(cache.Contains(file));
    cache.Acquire(file);  // takes the lease over, so only the entry could answer

    struct timespec times[2] = {{1'000'000, 0}, {1'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_FALSE(cache.Contains(file));
    ASSERT_TRUE(cache.WarmFile(file, 0));
    EXPECT_EQ(cache.GetStats().entries, 2u);  // the stale entry ages out

    cache.Remove(file);
    EXPECT_FALSE(cache.Contains(file));
    cache.Clear();
    EXPECT_EQ(cache.GetStats().entries, 0u);
}

TEST(IntermediateCache, ABudgetOfZeroEmptiesTheCacheInTheBackground) {
    TempDir dir;
    const fs::path file = MakeFile(dir / "clip.mov", 4096);
    IntermediateCache cache(kMiB);
    ASSERT_TRUE(cache.WarmFile(file, 0));
    cache.SetBudgetBytes(0);
    EXPECT_EQ(cache.BudgetBytes(), 0u);
    EXPECT_TRUE(kvr::testing::WaitUntil([&] { return cache.GetStats().entries == 0; }));
    EXPECT_EQ(cache.GetStats().residentBytes, 0u);
    EXPECT_FALSE(cache.WarmFile(file, 0));
}

TEST(IntermediateCache, LeasesAreRememberedAndForgottenByKey) {
    TempDir dir;
    const fs::path file = MakeFile(dir / "clip.mov", 16);
    IntermediateCache cache(kMiB);
    const std::wstring key = IntermediateCache::Key(file);
    cache.RememberLease(key, nullptr);
    EXPECT_FALSE(cache.Contains(file));
    cache.RememberLease(key, std::make_shared<const std::vector<uint8_t>>(3, 1));
    EXPECT_TRUE(cache.Contains(file));
    cache.ForgetLease(key);
    EXPECT_FALSE(cache.Contains(file));
    const auto bytes = std::make_shared<const std::vector<uint8_t>>(5, 2);
    cache.RememberLease(key, bytes);
    EXPECT_EQ(cache.Acquire(file), bytes);
}

// Warms, acquires, removes and rebudgets from several threads at once; run under ThreadSanitizer too.
TEST(IntermediateCache, ManyThreadsShareTheCacheWithinItsBudget) {
    TempDir dir;
    std::vector<fs::path> files;
    for (int i = 0; i < 6; ++i)
        files.push_back(MakeFile(dir / ("f" + std::to_string(i) + ".mov"), 256 * 1024));
    IntermediateCache cache(kMiB);
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                const fs::path& file = files[(t + round) % files.size()];
                if (auto bytes = cache.WarmAndAcquire(file, 0)) {
                    if (bytes->size() == 256 * 1024 && (*bytes)[1000] == 1000 % 251) ++served;
                }
                if (round % 7 == 0) cache.Remove(files[round % files.size()]);
                if (t == 0 && round % 10 == 0) cache.SetBudgetBytes(round % 20 == 0 ? 512 * 1024 : kMiB);
                cache.Contains(file);
                cache.GetStats();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_GT(served.load(), 0);
    const auto stats = cache.GetStats();
    EXPECT_LE(stats.residentBytes, kMiB);
}

}  // namespace
