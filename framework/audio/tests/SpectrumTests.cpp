#include "framework/audio/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/audio/FeatureTrack.h"
#include "testing/RawAudio.h"

namespace {

using vy::audio::BandLayout;
using vy::audio::SpectrumAccumulator;

TEST(Spectrum, FftSizesArePowersOfTwoAboveOne) {
    for (std::uint64_t n : {0, 1, 3, 1000}) EXPECT_FALSE(vy::audio::IsSpectrumFftSize(n)) << n;
    for (std::uint64_t n : {2, 2048}) EXPECT_TRUE(vy::audio::IsSpectrumFftSize(n)) << n;
    EXPECT_FALSE(SpectrumAccumulator(0, 2048).Valid());
    EXPECT_FALSE(SpectrumAccumulator(48000, 1000).Valid());
}

// Full-scale sines made by the ffmpeg CLI, centred on bin 10 of a 2048-point window and halfway between
// bins 20 and 21.
TEST(Spectrum, AFullScaleSineOnABinReadsZeroDecibels) {
    struct Case {
        const char* label;
        double hz;
        std::size_t bin;
        float lowestDb;
    };
    const Case cases[] = {
        {"on bin 10", 10 * 48000.0 / 2048, 10, -0.05f},
        {"between bins 20 and 21", 20.5 * 48000.0 / 2048, 20, -1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<float> sine = kvr::testing::FfmpegRawFloats(
            std::string("spectrum-sine-") + std::to_string(c.bin),
            {"-f", "lavfi", "-i", "aevalsrc=sin(2*PI*" + std::to_string(c.hz) + "*t):s=48000:d=0.1"});
        ASSERT_GE(sine.size(), 4096u);
        SpectrumAccumulator spectrum(48000, 2048);
        ASSERT_TRUE(spectrum.AddWindow(std::span(sine).first(2048)));
        ASSERT_TRUE(spectrum.AddWindow(std::span(sine).subspan(2048, 2048)));
        EXPECT_FALSE(spectrum.AddWindow(std::span(sine).first(1024)));
        const vy::audio::SpectrumResult result = spectrum.Finish();
        EXPECT_EQ(result.windows, 2u);
        ASSERT_EQ(result.power.size(), 1025u);
        EXPECT_GT(result.Decibels(c.bin, -120), c.lowestDb);
        EXPECT_LT(result.Decibels(c.bin, -120), 0.05f);
        EXPECT_LT(result.Decibels(c.bin + 5, -120), -30);
        EXPECT_FLOAT_EQ(result.BinFrequency(10), 234.375f);
        EXPECT_EQ(result.BinFrequency(1025), 0.0f);
        EXPECT_EQ(result.Decibels(5000, -77), -77);
    }
    SpectrumAccumulator fresh(48000, 2048);
    const vy::audio::SpectrumResult none = fresh.Finish();
    EXPECT_EQ(none.windows, 0u);
    EXPECT_EQ(none.power, std::vector<float>(1025, 0.0f));
    std::vector<float> bands(64);
    EXPECT_FALSE(vy::audio::MapSpectrumToBands(none, vy::audio::FeatureBandLayout(), bands, -90, 0));
}

TEST(Spectrum, NoiseReachesEveryFeatureBandAndLayoutsConvertBetweenEachOther) {
    const std::vector<float> noise = kvr::testing::FfmpegRawFloats(
        "spectrum-noise", {"-f", "lavfi", "-i", "anoisesrc=r=48000:d=0.1:a=0.5:seed=7"});
    ASSERT_GE(noise.size(), 2048u);
    SpectrumAccumulator spectrum(48000, 2048);
    ASSERT_TRUE(spectrum.AddWindow(std::span(noise).first(2048)));
    const BandLayout layout = vy::audio::FeatureBandLayout();
    std::vector<float> bands(64);
    ASSERT_TRUE(vy::audio::MapSpectrumToBands(spectrum.Finish(), layout, bands, -90, 0));
    for (std::size_t i = 0; i < bands.size(); ++i) EXPECT_GT(bands[i], 0.0f) << i;
    std::vector<float> wrongSize(63);
    EXPECT_FALSE(vy::audio::MapSpectrumToBands(spectrum.Finish(), layout, wrongSize, -90, 0));

    std::vector<float> same(64);
    ASSERT_TRUE(vy::audio::ResampleBands(bands, layout, layout, same));
    for (std::size_t i = 0; i < bands.size(); ++i) EXPECT_NEAR(same[i], bands[i], 1e-4) << i;
    std::vector<float> coarse(8);
    ASSERT_TRUE(vy::audio::ResampleBands(bands, layout, {8, 30, 16000}, coarse));
    float mean = 0;
    for (int i = 0; i < 8; ++i) mean += bands[i] / 8;
    EXPECT_NEAR(coarse[0], mean, 1e-4);
    std::vector<float> beyond(4);
    ASSERT_TRUE(vy::audio::ResampleBands(bands, layout, {4, 17000, 20000}, beyond));
    EXPECT_EQ(beyond, std::vector<float>(4, 0.0f));
    EXPECT_FALSE(vy::audio::ResampleBands(bands, layout, {0, 30, 16000}, beyond));
}

TEST(Spectrum, LayoutsAndLevelConversions) {
    const BandLayout layout{2, 100, 400};
    EXPECT_DOUBLE_EQ(layout.EdgeHz(0), 100);
    EXPECT_NEAR(layout.EdgeHz(1), 200, 1e-9);
    EXPECT_DOUBLE_EQ(layout.EdgeHz(2), 400);
    EXPECT_EQ(layout.EdgeHz(3), 0);
    EXPECT_NEAR(layout.CenterHz(0), 100 * std::sqrt(2.0), 1e-9);
    EXPECT_EQ(layout.CenterHz(2), 0);
    EXPECT_NEAR(layout.PositionOf(200), 1, 1e-12);
    EXPECT_EQ(layout.PositionOf(-5), 0);
    struct Case {
        BandLayout layout;
        bool valid;
    };
    for (const Case& c : {Case{{1, 1, 2}, true}, Case{{4097, 1, 2}, false}, Case{{4, 0, 2}, false},
                          Case{{4, 2, 2}, false}, Case{{4, 1, INFINITY}, false}}) {
        EXPECT_EQ(c.layout.Valid(), c.valid)
            << c.layout.bands << " " << c.layout.minHz << " " << c.layout.maxHz;
    }
    EXPECT_EQ(vy::audio::BandLevelFromPower(1, -90, 0), 1.0f);
    EXPECT_EQ(vy::audio::BandLevelFromPower(1e-9, -90, 0), 0.0f);
    EXPECT_FLOAT_EQ(vy::audio::BandLevelFromPower(1e-3, -90, 0), 60.0f / 90);
    EXPECT_EQ(vy::audio::BandLevelFromPower(1, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(vy::audio::BandLevelFromAmplitude(0.1, -90, 0), 70.0f / 90);
    EXPECT_EQ(vy::audio::DecibelsFromBandLevel(0.5f, -90, 0), -45.0f);
    EXPECT_EQ(vy::audio::DecibelsFromBandLevel(0.5f, 0, -90), 0.0f);
}

TEST(Spectrum, SmoothingAndBallistics) {
    std::vector<float> two = {1, 0}, scratch(9);
    vy::audio::SmoothBands(two, 1, scratch);
    EXPECT_EQ(two, (std::vector<float>{1, 0}));
    // Three passes of 0.25, 0.5, 0.25 spread an impulse binomially over seven values.
    std::vector<float> impulse = {0, 0, 0, 0, 64, 0, 0, 0, 0};
    vy::audio::SmoothBands(impulse, 1, scratch);
    EXPECT_EQ(impulse, (std::vector<float>{0, 1, 6, 15, 20, 15, 6, 1, 0}));
    std::vector<float> untouched = {0, 1, 0};
    vy::audio::SmoothBands(untouched, 0, scratch);
    EXPECT_EQ(untouched, (std::vector<float>{0, 1, 0}));

    vy::audio::BandBallistics ballistics(1);
    const float up[] = {1}, down[] = {0};
    ballistics.Update(up, 0.005f);
    EXPECT_FLOAT_EQ(ballistics.Levels()[0], 0.5f);
    ballistics.Update(up, 0.005f);
    EXPECT_FLOAT_EQ(ballistics.Levels()[0], 1.0f);
    ballistics.Update(down, 0.005f);
    EXPECT_FLOAT_EQ(ballistics.Levels()[0], 1 - 0.005f / 0.35f);
    EXPECT_EQ(ballistics.Peaks()[0], ballistics.Levels()[0]);
    ballistics.Update(down, 0);
    ballistics.Update(std::span<const float>(), 0.1f);
    EXPECT_FLOAT_EQ(ballistics.Levels()[0], 1 - 0.005f / 0.35f);

    vy::audio::BandBallistics held(1);
    held.SetAttackSeconds(-1);
    held.SetPeakHold(0.1f, 1.0f);
    held.Update(up, 0.01f);
    EXPECT_EQ(held.Levels()[0], 1.0f);
    held.Update(down, 0.05f);
    EXPECT_EQ(held.Peaks()[0], 1.0f);
    held.Update(down, 0.06f);
    EXPECT_FLOAT_EQ(held.Peaks()[0], 1 - 0.06f);
    held.Reset();
    EXPECT_EQ(held.Peaks()[0], 0.0f);
}

}  // namespace
