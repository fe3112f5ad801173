#include "framework/audio/VadTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "testing/RawAudio.h"

namespace {

using vy::audio::VadBuilder;
using vy::audio::VadTrack;

TEST(VadBuilder, ScoresSilenceLowAndAVoiceBandToneHigh) {
    const std::vector<float> tone = kvr::testing::FfmpegRawFloats(
        "vad-tone-350", {"-f", "lavfi", "-i", "aevalsrc='sin(2*PI*350*t)':s=16000:d=1"});
    ASSERT_EQ(tone.size(), 16000u);
    struct Case {
        const char* label;
        std::vector<float> samples;
        std::size_t hops;
        int lowest;
        int highest;
    };
    const Case cases[] = {
        {"silence", std::vector<float>(16000, 0.0f), 32, 0, 0},
        {"1000 samples", std::vector<float>(1000, 0.0f), 2, 0, 0},
        {"full-scale 350 Hz tone", tone, 32, 90, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const VadTrack track = vy::audio::BuildVadTrack(c.samples);
        EXPECT_EQ(track.sampleRate, 16000u);
        EXPECT_EQ(track.samples, c.samples.size());
        EXPECT_TRUE(track.complete);
        ASSERT_EQ(track.activity.size(), c.hops);
        EXPECT_GE(*std::min_element(track.activity.begin(), track.activity.end()), c.lowest);
        EXPECT_LE(*std::max_element(track.activity.begin(), track.activity.end()), c.highest);
    }
    // The tone settles above 250 within about ten hops.
    const VadTrack voiced = vy::audio::BuildVadTrack(tone);
    EXPECT_GT(voiced.activity[10], 250);
    EXPECT_GT(voiced.activity.back(), 250);

    VadBuilder builder;
    builder.AppendMono16k(std::vector<float>(1000, 0.1f).data(), 1000);
    const VadTrack two = builder.Finish(false);
    EXPECT_EQ(two.activity.size(), 2u);
    EXPECT_EQ(two.samples, 1000u);
    EXPECT_FALSE(two.complete);
}

TEST(VadBuilder, ResamplesOtherRatesAndStartsAfreshWhenTheRateChanges) {
    const std::vector<float> at48 = kvr::testing::FfmpegRawFloats(
        "vad-stereo-48k", {"-f", "lavfi", "-i", "sine=frequency=350:sample_rate=48000:d=1", "-ac", "2"});
    const std::vector<float> at44 = kvr::testing::FfmpegRawFloats(
        "vad-stereo-44k", {"-f", "lavfi", "-i", "sine=frequency=350:sample_rate=44100:d=1", "-ac", "2"});
    ASSERT_EQ(at48.size(), 96000u);
    ASSERT_EQ(at44.size(), 88200u);
    VadBuilder builder;
    builder.AppendInterleaved(at48.data(), 3000, 2, 48000);
    builder.AppendInterleaved(at48.data(), 0, 2, 48000);
    builder.AppendInterleaved(at48.data(), 100, 0, 48000);
    builder.AppendInterleaved(nullptr, 100, 2, 48000);
    EXPECT_EQ(builder.Finish(true).samples, 1000u);  // one 16 kHz sample per three frames

    VadBuilder switching;
    switching.AppendInterleaved(at48.data(), 1, 2, 48000);  // queued, not yet resampled
    switching.AppendInterleaved(at44.data(), 44100, 2, 44100);
    const VadTrack track = switching.Finish(true);
    EXPECT_NEAR(static_cast<double>(track.samples), 16000, 2);
    EXPECT_GT(track.activity.back(), 200);

    std::vector<float> mono16(4096, 0.25f);
    VadBuilder native, direct;
    native.AppendInterleaved(mono16.data(), mono16.size(), 1, 16000);
    direct.AppendMono16k(mono16.data(), mono16.size());
    EXPECT_EQ(native.Finish(true), direct.Finish(true));
}

TEST(BuildVadTrack, ACancelledBuildIsEmptyAndIncomplete) {
    std::atomic<bool> cancel{true};
    const VadTrack track = vy::audio::BuildVadTrack(std::vector<float>(20000, 0.5f), &cancel);
    EXPECT_FALSE(track.complete);
    EXPECT_TRUE(track.activity.empty());
    EXPECT_EQ(track.samples, 0u);
    EXPECT_TRUE(vy::audio::VadEngineAvailable());
    EXPECT_TRUE(vy::audio::VadUnavailableReason().empty());
}

}  // namespace
