#include "framework/audio/BeatDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/RawAudio.h"

namespace {

using vy::audio::BeatDetector;
using vy::audio::BeatDetectParams;

constexpr double kHopSeconds = 512.0 / 48000;

// A short click every 24,576 samples (every 48 hops, 0.512 s) at 48 kHz, from the ffmpeg CLI.
std::vector<float> Clicks() {
    return kvr::testing::FfmpegRawFloats(
        "beat-clicks", {"-f", "lavfi", "-i", "aevalsrc='0.9*lt(mod(n,24576),16)':s=48000:d=20"});
}

TEST(BeatDetector, FindsTheTempoOfRegularClicksAndPutsBeatsOnThem) {
    const std::vector<float> clicks = Clicks();
    ASSERT_EQ(clicks.size(), 960000u);
    const vy::audio::BeatDetectResult result = BeatDetector::Analyze(clicks, 48000, {70, 180, 0.5, 1});
    EXPECT_DOUBLE_EQ(result.bpm, 117.1875);
    EXPECT_GT(result.confidence, 0.3);
    EXPECT_LE(result.confidence, 1.0);
    ASSERT_GE(result.beats.size(), 38u);
    for (std::size_t i = 0; i < result.beats.size(); ++i) {
        const double nearest = std::round(result.beats[i] / 0.512) * 0.512;
        EXPECT_LE(std::fabs(result.beats[i] - nearest), kHopSeconds + 1e-9) << i;
        if (i > 0) {
            EXPECT_NEAR(result.beats[i] - result.beats[i - 1], 0.512, 1e-9) << i;
        }
    }

    // Two marks per beat: one halfway, and one half a period after the last beat.
    const vy::audio::BeatDetectResult halves = BeatDetector::Analyze(clicks, 48000, {70, 180, 0.5, 2});
    ASSERT_EQ(halves.beats.size(), 2 * result.beats.size());
    EXPECT_NEAR(halves.beats[1] - halves.beats[0], 0.256, 1e-9);
    EXPECT_NEAR(halves.beats.back() - result.beats.back(), 0.256, 1e-9);
}

TEST(BeatDetector, GivesTheEmptyResultForBadParametersOrTooLittleSound) {
    const std::vector<float> clicks = Clicks();
    struct Case {
        const char* label;
        BeatDetectParams params;
        std::size_t samples;
        std::uint32_t rate;
    };
    const Case cases[] = {
        {"minimum below 20", {19, 180, 0.5, 1}, clicks.size(), 48000},
        {"maximum above 400", {70, 401, 0.5, 1}, clicks.size(), 48000},
        {"maximum not above minimum", {90, 90, 0.5, 1}, clicks.size(), 48000},
        {"threshold above 1", {70, 180, 1.5, 1}, clicks.size(), 48000},
        {"subdivision 0", {70, 180, 0.5, 0}, clicks.size(), 48000},
        {"subdivision NaN", {70, 180, 0.5, std::nan("")}, clicks.size(), 48000},
        {"fewer than 16 hops", {70, 180, 0.5, 1}, 8703, 48000},
        {"fewer hops than the longest lag", {70, 180, 0.5, 1}, 40000, 48000},
        {"no sample rate", {70, 180, 0.5, 1}, clicks.size(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto result = BeatDetector::Analyze(std::span(clicks).first(c.samples), c.rate, c.params);
        EXPECT_EQ(result.bpm, 0);
        EXPECT_TRUE(result.beats.empty());
        EXPECT_EQ(result.confidence, 0);
    }
    EXPECT_EQ(BeatDetector::OnsetEnvelope(std::span(clicks).first(8703), 48000).size(), 15u);
    EXPECT_EQ(BeatDetector::OnsetEnvelope(std::span(clicks).first(8704), 48000).size(), 16u);
    const std::vector<float> silence(48000 * 5, 0.0f);
    EXPECT_EQ(BeatDetector::Analyze(silence, 48000, {}).bpm, 0);
}

TEST(BeatDetector, ASteadyToneHasNoOnsetsAndAnEnormousSubdivisionCannotStallMarking) {
    const std::vector<float> tone = kvr::testing::FfmpegRawFloats(
        "beat-tone", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:d=3"});
    const std::vector<float> envelope = BeatDetector::OnsetEnvelope(tone, 48000);
    ASSERT_GT(envelope.size(), 200u);
    for (std::size_t i = 2; i < envelope.size(); ++i) EXPECT_LT(envelope[i], 0.01f) << i;

    // Pushed in pieces, the accumulator sees the same windows as in one call.
    const std::vector<float> clicks = Clicks();
    BeatDetector::OnsetAccumulator pieces(48000);
    for (std::size_t done = 0; done < clicks.size(); done += 1000) {
        pieces.Push(std::span(clicks).subspan(done, std::min<std::size_t>(1000, clicks.size() - done)));
    }
    EXPECT_EQ(pieces.Envelope(), BeatDetector::OnsetEnvelope(clicks, 48000));
    const auto dense = pieces.Finish({70, 180, 0.5, 1e300});
    EXPECT_EQ(dense.bpm, 117.1875);
    EXPECT_LE(dense.beats.size(), 1u);
}

}  // namespace
