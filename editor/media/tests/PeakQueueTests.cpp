#include "editor/media/PeakQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "testing/MediaFixtures.h"
#include "testing/TempDir.h"
#include "testing/ThreadSync.h"

namespace {

using kvr::media::PeakQueue;
using vy::audio::PeakPyramid;

constexpr std::uint64_t kBarrier = 999'999;

PeakPyramid SmallPyramid(std::uint32_t channels, bool complete) {
    vy::audio::PeakAccumulator accumulator(48000, channels, vy::audio::kDefaultPeakStrides);
    std::vector<float> samples(channels * 1000, 0.25f);
    accumulator.AppendInterleaved(samples.data(), 1000);
    return accumulator.Snapshot(complete);
}

kvr::project::MediaItem Item(std::string path, std::uint64_t identity) {
    kvr::project::MediaItem item;
    item.path = std::move(path);
    item.identityHigh = identity;
    item.fileSize = 100;
    return item;
}

// A queue whose builds are scripted: an item named "held" waits for the release gate after reporting a
// partial result; the barrier item tells that every earlier job has finished. Any other item may be
// built by the real builder when `real` is set.
class PeakQueueTest : public ::testing::Test {
protected:
    void Start(bool real = false, std::uint64_t budget = 0) {
        queue_ = std::make_unique<PeakQueue>(
            dir_.path() / "peaks", budget,
            [this, real](const kvr::project::MediaItem& media, int stream, bool bands,
                         const kvr::media::PeakBuilder::Progress& classicProgress,
                         const kvr::media::PeakBuilder::Progress& bandProgress,
                         const std::atomic<bool>& cancel,
                         std::string* error) -> std::optional<PeakQueue::BuildOutput> {
                if (media.path == "barrier") {
                    barriers_.Add();
                    return std::nullopt;
                }
                if (real) {
                    return PeakQueue::DefaultBuild(media, stream, bands, classicProgress, bandProgress,
                                                   cancel, error);
                }
                ++builds_;
                if (media.path == "held") {
                    started_.Open();
                    EXPECT_TRUE(release_.Wait());
                    classicProgress(SmallPyramid(1, false));
                }
                if (cancel) return std::nullopt;
                return PeakQueue::BuildOutput{SmallPyramid(1, true),
                                              bands ? SmallPyramid(3, true) : PeakPyramid{}};
            });
    }
    // Everything published up to now, once every earlier job has finished.
    std::vector<PeakQueue::Completed> Drain() {
        const int target = barriers_.Value() + 1;
        EXPECT_TRUE(
            queue_->Enqueue(kBarrier, Item("barrier", 0), 0, static_cast<std::uint64_t>(target), false));
        EXPECT_TRUE(barriers_.WaitFor(target));
        std::vector<PeakQueue::Completed> results;
        for (auto& c : queue_->TakeCompleted()) {
            if (c.mediaId != kBarrier) results.push_back(std::move(c));
        }
        return results;
    }
    // (bands, complete) of each result, in order.
    static std::vector<std::pair<bool, bool>> Shape(const std::vector<PeakQueue::Completed>& results) {
        std::vector<std::pair<bool, bool>> shape;
        for (const auto& c : results) shape.emplace_back(c.bands, c.pyramid.complete);
        return shape;
    }

    kvr::testing::TempDir dir_;
    std::atomic<int> builds_{0};
    kvr::testing::Gate started_, release_;
    kvr::testing::Tally barriers_;
    std::unique_ptr<PeakQueue> queue_;
};

TEST_F(PeakQueueTest, QueuesARequestOncePerGenerationWhileItIsPending) {
    Start();
    ASSERT_TRUE(queue_->Enqueue(1, Item("held", 1), 0, 1, false));
    ASSERT_TRUE(started_.Wait());
    EXPECT_FALSE(queue_->Enqueue(1, Item("held", 1), 0, 1, false));
    EXPECT_TRUE(queue_->Enqueue(1, Item("held", 1), 0, 2, false));
    EXPECT_TRUE(queue_->Enqueue(1, Item("held", 1), 0, 1, true));
    release_.Open();
    const auto results = Drain();
    EXPECT_EQ(builds_, 2) << "the second generation found the classic file; the band job built";
    EXPECT_EQ(
        Shape(results),
        (std::vector<std::pair<bool, bool>>{
            {false, false}, {false, true}, {false, true}, {false, false}, {false, true}, {true, true}}));
    EXPECT_EQ(results[0].source.path, "held");
    EXPECT_TRUE(queue_->IdleFor(1));
}

TEST_F(PeakQueueTest, AForgottenBuildPublishesNothingAndLeavesNoFiles) {
    Start();
    const auto item = Item("held", 7);
    ASSERT_TRUE(queue_->Enqueue(1, item, 0, 1, true));
    ASSERT_TRUE(started_.Wait());
    queue_->Forget(1);
    release_.Open();
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(
        std::filesystem::exists(kvr::media::PeakBuilder::CachePathFor(dir_.path() / "peaks", item, 0)));
    EXPECT_FALSE(
        std::filesystem::exists(kvr::media::PeakBuilder::BandCachePathFor(dir_.path() / "peaks", item, 0)));
}

TEST_F(PeakQueueTest, CancellingAQueuedItemLeavesTheRunningJobOfAnotherAlone) {
    Start();
    ASSERT_TRUE(queue_->Enqueue(1, Item("held", 1), 0, 1, false));
    ASSERT_TRUE(started_.Wait());
    ASSERT_TRUE(queue_->Enqueue(2, Item("two", 2), 0, 1, false));
    EXPECT_FALSE(queue_->IdleFor(2));
    queue_->Cancel(2);
    EXPECT_TRUE(queue_->IdleFor(2));
    release_.Open();
    const auto results = Drain();
    EXPECT_EQ(Shape(results), (std::vector<std::pair<bool, bool>>{{false, false}, {false, true}}));
    EXPECT_EQ(results.back().mediaId, 1u);
    EXPECT_EQ(builds_, 1);
}

TEST_F(PeakQueueTest, AfterCancelAllOnlyTheRunningItemIsBusyUntilItsBuildReturns) {
    Start();
    ASSERT_TRUE(queue_->Enqueue(1, Item("held", 1), 0, 1, false));
    ASSERT_TRUE(started_.Wait());
    ASSERT_TRUE(queue_->Enqueue(2, Item("two", 2), 0, 1, false));
    ASSERT_TRUE(queue_->Enqueue(3, Item("three", 3), 0, 1, true));
    queue_->CancelAll();
    EXPECT_FALSE(queue_->IdleFor(1));
    EXPECT_TRUE(queue_->IdleFor(2));
    EXPECT_TRUE(queue_->IdleFor(3));
    release_.Open();
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(queue_->IdleFor(1));
}

TEST_F(PeakQueueTest, CachedFilesAreSharedBySourceAndPublishedAlone) {
    Start();
    const auto first = Item("same-source.wav", 5);
    auto second = first;
    second.path = "moved.wav";
    struct Step {
        const char* label;
        std::uint64_t mediaId;
        const kvr::project::MediaItem* item;
        bool bands;
        int buildsAfter;
        std::vector<std::pair<bool, bool>> shape;
    };
    const Step steps[] = {
        {"classic build", 1, &first, false, 1, {{false, true}}},
        {"the other item loads the classic file", 2, &second, false, 1, {{false, true}}},
        {"a band job builds both", 2, &second, true, 2, {{false, true}, {true, true}}},
        {"the first item loads the band file alone", 1, &first, true, 2, {{true, true}}},
    };
    std::uint64_t generation = 10;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        ASSERT_TRUE(queue_->Enqueue(step.mediaId, *step.item, 0, ++generation, step.bands));
        const auto results = Drain();
        EXPECT_EQ(builds_, step.buildsAfter);
        EXPECT_EQ(Shape(results), step.shape);
        for (const auto& c : results)
            EXPECT_EQ(c.source, kvr::media::PeakSourceIdentity::FromMedia(*step.item));
    }
    // A foreign file in the classic file's place counts as missing and is rebuilt.
    kvr::testing::WriteFileBytes(kvr::media::PeakBuilder::CachePathFor(dir_.path() / "peaks", first, 0),
                                 "VYPK");
    ASSERT_TRUE(queue_->Enqueue(1, first, 0, ++generation, false));
    EXPECT_EQ(Shape(Drain()), (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_EQ(builds_, 3);
    EXPECT_TRUE(kvr::media::PeakBuilder::LoadFromDisk(
        kvr::media::PeakBuilder::CachePathFor(dir_.path() / "peaks", first, 0)));
}

TEST_F(PeakQueueTest, AFileWithoutAudioPublishesAnEmptyResultWithTheDecoderSentence) {
    Start(true);
    auto item = Item("", 9);
    item.path = kvr::testing::FfmpegFixture(
        "peak-video-only.mp4", {"-f", "lavfi", "-i", "testsrc=size=64x36:rate=25:duration=0.4", "-c:v",
                                "libx264", "-pix_fmt", "yuv420p"});
    ASSERT_TRUE(queue_->Enqueue(4, item, 0, 1, true));
    const auto results = Drain();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].bands);
    EXPECT_TRUE(results[0].pyramid.Empty());
    EXPECT_EQ(results[0].error, "The media has no decodable audio stream.");
}

TEST_F(PeakQueueTest, ABuildSweepsTheFolderDownToTheBudget) {
    kvr::testing::WriteFileBytes(dir_.path() / "peaks" / "old.vyp", std::string(100, 'x'));
    Start(false, 10);
    ASSERT_TRUE(queue_->Enqueue(1, Item("fresh", 1), 0, 1, false));
    EXPECT_EQ(Shape(Drain()), (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "peaks" / "old.vyp"));
}

}  // namespace
