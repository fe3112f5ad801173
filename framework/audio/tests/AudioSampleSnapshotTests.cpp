#include "framework/audio/AudioSampleSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

using vy::audio::AudioSampleSnapshot;
using vy::audio::AudioSampleWindow;

TEST(AudioSampleSnapshot, KeepsTheNewestFramesOfTheFirstTwoChannels) {
    AudioSampleSnapshot snapshot;
    AudioSampleWindow window;
    EXPECT_FALSE(snapshot.ReadLatest(window));

    std::vector<float> stereo(2 * 2000);
    for (std::size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<float>(i);
    ASSERT_TRUE(snapshot.PublishInterleaved(stereo.data(), 2000, 2));
    ASSERT_TRUE(snapshot.ReadLatest(window));
    EXPECT_EQ(window.sequence, 1u);
    EXPECT_EQ(window.channels, 2u);
    EXPECT_EQ(window.frames, 512u);
    EXPECT_EQ(window.samples[0], 2 * (2000 - 512));
    EXPECT_EQ(window.samples[1023], 2 * 2000 - 1);

    std::vector<float> six(6 * 10);
    for (std::size_t i = 0; i < six.size(); ++i) six[i] = static_cast<float>(i % 6);
    ASSERT_TRUE(snapshot.PublishInterleaved(six.data(), 10, 6));
    ASSERT_TRUE(snapshot.ReadLatest(window));
    EXPECT_EQ(window.sequence, 2u);
    EXPECT_EQ(window.channels, 2u);
    EXPECT_EQ(window.samples[2], 0.0f);
    EXPECT_EQ(window.samples[3], 1.0f);

    const float mono[] = {0.5f, 0.25f};
    ASSERT_TRUE(snapshot.PublishInterleaved(mono, 2, 1));
    ASSERT_TRUE(snapshot.ReadLatest(window));
    EXPECT_EQ(window.channels, 1u);
    EXPECT_EQ(window.samples[1], 0.25f);

    EXPECT_FALSE(snapshot.PublishInterleaved(nullptr, 2, 1));
    EXPECT_FALSE(snapshot.PublishInterleaved(mono, 0, 1));
    EXPECT_FALSE(snapshot.PublishInterleaved(mono, 2, 0));
    snapshot.Clear();
    EXPECT_FALSE(snapshot.ReadLatest(window));
}

// One producer, four readers: every window read is whole, all its samples equal to its sequence number,
// and the sequence a reader sees never goes back.
TEST(AudioSampleSnapshot, ReadersOnOtherThreadsOnlySeeWholeWindows) {
    AudioSampleSnapshot snapshot;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<std::uint64_t> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            AudioSampleWindow window;
            std::uint64_t last = 0;
            while (!done.load()) {
                if (!snapshot.ReadLatest(window)) continue;
                reads.fetch_add(1);
                if (window.sequence < last || window.frames != 512 || window.channels != 2) torn.fetch_add(1);
                last = window.sequence;
                for (std::uint64_t i = 0; i < window.frames * window.channels; ++i) {
                    if (window.samples[i] != static_cast<float>(window.sequence)) {
                        torn.fetch_add(1);
                        break;
                    }
                }
            }
        });
    }
    std::vector<float> block(2 * 512);
    std::uint64_t published = 0;
    for (std::uint64_t sequence = 1; published < 20000 && sequence < 10'000'000; ++sequence) {
        std::fill(block.begin(), block.end(), static_cast<float>(published + 1));
        if (snapshot.PublishInterleaved(block.data(), 512, 2)) ++published;
    }
    done.store(true);
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(published, 20000u);
    AudioSampleWindow last;
    ASSERT_TRUE(snapshot.ReadLatest(last));
    EXPECT_EQ(last.sequence, 20000u);
}

TEST(StereoPhase, MeasuresCorrelationMidAndSide) {
    struct Case {
        const char* label;
        std::vector<float> samples;
        int channels;
        bool valid;
        float correlation, mid, side;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"identical sides", {0.5f, 0.5f, -0.5f, -0.5f}, 2, true, 1, 0.5f, 0},
        {"opposite sides", {0.5f, -0.5f, -0.5f, 0.5f}, 2, true, -1, 0, 0.5f},
        {"left only", {0.5f, 0, -0.5f, 0}, 2, true, 0, 0.25f, 0.25f},
        {"mono", {0.5f, -0.5f}, 1, true, 1, 0.5f, 0},
        {"silence", {0, 0, 0, 0}, 2, false, 0, 0, 0},
        {"a bad frame is skipped but counted", {0.5f, 0.5f, nan, 0.1f}, 2, true, 1, std::sqrt(0.125f), 0},
        {"more channels use the first two", {0.5f, 0.5f, 9, -0.5f, -0.5f, 9}, 3, true, 1, 0.5f, 0},
        {"no channels", {0.5f}, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto frames = c.channels > 0 ? c.samples.size() / static_cast<std::size_t>(c.channels) : 1;
        const vy::audio::StereoPhase phase =
            vy::audio::AnalyzeStereoPhase(c.samples.data(), frames, c.channels);
        EXPECT_EQ(phase.valid, c.valid);
        EXPECT_NEAR(phase.correlation, c.correlation, 1e-6);
        EXPECT_NEAR(phase.midRms, c.mid, 1e-6);
        EXPECT_NEAR(phase.sideRms, c.side, 1e-6);
    }
    AudioSampleSnapshot snapshot;
    const float opposite[] = {0.5f, -0.5f};
    ASSERT_TRUE(snapshot.PublishInterleaved(opposite, 1, 2));
    AudioSampleWindow window;
    ASSERT_TRUE(snapshot.ReadLatest(window));
    EXPECT_EQ(vy::audio::AnalyzeStereoPhase(window).correlation, -1.0f);
    EXPECT_FALSE(vy::audio::AnalyzeStereoPhase(AudioSampleWindow{}).valid);
}

}  // namespace
