#include "editor/media/SceneColors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "testing/MediaFixtures.h"

namespace kvr::media {
namespace {

using kvr::project::MediaSceneColors;
using kvr::project::SceneColorRun;

constexpr std::int64_t kSecond = vy::kTicksPerSecond;

kvr::project::MediaItem ThreeColours() {
    // Channels at level centres, lossless RGB, every picture a keyframe.
    kvr::project::MediaItem item;
    item.path = kvr::testing::FfmpegFixture(
        "scene-colours.mkv",
        {"-f", "lavfi", "-i", "color=c=0x084888:s=64x48:r=24:d=2", "-f", "lavfi", "-i",
         "color=c=0xC80848:s=64x48:r=24:d=2", "-f", "lavfi", "-i", "color=c=0x88C808:s=64x48:r=24:d=2",
         "-filter_complex", "[0:v][1:v][2:v]concat=n=3:v=1:a=0", "-c:v", "ffv1", "-pix_fmt", "bgr0"});
    item.videoStreams = 1;
    item.duration = 6 * kSecond;
    item.frameRate = {24, 1};
    item.width = 64;
    item.height = 48;
    return item;
}

TEST(SceneColorsTest, ThreeColourSourcesGiveThreeRuns) {
    std::atomic<bool> cancel{false};
    std::string error;
    const MediaSceneColors colors = AnalyzeSceneColors(ThreeColours(), cancel, &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(colors.present);
    EXPECT_EQ(colors.sampleInterval, kSecond / 4);
    EXPECT_EQ(colors.runs,
              (std::vector<SceneColorRun>{
                  {8, 72, 136, 2 * kSecond}, {200, 8, 72, 2 * kSecond}, {136, 200, 8, 2 * kSecond}}));
}

TEST(SceneColorsTest, CancelAndUnusableItemsGiveNothing) {
    struct Case {
        const char* label;
        void (*change)(kvr::project::MediaItem&);
        bool cancel;
        const char* message;
    };
    const Case cases[] = {
        {"canceled", [](kvr::project::MediaItem&) {}, true, "Scene color analysis was canceled."},
        {"no video", [](kvr::project::MediaItem& i) { i.videoStreams = 0; }, false,
         "That clip has no picture to analyse."},
        {"a still", [](kvr::project::MediaItem& i) { i.stillImage = true; }, false,
         "That clip has no picture to analyse."},
        {"no duration", [](kvr::project::MediaItem& i) { i.duration = 0; }, false,
         "That clip has no picture to analyse."},
    };
    for (const Case& c : cases) {
        kvr::project::MediaItem item = ThreeColours();
        c.change(item);
        std::atomic<bool> cancel{c.cancel};
        std::string error;
        EXPECT_EQ(AnalyzeSceneColors(item, cancel, &error), MediaSceneColors{}) << c.label;
        EXPECT_EQ(error, c.message) << c.label;
    }
    kvr::project::MediaItem missing = ThreeColours();
    missing.path = "/nonexistent/clip.mkv";
    std::atomic<bool> cancel{false};
    std::string error;
    EXPECT_FALSE(AnalyzeSceneColors(missing, cancel, &error).present);
    EXPECT_FALSE(error.empty());
}

TEST(SceneColorsTest, SampleIntervalIsAFrameButAtLeastAQuarterSecond) {
    struct Case {
        vy::Rational rate;
        std::int64_t interval;
    };
    const Case cases[] = {
        {{24, 1}, 63'504'000'000}, {{1, 2}, 508'032'000'000},
        {{0, 1}, 63'504'000'000},  {{3, 1}, kSecond / 3},
        {{1, 0}, 63'504'000'000},  {{1, INT64_MAX}, INT64_MAX}};  // saturates instead of overflowing
    for (const Case& c : cases)
        EXPECT_EQ(SceneColorSampleInterval(c.rate), c.interval) << c.rate.num << "/" << c.rate.den;
}

TEST(SceneColorsTest, FramesAverageTheirLitSamples) {
    struct Case {
        const char* label;
        int litPixels;  // how many of the 256 grid samples are lit (255, 128, 0 in BGRA), the rest (10, 10,
                        // 10)
        std::uint8_t red, green, blue;
    };
    const Case cases[] = {
        {"nothing lit averages everything", 0, 10, 10, 10},
        {"fewer than 1 in 20 lit averages everything", 12, 10, 16, 21},
        {"enough lit averages the lit ones", 13, 0, 128, 255},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bgra(16 * 16 * 4);
        for (int i = 0; i < 256; ++i) {
            const bool lit = i < c.litPixels;
            bgra[i * 4] = lit ? 255 : 10;
            bgra[i * 4 + 1] = lit ? 128 : 10;
            bgra[i * 4 + 2] = lit ? 0 : 10;
            bgra[i * 4 + 3] = 255;
        }
        std::uint8_t r = 1, g = 1, b = 1;
        SampleFrameSceneColor(bgra.data(), 16, 16, 0, &r, &g, &b);
        EXPECT_EQ(r, c.red) << c.label;
        EXPECT_EQ(g, c.green) << c.label;
        EXPECT_EQ(b, c.blue) << c.label;
    }
    std::uint8_t r = 1, g = 1, b = 1;
    SampleFrameSceneColor(nullptr, 16, 16, 0, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
}

TEST(SceneColorsTest, NeighbouringLevelsMergeIntoOneRun) {
    MediaSceneColors colors;
    AppendSceneColorSample(colors, 100, 100, 100, 5);
    AppendSceneColorSample(colors, 110, 110, 110, 5);
    AppendSceneColorSample(colors, 130, 100, 100, 5);
    AppendSceneColorSample(colors, 0, 0, 0, 0);
    EXPECT_EQ(colors.runs, (std::vector<SceneColorRun>{{104, 104, 104, 10}, {136, 104, 104, 5}}));
    EXPECT_EQ(QuantizeSceneChannel(255), 248);
    EXPECT_EQ(QuantizeSceneChannel(0), 8);
}

TEST(SceneColorsTest, ColourAtATimeWalksTheRuns) {
    MediaSceneColors colors;
    colors.runs = {{255, 0, 0, 10}, {0, 255, 0, 10}};
    struct Case {
        std::int64_t time;
        float red, green;
    };
    for (const Case& c : {Case{-5, 1, 0}, Case{9, 1, 0}, Case{10, 0, 1}, Case{500, 0, 1}}) {
        const vy::Color color = SceneColorAt(colors, c.time);
        EXPECT_EQ(color.r, c.red) << c.time;
        EXPECT_EQ(color.g, c.green) << c.time;
        EXPECT_EQ(color.a, 1.0f);
    }
    const vy::Color none = SceneColorAt(MediaSceneColors{}, 3);
    EXPECT_EQ(none.r + none.g + none.b, 0.0f);
    EXPECT_EQ(none.a, 1.0f);
}

}  // namespace
}  // namespace kvr::media
