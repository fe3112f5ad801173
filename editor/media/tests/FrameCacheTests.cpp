#include "editor/media/FrameCache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using kvr::media::FrameCache;
using kvr::media::VideoFrame;

VideoFrame CpuFrame(std::int64_t pts, std::int64_t duration, std::size_t bytes = 400) {
    VideoFrame frame;
    frame.pts = pts;
    frame.duration = duration;
    frame.width = 10;
    frame.height = 10;
    frame.format = kvr::media::VideoSurfaceFormat::Rgb32;
    frame.rowBytes = 40;
    frame.pixels = std::make_shared<std::vector<std::uint8_t>>(bytes, static_cast<std::uint8_t>(pts));
    return frame;
}

FrameCache::SourceKey Key(std::uint64_t generation = 0, std::int32_t width = 10) {
    return FrameCache::MakeSourceKey("/media/clip.mov", {}, width, 10, kvr::media::VideoSurfaceFormat::Rgb32,
                                     generation);
}

TEST(FrameCache, KeysDependOnSizeAndGenerationAndZeroMeansNone) {
    EXPECT_EQ(Key(0, 0), 0u);
    EXPECT_NE(Key(), 0u);
    EXPECT_EQ(Key(), Key());
    EXPECT_NE(Key(), Key(1));
    EXPECT_NE(Key(), Key(0, 11));
    FrameCache cache;
    cache.SetBudgetBytes(1 << 20);
    EXPECT_FALSE(cache.Put(0, CpuFrame(0, 10), nullptr));
    EXPECT_FALSE(cache.Get(0, 0));
    EXPECT_EQ(cache.GetStats().entries, 0u);
}

TEST(FrameCache, AnswersTimesInsideAStoredRange) {
    FrameCache cache;
    cache.SetBudgetBytes(1 << 20);
    ASSERT_TRUE(cache.Put(Key(), CpuFrame(100, 40), nullptr));
    ASSERT_TRUE(cache.Put(Key(), CpuFrame(200, 0), nullptr));
    struct Case {
        std::int64_t time;
        std::int64_t pts;  // -1: miss
    };
    for (const Case& c :
         {Case{99, -1}, Case{100, 100}, Case{139, 100}, Case{140, -1}, Case{200, 200}, Case{201, -1}}) {
        const auto frame = cache.Get(Key(), c.time);
        EXPECT_EQ(frame ? frame->pts : -1, c.pts) << "time " << c.time;
    }
    EXPECT_FALSE(cache.Get(Key(7), 100)) << "another generation";
    const FrameCache::Stats stats = cache.GetStats();
    EXPECT_EQ(stats.hits, 3u);
    EXPECT_EQ(stats.misses, 4u);
    EXPECT_EQ(stats.cpuStored, 2u);
}

TEST(FrameCache, StoresOnceEvictsTheLeastRecentlyUsedAndRefusesWhatCannotFit) {
    FrameCache cache;
    EXPECT_FALSE(cache.Put(Key(), CpuFrame(0, 10), nullptr)) << "budget 0";
    cache.SetBudgetBytes(1000);
    ASSERT_TRUE(cache.Put(Key(), CpuFrame(0, 10), nullptr));
    ASSERT_TRUE(cache.Put(Key(), CpuFrame(0, 10), nullptr));
    EXPECT_EQ(cache.GetStats().alreadyPresent, 1u);
    EXPECT_EQ(cache.GetStats().entries, 1u);
    ASSERT_TRUE(cache.Put(Key(), CpuFrame(10, 10), nullptr));
    ASSERT_TRUE(cache.Get(Key(), 0));  // the first is now the most recent
    ASSERT_TRUE(cache.Put(Key(), CpuFrame(20, 10), nullptr));
    EXPECT_TRUE(cache.Get(Key(), 0));
    EXPECT_FALSE(cache.Get(Key(), 10));
    EXPECT_TRUE(cache.Get(Key(), 20));
    EXPECT_FALSE(cache.Put(Key(), CpuFrame(30, 10, 1001), nullptr));

    VideoFrame gpu;
    gpu.storage = kvr::media::VideoFrameStorage::Gpu;
    gpu.format = kvr::media::VideoSurfaceFormat::Rgb32;
    gpu.pts = 40;
    gpu.width = gpu.height = 4;
    gpu.nativeHandle = &gpu;
    EXPECT_FALSE(cache.Put(Key(), gpu, nullptr));

    FrameCache::Stats stats = cache.GetStats();
    EXPECT_EQ(stats.evicted, 1u);
    EXPECT_EQ(stats.tooLarge, 1u);
    EXPECT_EQ(stats.unstorable, 1u);
    EXPECT_EQ(stats.bytesHeld, 800u);
    EXPECT_EQ(stats.budget, 1000u);
    cache.SetBudgetBytes(400);
    EXPECT_EQ(cache.GetStats().entries, 1u);
    EXPECT_TRUE(cache.Get(Key(), 20));
    cache.Clear();
    EXPECT_EQ(cache.GetStats().bytesHeld, 0u);
    EXPECT_FALSE(cache.Get(Key(), 20));
}

TEST(FrameCache, EightThreadsPutAndGetWithinTheBudget) {
    FrameCache cache;
    cache.SetBudgetBytes(40 * 400);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::int64_t pts = (t * 7 + i) % 64 * 10;
                cache.Put(Key(static_cast<std::uint64_t>(t % 2)), CpuFrame(pts, 10), nullptr);
                if (const auto frame = cache.Get(Key(static_cast<std::uint64_t>(t % 2)), pts + 5)) {
                    EXPECT_EQ(frame->pts, pts);
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const FrameCache::Stats stats = cache.GetStats();
    EXPECT_LE(stats.bytesHeld, 40u * 400);
    EXPECT_EQ(stats.bytesHeld, stats.entries * 400);
    EXPECT_EQ(stats.stored - stats.evicted, stats.entries);
}

}  // namespace
