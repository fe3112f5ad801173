#include "editor/media/Stabilize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "testing/MediaFixtures.h"
#include "testing/ThreadSync.h"

namespace kvr::media {
namespace {

constexpr std::int64_t kSecond = vy::kTicksPerSecond;

std::string PanningNoise() {
    // One blocky noise still, panned right 20 pixels a picture: the content moves left.
    const auto still = kvr::testing::FfmpegFixture("stabilize-noise.png",
                                                   {"-f", "lavfi", "-i",
                                                    "nullsrc=s=400x90,format=gray,geq=lum='random(1)*255',"
                                                    "scale=3200:720:flags=neighbor",
                                                    "-frames:v", "1"});
    return kvr::testing::FfmpegFixture(
               "stabilize-pan.nut",
               {"-loop", "1", "-framerate", "30", "-i", still.string(), "-vf", "crop=1280:720:20*n:0", "-t",
                "3", "-c:v", "ffv1", "-pix_fmt", "yuv444p"})
        .string();
}

TEST(StabilizeTest, APanningPictureGivesAFallingHorizontalPath) {
    std::atomic<bool> cancel{false};
    std::atomic<float> progress{0};
    std::string error;
    const auto result = AnalyzeVideoStabilize(PanningNoise(), 3 * kSecond, {30, 1}, 1280, 720, cancel, &error,
                                              nullptr, &progress);
    ASSERT_TRUE(result.present) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_NEAR(static_cast<double>(result.ticks.size()), 45, 1);
    ASSERT_EQ(result.x.size(), result.ticks.size());
    EXPECT_EQ(result.x[0], 0.0f);
    EXPECT_EQ(result.y[0], 0.0f);
    for (size_t i = 1; i < result.ticks.size(); ++i) {
        EXPECT_GT(result.ticks[i], result.ticks[i - 1]);
        EXPECT_NEAR(result.x[i], -3.0 / 96 * static_cast<double>(i), 1e-5) << i;
        EXPECT_NEAR(result.y[i], 0.0, 1e-5) << i;
    }
    EXPECT_GT(progress.load(), 0.9f);
}

TEST(StabilizeTest, AFlatPictureHasNoMotionYetAResult) {
    const auto path = kvr::testing::FfmpegFixture(
        "stabilize-flat.nut", {"-f", "lavfi", "-i", "color=c=gray:s=320x240:r=30:d=1", "-c:v", "ffv1"});
    std::atomic<bool> cancel{false};
    std::string error;
    const auto result = AnalyzeVideoStabilize(path.string(), kSecond, {30, 1}, 320, 240, cancel, &error);
    ASSERT_TRUE(result.present) << error;
    EXPECT_GE(result.x.size(), 14u);
    for (size_t i = 0; i < result.x.size(); ++i) {
        EXPECT_EQ(result.x[i], 0.0f);
        EXPECT_EQ(result.y[i], 0.0f);
    }
}

TEST(StabilizeTest, FailuresSayWhy) {
    const auto onePicture = kvr::testing::FfmpegFixture(
        "stabilize-one.mkv",
        {"-f", "lavfi", "-i", "color=c=gray:s=64x48:r=30", "-frames:v", "1", "-c:v", "ffv1"});
    struct Case {
        const char* label;
        std::string path;
        std::int32_t width;
        bool canceled;
        std::string message;
    };
    const Case cases[] = {
        {"one picture", onePicture.string(), 64, false, "There were not enough frames to estimate motion."},
        {"a still path", kvr::testing::PngFixture().string(), 64, false,
         "A still image holds one picture, so there is no motion to stabilize."},
        {"no size", onePicture.string(), 0, false, "That clip has no picture to stabilize."},
        {"no path", "", 64, false, "That clip has no picture to stabilize."},
        {"canceled", onePicture.string(), 64, true, "Stabilization was canceled."},
        {"missing file", "/nonexistent/clip.mkv", 64, false, ""},
    };
    for (const Case& c : cases) {
        std::atomic<bool> cancel{c.canceled};
        std::string error;
        const auto result = AnalyzeVideoStabilize(c.path, kSecond, {30, 1}, c.width, 48, cancel, &error);
        EXPECT_FALSE(result.present) << c.label;
        EXPECT_TRUE(result.ticks.empty()) << c.label;
        if (c.message.empty()) {
            EXPECT_FALSE(error.empty()) << c.label;
        } else {
            EXPECT_EQ(error, c.message) << c.label;
        }
    }
}

TEST(StabilizeTest, GridRowsKeepThePictureShape) {
    struct Case {
        std::int32_t width, height;
        std::uint32_t rows;
    };
    for (const Case& c : {Case{1920, 1080, 54}, Case{1080, 1920, 170}, Case{3000, 200, 16}})
        EXPECT_EQ(StabilizeGridRows(c.width, c.height), c.rows) << c.width << "x" << c.height;
}

// An analysis that reports each start and waits for its media's gate, or for cancel.
class StabilizeQueueTest : public ::testing::Test {
protected:
    StabilizeQueueTest()
        : queue_([this](const std::string& path, std::int64_t, vy::Rational, std::int32_t, std::int32_t,
                        const std::atomic<bool>& cancel, std::string* error) {
              started_.Add();
              if (path == "held") {
                  while (!release_.IsOpen() && !cancel.load()) release_.Wait(std::chrono::milliseconds(5));
              }
              if (cancel.load()) {
                  *error = "Stabilization was canceled.";
                  return kvr::project::MediaStabilize{};
              }
              kvr::project::MediaStabilize result;
              result.ticks = {0, 1};
              result.x = {0, 0};
              result.y = {0, 0};
              result.present = 1;
              finished_.Add();
              return result;
          }) {}

    kvr::testing::Tally started_;
    kvr::testing::Tally finished_;
    kvr::testing::Gate release_;
    StabilizeAnalysisQueue queue_;
};

TEST_F(StabilizeQueueTest, IdenticalRequestsAreRefusedAndAChangedOneSupersedes) {
    ASSERT_TRUE(queue_.Enqueue(1, "held", kSecond, {30, 1}, 64, 48, 1));
    ASSERT_TRUE(started_.WaitFor(1));
    EXPECT_EQ(queue_.ActiveMediaId(), 1u);
    EXPECT_FALSE(queue_.Enqueue(1, "held", kSecond, {60, 2}, 64, 48, 1));  // the same rate as a ratio
    EXPECT_TRUE(queue_.Enqueue(1, "held", kSecond, {30, 1}, 64, 40, 1));   // cancels the running one
    release_.Open();
    ASSERT_TRUE(finished_.WaitFor(1));
    ASSERT_TRUE(kvr::testing::WaitUntil([&] { return !queue_.Busy(); }));
    const auto completed = queue_.TakeCompleted();
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].mediaId, 1u);
    EXPECT_TRUE(completed[0].error.empty());
    EXPECT_EQ(started_.Value(), 2);
    EXPECT_FALSE(queue_.Enqueue(1, "held", kSecond, {30, 1}, 64, 40, 1));  // kept after finishing
    EXPECT_FALSE(queue_.Enqueue(0, "x", kSecond, {30, 1}, 64, 40, 1));
    EXPECT_FALSE(queue_.Enqueue(2, "", kSecond, {30, 1}, 64, 40, 1));
}

TEST_F(StabilizeQueueTest, AtMostFourJobsWaitAndForgottenWorkPublishesNothing) {
    ASSERT_TRUE(queue_.Enqueue(1, "held", kSecond, {30, 1}, 64, 48, 1));
    ASSERT_TRUE(started_.WaitFor(1));
    for (std::uint64_t id = 2; id <= 5; ++id)
        EXPECT_TRUE(queue_.Enqueue(id, "quick", kSecond, {30, 1}, 64, 48, 1));
    EXPECT_FALSE(queue_.Enqueue(6, "quick", kSecond, {30, 1}, 64, 48, 1));
    queue_.Forget(1);
    queue_.Forget(3);
    ASSERT_TRUE(finished_.WaitFor(3));
    ASSERT_TRUE(kvr::testing::WaitUntil([&] { return !queue_.Busy(); }));
    std::vector<std::uint64_t> ids;
    for (const auto& c : queue_.TakeCompleted()) ids.push_back(c.mediaId);
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{2, 4, 5}));

    ASSERT_TRUE(queue_.Enqueue(7, "held", kSecond, {30, 1}, 64, 48, 1));
    ASSERT_TRUE(started_.WaitFor(5));
    queue_.CancelAll();
    ASSERT_TRUE(kvr::testing::WaitUntil([&] { return !queue_.Busy(); }));
    EXPECT_TRUE(queue_.TakeCompleted().empty());
}

}  // namespace
}  // namespace kvr::media
