#include "framework/audio/FeatureSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using vy::audio::FeatureBeatGrid;
using vy::audio::FeatureSampleRequest;
using vy::audio::FeatureTrack;

constexpr double kRow = 512.0 / 32768;  // exact in binary, so row edges compare exactly

// Ten stereo rows; row 5 is loud (every byte 255 on the left, 51 on the right), the rest quiet (0).
FeatureTrack TenRows() {
    FeatureTrack track;
    track.sampleRate = 32768;
    track.channels = 2;
    track.frames = 10 * 512;
    track.bands.assign(10 * 2 * 64, 0);
    track.levels.assign(10 * 2, 0);
    track.peaks.assign(10, 0);
    track.onset.assign(10, 0);
    track.wave.assign(10 * 16, 0);
    std::fill_n(track.bands.begin() + 5 * 128, 64, 255);
    std::fill_n(track.bands.begin() + 5 * 128 + 64, 64, 51);
    track.levels[10] = 255;
    track.levels[11] = 51;
    track.peaks[5] = 255;
    track.onset[5] = 65535;
    for (int j = 0; j < 8; ++j) {
        track.wave[5 * 16 + 2 * j] = -127;
        track.wave[5 * 16 + 2 * j + 1] = static_cast<std::int8_t>(j * 16);
    }
    track.beatGrid = {120, 0.9, {0.5, 1.0, 1.5}};
    return track;
}

TEST(SampleFeatures, WeighsRowsInsideTheAttackAndReleaseWindow) {
    const FeatureTrack track = TenRows();
    ASSERT_TRUE(track.Valid());
    struct Case {
        const char* label;
        double time;
        float attack;
        float release;
        float peak;
    };
    const Case cases[] = {
        {"on the loud row's start", 5 * kRow, 0, 0, 1},
        {"between rows without a window", 5.5 * kRow, 0, 0, 0},
        {"half the release past the loud row", 5 * kRow + 0.05, 0, 0.1f, 0.5f},
        {"half the attack before the loud row", 5 * kRow - 0.05, 0.1f, 0, 0.5f},
        {"before the loud row without attack", 4 * kRow, 0, 1, 0},
        {"far past the end", 1e300, 1, 1, 0},
        {"far before the start", -1e300, 1, 1, 0},
        {"enormous windows", 0, 1e30f, 1e30f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto sample = vy::audio::SampleFeatures(track, {c.time, c.attack, c.release, true, nullptr});
        EXPECT_TRUE(sample.valid);
        EXPECT_EQ(sample.channels, 2u);
        EXPECT_NEAR(sample.peak, c.peak, 1e-4);
        EXPECT_NEAR(sample.onset, c.peak, 1e-4);
        EXPECT_NEAR(sample.channelLevels[0], c.peak, 1e-4);
        EXPECT_NEAR(sample.channelLevels[1], c.peak * 0.2f, 1e-4);
        EXPECT_NEAR(sample.level, c.peak, 1e-4);
        EXPECT_NEAR(sample.bands[10], c.peak * 0.6f, 1e-4);
        EXPECT_NEAR(sample.channelBands[1][63], c.peak * 0.2f, 1e-4);
        EXPECT_NEAR(sample.low, c.peak * 0.6f, 1e-4);
        EXPECT_NEAR(sample.mid, c.peak * 0.6f, 1e-4);
        EXPECT_NEAR(sample.high, c.peak * 0.6f, 1e-4);
    }
    const auto perTrack = vy::audio::SampleFeatures(track, {5 * kRow, 0, 0, false, nullptr});
    EXPECT_EQ(perTrack.channelBands[0][0], 0.0f);
    const auto late = vy::audio::SampleFeatures(track, {1e300, 0, 0, false, nullptr});
    EXPECT_TRUE(late.beat.valid);
    EXPECT_EQ(late.beat.index, 2);
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        const auto refused = vy::audio::SampleFeatures(track, {bad, 0, 0, false, nullptr});
        EXPECT_FALSE(refused.valid);
        EXPECT_EQ(refused.beat.index, -1);
    }
    EXPECT_FALSE(vy::audio::SampleFeatures(FeatureTrack{}, {}).valid);
    const FeatureBeatGrid other{60, 1, {0, 1}};
    EXPECT_EQ(vy::audio::SampleFeatures(track, {0.5, 0, 0, false, &other}).beat.index, 0);
}

TEST(SampleFeatures, BandGroupsSplitAt250And4000Hertz) {
    FeatureTrack track = TenRows();
    std::fill(track.bands.begin(), track.bands.end(), 0);
    for (int b = 0; b < 64; ++b) track.bands[b] = static_cast<std::uint8_t>(b < 22 ? 255 : b < 50 ? 102 : 51);
    const auto sample = vy::audio::SampleFeatures(track, {0, 0, 0, false, nullptr});
    EXPECT_NEAR(sample.low, 0.5f, 1e-6);
    EXPECT_NEAR(sample.mid, 0.2f, 1e-6);
    EXPECT_NEAR(sample.high, 0.1f, 1e-6);
}

TEST(BeatContextAt, PlacesATimeBetweenBeats) {
    const FeatureBeatGrid grid{120, 0.9, {0.5, 1.0, 1.5}};
    struct Case {
        double time;
        bool valid;
        std::int64_t index;
        double phase, since, until;
    };
    const Case cases[] = {
        {0.0, true, -1, 0.0, 0, 0.5},  // a whole period before the first beat
        {0.25, true, -1, 0.5, 0, 0.25},
        {0.5, true, 0, 0.0, 0, 0.5},  // exactly on a beat
        {0.625, true, 0, 0.25, 0.125, 0.375},
        {1.75, true, 2, 0.5, 0.25, 0.25},  // after the last beat, a period is assumed
        {9.0, true, 2, 1.0, 7.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const auto context = vy::audio::BeatContextAt(grid, c.time);
        EXPECT_EQ(context.valid, c.valid);
        EXPECT_EQ(context.index, c.index);
        EXPECT_DOUBLE_EQ(context.phase, c.phase);
        EXPECT_DOUBLE_EQ(context.sinceBeat, c.since);
        EXPECT_DOUBLE_EQ(context.untilBeat, c.until);
    }
    for (const FeatureBeatGrid& bad : {FeatureBeatGrid{120, 0.29, {0.5, 1.0}},
                                       FeatureBeatGrid{0, 1, {0.5, 1.0}}, FeatureBeatGrid{120, 1, {0.5}}}) {
        const auto context = vy::audio::BeatContextAt(bad, 0.7);
        EXPECT_FALSE(context.valid);
        EXPECT_EQ(context.index, -1);
    }
    EXPECT_FALSE(vy::audio::BeatContextAt(grid, std::nan("")).valid);
}

TEST(SampleFeatureBands, InterpolatesBetweenRowsAndClampsAtTheEnds) {
    const FeatureTrack track = TenRows();
    std::vector<float> out(64);
    struct Case {
        double time;
        float band;
    };
    for (const Case& c : {Case{-1, 0}, Case{5 * kRow, 0.6f}, Case{4.5 * kRow, 0.3f}, Case{5.25 * kRow, 0.45f},
                          Case{1e300, 0}, Case{std::nan(""), 0}}) {
        ASSERT_TRUE(vy::audio::SampleFeatureBands(track, c.time, out));
        EXPECT_NEAR(out[7], c.band, 1e-5) << c.time;
    }
    std::vector<float> wrong(63);
    EXPECT_FALSE(vy::audio::SampleFeatureBands(track, 0, wrong));
    EXPECT_FALSE(vy::audio::SampleFeatureBands(FeatureTrack{}, 0, out));
}

TEST(SampleFeatureWave, CombinesTheSubBlocksUnderEachColumn) {
    const FeatureTrack track = TenRows();
    const double unit = kRow / 8;
    std::vector<vy::audio::WaveSpan> columns(4);
    // Columns of two sub-blocks from the loud row's start, then one before the start.
    ASSERT_TRUE(vy::audio::SampleFeatureWave(track, 5 * kRow, 2 * unit, columns));
    EXPECT_FLOAT_EQ(columns[0].min, -1.0f);
    EXPECT_FLOAT_EQ(columns[0].max, 16 / 127.0f);
    EXPECT_FLOAT_EQ(columns[3].max, 112 / 127.0f);
    ASSERT_TRUE(vy::audio::SampleFeatureWave(track, -10, 1, columns));
    EXPECT_EQ(columns[0].min, 0.0f);
    EXPECT_EQ(columns[0].max, 0.0f);
    ASSERT_TRUE(vy::audio::SampleFeatureWave(track, 1e300, 1e300, columns));
    EXPECT_EQ(columns[3].max, 0.0f);
    EXPECT_FALSE(vy::audio::SampleFeatureWave(track, 0, 0, columns));
    EXPECT_FALSE(vy::audio::SampleFeatureWave(track, 0, 1, {}));
}

}  // namespace
