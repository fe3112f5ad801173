#include "editor/media/CutoutQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testing/MediaFixtures.h"
#include "testing/TempDir.h"
#include "testing/ThreadSync.h"

namespace kvr::media {
namespace {

namespace fs = std::filesystem;

kvr::project::MediaItem Item(const std::string& path, std::uint64_t identity) {
    kvr::project::MediaItem item;
    item.path = path;
    item.identityHigh = identity;
    item.fileSize = 10;
    item.width = 2;
    item.height = 1;
    return item;
}

// Stills are scripted: "fails" fails, "held" waits for the gate (or cancel), anything else is a 2 x 1 still.
class CutoutQueueTest : public ::testing::Test {
protected:
    void Start() {
        queue_ = std::make_unique<CutoutQueue>(
            dir_.path() / "cutouts",
            [this](const kvr::project::MediaItem& item, const std::atomic<bool>& cancel,
                   std::string* error) -> std::optional<CutoutStill> {
                calls_.Add();
                if (item.path == "fails") {
                    *error = "Cutout needs a complete BGRA picture frame.";
                    return std::nullopt;
                }
                if (item.path == "held") {
                    started_.Open();
                    while (!release_.IsOpen() && !cancel.load()) release_.Wait(std::chrono::milliseconds(5));
                }
                return CutoutStill{2, 1, std::make_shared<std::vector<std::uint8_t>>(8, 200)};
            });
    }
    std::vector<CutoutQueue::Completed> WaitForCompletions(size_t count) {
        std::vector<CutoutQueue::Completed> all;
        EXPECT_TRUE(kvr::testing::WaitUntil([&] {
            for (auto& c : queue_->TakeCompleted()) all.push_back(std::move(c));
            return all.size() >= count;
        }));
        return all;
    }

    kvr::testing::TempDir dir_;
    kvr::testing::Tally calls_;
    kvr::testing::Gate started_;
    kvr::testing::Gate release_;
    std::unique_ptr<CutoutQueue> queue_;
};

TEST_F(CutoutQueueTest, StillsAreMadeOnceAndCachedOnDisk) {
    Start();
    const auto item = Item("a", 1);
    EXPECT_TRUE(queue_->Enqueue(1, Item("held", 9)));
    ASSERT_TRUE(started_.Wait());
    EXPECT_TRUE(queue_->Enqueue(2, item));
    EXPECT_FALSE(queue_->Enqueue(2, item));  // already queued
    EXPECT_TRUE(queue_->Busy(2));
    release_.Open();
    const auto completed = WaitForCompletions(2);
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_TRUE(completed[1].error.empty());
    const PeakSourceIdentity identity = PeakSourceIdentity::FromMedia(item);
    ASSERT_NE(queue_->Find(identity), nullptr);
    EXPECT_EQ(queue_->Find(identity)->width, 2);
    EXPECT_FALSE(queue_->Enqueue(3, item));  // the identity is ready
    EXPECT_TRUE(fs::exists(CutoutCachePathFor(dir_.path() / "cutouts", item, 2, 1)));

    // A new queue on the same folder loads the file without asking the source.
    queue_.reset();
    const int callsBefore = calls_.Value();
    Start();
    EXPECT_TRUE(queue_->Enqueue(4, item));
    WaitForCompletions(1);
    EXPECT_NE(queue_->Find(identity), nullptr);
    EXPECT_EQ(calls_.Value(), callsBefore);
    queue_->CancelAll();
    EXPECT_EQ(queue_->Find(identity), nullptr);
}

TEST_F(CutoutQueueTest, FailuresAreRememberedUntilForgotten) {
    Start();
    const auto item = Item("fails", 5);
    const PeakSourceIdentity identity = PeakSourceIdentity::FromMedia(item);
    ASSERT_TRUE(queue_->Enqueue(1, item));
    const auto completed = WaitForCompletions(1);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].error, "Cutout needs a complete BGRA picture frame.");
    EXPECT_TRUE(queue_->Failed(identity));
    EXPECT_FALSE(queue_->Enqueue(2, item));
    queue_->Forget(1);
    EXPECT_FALSE(queue_->Failed(identity));
    EXPECT_TRUE(queue_->Enqueue(2, item));
}

TEST_F(CutoutQueueTest, ForgettingARunningJobPublishesNothingAndRemovesItsFile) {
    Start();
    const auto item = Item("held", 3);
    ASSERT_TRUE(queue_->Enqueue(1, item));
    ASSERT_TRUE(started_.Wait());
    queue_->Forget(1);  // cancels the held source, which still returns a still
    ASSERT_TRUE(kvr::testing::WaitUntil([&] { return !queue_->Busy(1); }));
    EXPECT_TRUE(queue_->TakeCompleted().empty());
    EXPECT_EQ(queue_->Find(PeakSourceIdentity::FromMedia(item)), nullptr);
    EXPECT_FALSE(fs::exists(CutoutCachePathFor(dir_.path() / "cutouts", item, 2, 1)));
}

TEST_F(CutoutQueueTest, HoldKeepsATakenJobWaiting) {
    Start();
    queue_->hold = true;
    ASSERT_TRUE(queue_->Enqueue(1, Item("a", 1)));
    ASSERT_TRUE(kvr::testing::WaitUntil([&] { return queue_->Busy(1); }));
    EXPECT_EQ(calls_.Value(), 0);
    queue_->hold = false;
    WaitForCompletions(1);
    EXPECT_EQ(calls_.Value(), 1);
}

TEST(CutoutQueueDecodeTest, TheDefaultSourceDecodesThePicture) {
    kvr::testing::TempDir dir;
    CutoutQueue queue(dir / "c");
    kvr::project::MediaItem item;
    item.path = kvr::testing::PngFixture();
    item.stillImage = true;
    item.videoStreams = 1;
    item.width = 64;
    item.height = 48;
    ASSERT_TRUE(queue.Enqueue(1, item));
    std::vector<CutoutQueue::Completed> completed;
    ASSERT_TRUE(kvr::testing::WaitUntil([&] {
        completed = queue.TakeCompleted();
        return !completed.empty();
    }));
    EXPECT_TRUE(completed[0].error.empty()) << completed[0].error;
    const auto still = queue.Find(PeakSourceIdentity::FromMedia(item));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->width, 64);
    EXPECT_EQ(still->height, 48);
}

}  // namespace
}  // namespace kvr::media
