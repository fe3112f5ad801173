#include "editor/media/AutoBalance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "testing/MediaFixtures.h"

namespace kvr::media {
namespace {

constexpr std::int64_t kSecond = vy::kTicksPerSecond;

// One second of red, then one of blue, 320 x 180, every picture a keyframe.
kvr::project::MediaItem RedThenBlue() {
    kvr::project::MediaItem item;
    item.path = kvr::testing::FfmpegFixture(
        "balance-red-blue.mkv", {"-f", "lavfi", "-i", "color=c=red:s=320x180:r=25:d=1", "-f", "lavfi", "-i",
                                 "color=c=blue:s=320x180:r=25:d=1", "-filter_complex",
                                 "[0:v][1:v]concat=n=2:v=1:a=0", "-c:v", "ffv1", "-pix_fmt", "bgr0"});
    item.videoStreams = 1;
    item.duration = 2 * kSecond;
    item.frameRate = {25, 1};
    return item;
}

TEST(AutoBalanceTest, TheFrameAtTheTimeIsDecodedReducedAndLinearised) {
    struct Case {
        const char* label;
        std::int64_t time;
        bool red;
    };
    for (const Case& c : {Case{"start", 0, true}, Case{"second half", kSecond + kSecond / 2, false},
                          Case{"past the end clamps to the last picture", 100 * kSecond, false},
                          Case{"before the start clamps to the first", -kSecond, true}}) {
        std::atomic<bool> cancel{false};
        std::string error;
        const vy::look::LookImage image = DecodeAutoBalanceFrame(RedThenBlue(), c.time, cancel, &error);
        ASSERT_TRUE(image.IsValid()) << c.label << ": " << error;
        EXPECT_EQ(image.width, 160u) << c.label;  // 320 across steps by 2
        EXPECT_EQ(image.height, 90u) << c.label;
        EXPECT_NEAR(image.pixels[0], c.red ? 1.0 : 0.0, 0.05) << c.label;
        EXPECT_NEAR(image.pixels[2], c.red ? 0.0 : 1.0, 0.05) << c.label;
    }
}

TEST(AutoBalanceTest, AStillGivesItsPictureWhateverTheTime) {
    kvr::project::MediaItem item;
    item.path = kvr::testing::PngFixture();
    item.videoStreams = 1;
    item.stillImage = true;
    item.duration = 5 * kSecond;
    std::atomic<bool> cancel{false};
    std::string error;
    const vy::look::LookImage image = DecodeAutoBalanceFrame(item, 3 * kSecond, cancel, &error);
    ASSERT_TRUE(image.IsValid()) << error;
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 48u);
}

TEST(AutoBalanceTest, FailuresSayWhy) {
    struct Case {
        const char* label;
        void (*change)(kvr::project::MediaItem&);
        bool cancel;
        std::string message;
    };
    const Case cases[] = {
        {"no picture", [](kvr::project::MediaItem& i) { i.videoStreams = 0; }, false,
         "This clip has no picture to balance."},
        {"offline", [](kvr::project::MediaItem& i) { i.offline = true; }, false,
         "The media is offline. Relink it first."},
        {"canceled", [](kvr::project::MediaItem&) {}, true, "Auto Balance was canceled."},
        {"missing file", [](kvr::project::MediaItem& i) { i.path = "/nonexistent/gone.mkv"; }, false,
         "gone.mkv could not be decoded: "},
    };
    for (const Case& c : cases) {
        kvr::project::MediaItem item = RedThenBlue();
        c.change(item);
        std::atomic<bool> cancel{c.cancel};
        std::string error;
        EXPECT_FALSE(DecodeAutoBalanceFrame(item, 0, cancel, &error).IsValid()) << c.label;
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.label;
        EXPECT_EQ(error.back(), '.') << c.label;
    }
}

}  // namespace
}  // namespace kvr::media
