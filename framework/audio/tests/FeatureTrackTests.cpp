#include "framework/audio/FeatureTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "testing/RawAudio.h"
#include "testing/TempDir.h"

namespace {

using vy::audio::FeatureBuilder;
using vy::audio::FeatureTrack;

FeatureTrack Build(const std::vector<float>& samples, std::uint32_t channels, std::size_t block) {
    FeatureBuilder builder(48000, channels);
    const std::size_t frames = samples.size() / channels;
    for (std::size_t done = 0; done < frames; done += block) {
        builder.AppendInterleaved(samples.data() + done * channels, std::min(block, frames - done));
    }
    return builder.Finish(true);
}

TEST(FeatureBuilder, MakesOneRowPerStartedHopWithTailRowsAtFinish) {
    struct Case {
        const char* label;
        std::size_t frames;
        std::size_t block;
        std::uint32_t channels;
        std::size_t rows;
    };
    const Case cases[] = {
        {"1000 mono frames", 1000, 1000, 1, 2},
        {"4096 frames in one call", 4096, 4096, 1, 8},
        {"4096 stereo frames in small blocks", 4096, 100, 2, 8},
        {"one frame", 1, 1, 2, 1},
        {"nothing", 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<float> samples(c.frames * c.channels, 0.25f);
        const FeatureTrack track = Build(samples, c.channels, c.block);
        EXPECT_EQ(track.Rows(), c.rows);
        EXPECT_EQ(track.frames, c.frames);
        EXPECT_TRUE(track.Valid());
        EXPECT_TRUE(track.complete);
    }
    // The second of two rows of 900 frames averages its 388 samples over a whole hop, and its last
    // sub-block holds no frame.
    std::vector<float> ones(900, 1.0f);
    const FeatureTrack two = Build(ones, 1, 900);
    EXPECT_EQ(two.levels[0], 255);
    EXPECT_EQ(two.levels[1],
              vy::audio::FeatureLevelByte(vy::audio::BandLevelFromAmplitude(std::sqrt(388.0 / 512), -90, 0)));
    EXPECT_EQ(two.wave[16 + 12], 127);
    EXPECT_EQ(two.wave[16 + 14], 0);
    EXPECT_EQ(two.wave[16 + 15], 0);
    struct Refused {
        std::uint32_t rate;
        std::uint32_t channels;
    };
    for (const Refused& r : {Refused{48000, 3}, Refused{48000, 0}, Refused{0, 1}, Refused{768001, 1}}) {
        FeatureBuilder invalid(r.rate, r.channels);
        std::vector<float> samples(4096 * 3, 0.5f);
        invalid.AppendInterleaved(samples.data(), 4096);
        EXPECT_FALSE(invalid.Valid());
        EXPECT_EQ(invalid.Finish(true), FeatureTrack{});
    }
}

TEST(FeatureBuilder, SilenceAndASquareWaveGiveTheirExtremeBytes) {
    const FeatureTrack silent = Build(std::vector<float>(48000 * 2, 0.0f), 2, 4096);
    ASSERT_EQ(silent.Rows(), 94u);
    for (auto* bytes : {&silent.bands, &silent.levels, &silent.peaks}) {
        EXPECT_EQ(*std::max_element(bytes->begin(), bytes->end()), 0);
    }
    EXPECT_EQ(*std::max_element(silent.wave.begin(), silent.wave.end()), 0);
    EXPECT_EQ(*std::max_element(silent.onset.begin(), silent.onset.end()), 0);
    EXPECT_EQ(silent.beatGrid, vy::audio::FeatureBeatGrid{});
    EXPECT_EQ(silent.peakBand + silent.bandP95 + silent.peakLevel + silent.levelP95, 0.0f);

    // A full-scale square wave of period 32 frames.
    std::vector<float> square(48000);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 16) % 2 == 0 ? 1.0f : -1.0f;
    const FeatureTrack loud = Build(square, 1, 4096);
    for (std::size_t r = 0; r + 1 < loud.Rows(); ++r) {
        ASSERT_EQ(loud.levels[r], 255) << r;
        ASSERT_EQ(loud.peaks[r], 255) << r;
        for (int j = 0; j < 8; ++j) {
            ASSERT_EQ(loud.wave[r * 16 + 2 * j], -127) << r;
            ASSERT_EQ(loud.wave[r * 16 + 2 * j + 1], 127) << r;
        }
    }
    EXPECT_EQ(loud.peakLevel, 1.0f);
    EXPECT_EQ(loud.levelP95, 1.0f);
    EXPECT_GT(loud.peakBand, 0.9f);
}

TEST(FeatureBuilder, PercentilesCountRowsAndOneRowGivesZero) {
    // 20 rows: 18 quiet, 2 loud. The 95th percentile needs 19 rows, so it lands on the loud level.
    std::vector<float> samples(20 * 512, 0.01f);
    std::fill(samples.end() - 2 * 512, samples.end(), 1.0f);
    const FeatureTrack track = Build(samples, 1, 512);
    ASSERT_EQ(track.Rows(), 20u);
    EXPECT_EQ(track.peakLevel, 1.0f);
    EXPECT_EQ(track.levelP95, 1.0f);
    std::fill(samples.end() - 2 * 512, samples.end() - 512, 0.01f);
    const FeatureTrack oneLoud = Build(samples, 1, 512);
    EXPECT_EQ(oneLoud.levelP95, oneLoud.levels[0] / 255.0f);
    const FeatureTrack one = Build(std::vector<float>(300, 0.5f), 1, 300);
    ASSERT_EQ(one.Rows(), 1u);
    EXPECT_EQ(one.levelP95, 0.0f);
    EXPECT_EQ(one.bandP95, 0.0f);
    EXPECT_GT(one.peakLevel, 0.0f);
}

TEST(FeatureBuilder, ClicksGiveOnsetsAndABeatGrid) {
    const std::vector<float> clicks = kvr::testing::FfmpegRawFloats(
        "beat-clicks", {"-f", "lavfi", "-i", "aevalsrc='0.9*lt(mod(n,24576),16)':s=48000:d=20"});
    const FeatureTrack track = Build(clicks, 1, 4096);
    ASSERT_TRUE(track.Valid());
    EXPECT_DOUBLE_EQ(track.beatGrid.bpm, 117.1875);
    EXPECT_GT(track.beatGrid.beats.size(), 30u);
    EXPECT_EQ(*std::max_element(track.onset.begin(), track.onset.end()), 65535);
    // The strong onsets are the hops whose window first holds a click at its centre.
    for (std::size_t r = 0; r < track.Rows(); ++r) {
        if (track.onset[r] > 32767) {
            EXPECT_EQ(r % 48, 47u) << r;
        }
    }
    EXPECT_EQ(track.ByteSize(), sizeof(FeatureTrack) + 8 * track.beatGrid.beats.size() + 2 * track.Rows() +
                                    track.Rows() * (64 + 1 + 1 + 16));
}

void PutU32At(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

TEST(FeatureFiles, RoundTripAndRefuseDamagedOrInconsistentFiles) {
    kvr::testing::TempDir dir;
    std::vector<float> stereo(2 * 5000);
    for (std::size_t i = 0; i < stereo.size(); ++i)
        stereo[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
    FeatureTrack track = Build(stereo, 2, 777);
    track.complete = false;
    track.beatGrid = {120, 0.5, {0.25, 0.75}};
    ASSERT_TRUE(vy::audio::WriteFeatureFile(dir / "a/b.vya", track));
    EXPECT_EQ(vy::audio::ReadFeatureFile(dir / "a/b.vya"), track);
    const std::string good = kvr::testing::ReadFileBytes(dir / "a/b.vya");
    EXPECT_EQ(good.size(), 100 + 8 * 2 + track.Rows() * (65 * 2 + 19));

    FeatureTrack equalBeats = track;
    equalBeats.beatGrid.beats = {0.5, 0.5};
    EXPECT_FALSE(equalBeats.Valid());
    EXPECT_FALSE(vy::audio::WriteFeatureFile(dir / "equal.vya", equalBeats));
    EXPECT_FALSE(std::filesystem::exists(dir / "equal.vya"));

    float edge = 16000.5f;
    std::uint32_t edgeBits = 0;
    std::memcpy(&edgeBits, &edge, 4);
    auto edited = [&](std::size_t offset, std::uint32_t value) {
        std::string bytes = good;
        PutU32At(bytes, offset, value);
        return bytes;
    };
    std::uint64_t nanBits = 0x7ff8000000000000u;
    std::string nanBeat = good;
    for (int i = 0; i < 8; ++i) nanBeat[100 + i] = static_cast<char>(nanBits >> (8 * i));
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"one byte longer", good + '\0'},
        {"one byte shorter", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, 99)},
        {"foreign magic", "VYPK" + good.substr(4)},
        {"band edge 16000.5", edited(28, edgeBits)},
        {"flags 2", edited(40, 2)},
        {"three channels", edited(36, 3)},
        {"one channel", edited(36, 1)},
        {"row length 256", edited(12, 256)},
        {"second beat before the first", edited(112, 0)},
        {"a beat that is not a number", nanBeat},
        {"more rows than the most", edited(52, 8'000'001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kvr::testing::WriteFileBytes(dir / "case.vya", c.bytes);
        EXPECT_FALSE(vy::audio::ReadFeatureFile(dir / "case.vya").has_value());
    }
    EXPECT_FALSE(vy::audio::ReadFeatureFile(dir / "missing.vya").has_value());
}

}  // namespace
