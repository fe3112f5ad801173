#include "editor/media/AnimatedGifInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/MediaFixtures.h"
#include "testing/TempDir.h"

namespace {

using kvr::media::AnimatedGifInfo;
using kvr::media::ReadAnimatedGifInfo;

std::string U16(int v) {
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}

std::string Header(int width = 4, int height = 3, bool globalTable = true) {
    return "GIF89a" + U16(width) + U16(height) + std::string(1, globalTable ? '\x80' : '\0') +
           std::string(2, '\0') + (globalTable ? std::string(6, '\0') : "");
}
std::string Delay(int centiseconds, int blockSize = 4) {
    return std::string("\x21\xF9", 2) + static_cast<char>(blockSize) + '\0' + U16(centiseconds) +
           std::string(2, '\0');
}
std::string Image(bool localTable = false) {
    return std::string(1, '\x2C') + std::string(8, '\0') +
           (localTable ? std::string("\x81") + std::string(12, '\0') : std::string(1, '\0')) +
           std::string("\x02\x02\x4C\x01\x00", 5);
}
std::string Loop(const char* identifier, int count) {
    return std::string("\x21\xFF\x0B", 3) + identifier + std::string("\x03\x01", 2) + U16(count) +
           std::string(1, '\0');
}
const std::string kComment = std::string(
    "\x21\xFE\x03"
    "abc"
    "\x00",
    7);
const std::string kTrailer = "\x3B";

AnimatedGifInfo FromText(const std::string& bytes) {
    return ReadAnimatedGifInfo(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(AnimatedGifInfo, BlocksGiveFramesDelaysAndLoops) {
    struct Case {
        const char* label;
        std::string bytes;
        bool valid;
        int frames;
        int loop;
        std::vector<std::int32_t> delays;
    };
    const Case cases[] = {
        {"one image", Header() + Image() + kTrailer, true, 1, -1, {10}},
        {"zero delays count as one",
         Header() + Delay(0) + Image() + Delay(1) + Image(true) + kTrailer,
         true,
         2,
         -1,
         {1, 1}},
        {"later control replaces",
         Header() + Delay(3) + kComment + Delay(7) + Image() + Image() + kTrailer,
         true,
         2,
         -1,
         {7, 10}},
        {"loop forever", Header() + Loop("NETSCAPE2.0", 0) + Delay(4) + Image() + kTrailer, true, 1, 0, {4}},
        {"later loop replaces",
         Header(4, 3, false) + Loop("ANIMEXTS1.0", 3) + Loop("NETSCAPE2.0", 5) + Image() + kTrailer,
         true,
         1,
         5,
         {10}},
        {"other application", Header() + Loop("XMPDataXMP ", 9) + Image() + kTrailer, true, 1, -1, {10}},
        {"no images", Header() + kTrailer, false, 0, -1, {}},
        {"no trailer", Header() + Image(), false, 0, -1, {}},
        {"cut inside the data", (Header() + Image()).substr(0, Header().size() + 12), false, 0, -1, {}},
        {"control block size 5", Header() + Delay(4, 5) + Image() + kTrailer, false, 0, -1, {}},
        {"unknown block", Header() + "\x01" + kTrailer, false, 0, -1, {}},
        {"not a GIF", "GIF90a" + Header().substr(6) + Image() + kTrailer, false, 0, -1, {}},
    };
    for (const Case& c : cases) {
        const AnimatedGifInfo info = FromText(c.bytes);
        EXPECT_EQ(info.valid, c.valid) << c.label;
        EXPECT_EQ(info.frameCount, c.frames) << c.label;
        EXPECT_EQ(info.loopCount, c.loop) << c.label;
        EXPECT_EQ(info.delays, c.delays) << c.label;
    }
    const AnimatedGifInfo zeroHeight = FromText(Header(7, 0) + Image() + kTrailer);
    EXPECT_FALSE(zeroHeight.valid);
    EXPECT_EQ(zeroHeight.width, 7);
    EXPECT_EQ(zeroHeight.height, 0);
    EXPECT_EQ(FromText("GIF8").width, 0);
}

TEST(AnimatedGifInfo, DurationCountsEachDelayAsAtLeastOne) {
    AnimatedGifInfo info;
    EXPECT_EQ(info.DurationCentiseconds(), 0);
    info.delays = {1, 0, 7};
    EXPECT_EQ(info.DurationCentiseconds(), 9);
}

TEST(AnimatedGifInfo, FilesFromTheCommandLineMatchTheirLoopSetting) {
    struct Case {
        const char* loop;
        int expected;
    };
    for (const Case& c : {Case{"0", 0}, Case{"-1", -1}, Case{"3", 3}}) {
        const auto gif = kvr::testing::FfmpegFixture(
            std::string("gif-loop") + c.loop + ".gif",
            {"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=20:duration=0.5", "-loop", c.loop});
        const AnimatedGifInfo info = ReadAnimatedGifInfo(gif);
        const std::string bytes = kvr::testing::ReadFileBytes(gif);
        ASSERT_TRUE(info.valid) << c.loop;
        EXPECT_EQ(info.frameCount, 10);
        EXPECT_EQ(info.width, 32);
        EXPECT_EQ(info.loopCount, c.expected);
        EXPECT_EQ(info.delays, std::vector<std::int32_t>(10, 5));
        EXPECT_EQ(FromText(bytes).delays, info.delays);
    }
    kvr::testing::TempDir dir;
    EXPECT_FALSE(ReadAnimatedGifInfo(dir / "missing.gif").valid);
    EXPECT_EQ(ReadAnimatedGifInfo(dir / "missing.gif").loopCount, -1);
}

}  // namespace
