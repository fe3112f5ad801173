#include "editor/media/PeakBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "framework/audio/BandSplitter.h"
#include "testing/MediaFixtures.h"
#include "testing/TempDir.h"

namespace {

using kvr::media::PeakBuilder;
using vy::audio::PeakPyramid;

kvr::project::MediaItem ToneItem(int hz, const char* seconds = "2") {
    kvr::project::MediaItem item;
    item.path = kvr::testing::FfmpegFixture(
        "peak-tone-" + std::to_string(hz) + "-" + seconds + ".wav",
        {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*" + std::to_string(hz) + "*t):s=48000:d=" + seconds,
         "-c:a", "pcm_f32le"});
    return item;
}

TEST(PeakBuilder, ASineOfHalfAmplitudeGivesBinsOfHalfAndItsRms) {
    std::atomic<bool> cancel{false};
    std::string error;
    std::vector<PeakPyramid> partials;
    const auto pyramid = PeakBuilder::Build(
        ToneItem(1000, "3"), -1, [&](const PeakPyramid& p) { partials.push_back(p); }, cancel, &error);
    ASSERT_TRUE(pyramid) << error;
    EXPECT_TRUE(pyramid->complete);
    EXPECT_EQ(pyramid->sampleRate, 48000u);
    EXPECT_EQ(pyramid->channels, 1u);
    EXPECT_EQ(pyramid->frames, 144000u);
    ASSERT_EQ(pyramid->levels.size(), 3u);
    EXPECT_EQ(pyramid->levels[0].bins.size(), (144000u + 255) / 256);
    for (const auto& bin : pyramid->levels[1].bins) {
        if (&bin == &pyramid->levels[1].bins.back()) break;  // the last bin is partly filled
        EXPECT_NEAR(bin.min, -0.5, 1e-3);
        EXPECT_NEAR(bin.max, 0.5, 1e-3);
        EXPECT_NEAR(bin.rms, 0.3536, 2e-3);
    }
    ASSERT_GE(partials.size(), 2u);
    EXPECT_FALSE(partials.front().complete);
    EXPECT_GE(partials.front().frames, 51200u);
    EXPECT_LT(partials.front().frames, partials.back().frames);
}

TEST(PeakBuilder, TonesLandInTheirBandsInTheSamePassAsTheClassicPyramid) {
    struct Case {
        int hz;
        std::uint32_t band;
    };
    for (const Case& c : {Case{100, 0}, Case{1000, 1}, Case{10000, 2}}) {
        SCOPED_TRACE(c.hz);
        std::atomic<bool> cancel{false};
        std::string error;
        int classicPartials = 0, bandPartials = 0;
        const auto built = PeakBuilder::BuildClassicAndBands(
            ToneItem(c.hz), -1, [&](const PeakPyramid&) { ++classicPartials; },
            [&](const PeakPyramid& p) {
                ++bandPartials;
                EXPECT_EQ(p.channels, 3u);
            },
            cancel, &error);
        ASSERT_TRUE(built) << error;
        EXPECT_EQ(built->classic.channels, 1u);
        ASSERT_TRUE(vy::audio::IsBandPeakPyramid(built->bands));
        EXPECT_EQ(classicPartials, bandPartials);
        EXPECT_GT(classicPartials, 0);
        const auto& bins = built->bands.levels[1].bins;
        const size_t middle = bins.size() / 3 / 2 * 3;  // a bin well past the filters' settling
        for (std::uint32_t b = 0; b < 3; ++b) {
            if (b == c.band) {
                EXPECT_GT(bins[middle + b].rms, 0.25);
            } else {
                EXPECT_LT(bins[middle + b].rms, 0.1) << "band " << b;
            }
        }
    }
}

TEST(PeakBuilder, FailsWithTheDecoderSentenceOrStopsSilentlyWhenCancelled) {
    kvr::project::MediaItem video;
    video.path = kvr::testing::FfmpegFixture(
        "peak-video-only.mp4", {"-f", "lavfi", "-i", "testsrc=size=64x36:rate=25:duration=0.4", "-c:v",
                                "libx264", "-pix_fmt", "yuv420p"});
    std::atomic<bool> cancel{false};
    std::string error;
    EXPECT_FALSE(PeakBuilder::Build(video, -1, {}, cancel, &error));
    EXPECT_EQ(error, "The media has no decodable audio stream.");
    error.clear();
    EXPECT_FALSE(PeakBuilder::BuildClassicAndBands(video, -1, {}, {}, cancel, &error));
    EXPECT_EQ(error, "The media has no decodable audio stream.");

    cancel = true;
    error.clear();
    EXPECT_FALSE(PeakBuilder::Build(ToneItem(1000), -1, {}, cancel, &error));
    EXPECT_EQ(error, "");
}

TEST(PeakBuilder, NamesCacheFilesByTheSourceIdentityAndStreamOnly) {
    kvr::project::MediaItem item;
    item.path = "/a/b.wav";
    item.identityHigh = 0xABC;
    item.identityLow = 1;
    item.fileSize = 1234;
    item.sourceWriteStamp = 0x10;
    item.sourceChangeStamp = 0x20;
    EXPECT_EQ(PeakBuilder::CachePathFor("/cache", item, 2),
              "/cache/0000000000000abc0000000000000001_1234_0000000000000010_0000000000000020_2.vyp");
    EXPECT_EQ(PeakBuilder::BandCachePathFor("/cache", item, 2).extension(), ".vyb");
    kvr::project::MediaItem moved = item;
    moved.path = "/elsewhere.wav";
    EXPECT_EQ(PeakBuilder::CachePathFor("/cache", moved, 2), PeakBuilder::CachePathFor("/cache", item, 2));
    moved.sourceWriteStamp = 0x11;
    EXPECT_NE(PeakBuilder::CachePathFor("/cache", moved, 2), PeakBuilder::CachePathFor("/cache", item, 2));
}

}  // namespace
