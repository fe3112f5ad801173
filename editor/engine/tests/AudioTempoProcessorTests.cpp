#include "editor/engine/AudioTempoProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/DecodedAudio.h"
#include "testing/MediaFixtures.h"

namespace {

using kvr::engine::AudioTempoProcessor;

constexpr int kRate = 48000;
constexpr const char* kRangeText = "Pitch-preserving audio speed must be between 1% and 10000%.";

// The whole two-second fixture: 220 Hz on the left, 330 Hz on the right.
std::vector<float> DecodeFixture() {
    return kvr::testing::DecodeAudioFile(kvr::testing::StereoFloatWavFixture(0), kRate, 2);
}

// Sign changes per second of one channel over the middle half, away from the graph's edges.
double CrossingsPerSecond(const std::vector<float>& samples, int channel) {
    const std::size_t frames = samples.size() / 2;
    const std::size_t from = frames / 4;
    const std::size_t to = frames * 3 / 4;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if ((samples[(i - 1) * 2 + channel] < 0) != (samples[i * 2 + channel] < 0)) ++crossings;
    }
    return crossings * static_cast<double>(kRate) / static_cast<double>(to - from);
}

TEST(AudioTempoProcessor, SplitsTheSpeedIntoStagesBetweenHalfAndDouble) {
    struct Case {
        double rate;
        std::vector<double> stages;
    };
    const Case cases[] = {
        {4, {2, 2}}, {0.1, {0.5, 0.5, 0.5, 0.8}},      {3, {2, 1.5}}, {1, {}}, {1 + 5e-8, {}}, {0.5, {0.5}},
        {2, {2}},    {100, {2, 2, 2, 2, 2, 2, 1.5625}}};
    for (const Case& c : cases) {
        const std::vector<double> stages = AudioTempoProcessor::TempoStages(c.rate);
        ASSERT_EQ(stages.size(), c.stages.size()) << c.rate;
        for (std::size_t i = 0; i < stages.size(); ++i) EXPECT_NEAR(stages[i], c.stages[i], 1e-12) << c.rate;
    }
}

TEST(AudioTempoProcessor, AcceptsSpeedsFromOnePercentToTenThousandPercent) {
    struct Case {
        int sampleRate, channels;
        double rate;
        bool accepted;
    };
    const Case cases[] = {{kRate, 2, 0.009, false},
                          {kRate, 2, 101, false},
                          {kRate, 2, 0.01, true},
                          {kRate, 2, 100, true},
                          {kRate, 2, 1, true},
                          {kRate, 8, 3, true},
                          {kRate, 0, 1, false},
                          {0, 2, 1, false},
                          {kRate, 2, std::nan(""), false},
                          {kRate, 2, std::numeric_limits<double>::infinity(), false}};
    for (const Case& c : cases) {
        AudioTempoProcessor tempo;
        std::string error = "stale";
        EXPECT_EQ(tempo.Configure(c.sampleRate, c.channels, c.rate, &error), c.accepted) << c.rate;
        EXPECT_EQ(error, c.accepted ? "" : kRangeText) << c.rate;
        EXPECT_EQ(tempo.Matches(c.sampleRate, c.channels, c.rate), c.accepted) << c.rate;
    }
}

TEST(AudioTempoProcessor, MatchesItsConfigurationWithinTheSpeedTolerance) {
    AudioTempoProcessor tempo;
    EXPECT_FALSE(tempo.Matches(kRate, 2, 1.0)) << "unconfigured";
    ASSERT_TRUE(tempo.Configure(kRate, 2, 1.5, nullptr));
    EXPECT_TRUE(tempo.Matches(kRate, 2, 1.5 + 5e-8));
    EXPECT_FALSE(tempo.Matches(kRate, 2, 1.5 + 2e-7));
    EXPECT_FALSE(tempo.Matches(kRate, 1, 1.5));
    EXPECT_FALSE(tempo.Matches(44100, 2, 1.5));
    tempo.Reset();
    EXPECT_FALSE(tempo.Matches(kRate, 2, 1.5));
}

TEST(AudioTempoProcessor, ChangesTheLengthAndKeepsThePitch) {
    const std::vector<float> input = DecodeFixture();
    ASSERT_EQ(input.size(), 2u * kRate * 2);
    for (const double rate : {2.0, 0.5, 4.0, 0.8, 1.0}) {
        AudioTempoProcessor tempo;
        std::string error;
        ASSERT_TRUE(tempo.Configure(kRate, 2, rate, &error)) << error;
        std::vector<float> output;
        std::vector<float> taken(1024 * 2);
        const auto drain = [&] {
            while (const std::uint64_t n = tempo.Take(taken.data(), 1024)) {
                output.insert(output.end(), taken.begin(),
                              taken.begin() + static_cast<std::ptrdiff_t>(n * 2));
            }
        };
        for (std::size_t at = 0; at < input.size(); at += 1024 * 2) {
            const std::size_t frames = std::min<std::size_t>(1024, (input.size() - at) / 2);
            ASSERT_TRUE(tempo.Push(input.data() + at, frames, &error)) << error;
            drain();
        }
        ASSERT_TRUE(tempo.Finish(&error)) << error;
        drain();
        EXPECT_TRUE(tempo.OutputFinished()) << rate;
        EXPECT_EQ(tempo.PendingFrames(), 0u) << rate;

        const double expectedFrames = 2.0 * kRate / rate;
        EXPECT_NEAR(static_cast<double>(output.size() / 2), expectedFrames, expectedFrames * 0.02) << rate;
        EXPECT_NEAR(CrossingsPerSecond(output, 0), 440, 440 * 0.02) << rate;
        EXPECT_NEAR(CrossingsPerSecond(output, 1), 660, 660 * 0.02) << rate;
    }
}

TEST(AudioTempoProcessor, RefusesInputAfterItsEndAndHandsOutOnlyWholeFrames) {
    AudioTempoProcessor tempo;
    std::string error;
    const std::vector<float> silence(4096 * 2, 0.0f);
    EXPECT_TRUE(tempo.Push(silence.data(), 4096, &error)) << "unconfigured push does nothing";
    EXPECT_TRUE(tempo.Finish(&error));
    EXPECT_EQ(tempo.PendingFrames(), 0u);

    ASSERT_TRUE(tempo.Configure(kRate, 2, 2.0, &error)) << error;
    EXPECT_TRUE(tempo.Push(silence.data(), 0, &error)) << "zero frames are no submission";
    EXPECT_TRUE(tempo.Push(silence.data(), 4096, &error)) << error;
    ASSERT_TRUE(tempo.Finish(&error)) << error;
    EXPECT_FALSE(tempo.Push(silence.data(), 16, &error));
    EXPECT_EQ(error, "Pitch-preserving audio was submitted after its input ended.");

    const std::uint64_t pending = tempo.PendingFrames();
    ASSERT_GT(pending, 0u);
    std::vector<float> out((pending + 100) * 2, 7.0f);
    EXPECT_EQ(tempo.Take(nullptr, 10), 0u);
    EXPECT_EQ(tempo.Take(out.data(), 0), 0u);
    EXPECT_EQ(tempo.Take(out.data(), pending + 100), pending);
    EXPECT_EQ(tempo.PendingFrames(), 0u);
    EXPECT_EQ(out[pending * 2], 7.0f) << "nothing written past the whole frames taken";
    EXPECT_TRUE(tempo.Finish(&error)) << "finishing again only collects";
}

}  // namespace
