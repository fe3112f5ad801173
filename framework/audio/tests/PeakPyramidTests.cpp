#include "framework/audio/PeakPyramid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/audio/BandSplitter.h"
#include "testing/TempDir.h"

namespace {

using vy::audio::PeakAccumulator;
using vy::audio::PeakPyramid;

std::vector<std::uint32_t> BinsPerChannel(const PeakPyramid& pyramid) {
    std::vector<std::uint32_t> counts;
    for (const auto& level : pyramid.levels)
        counts.push_back(static_cast<std::uint32_t>(level.bins.size() / pyramid.channels));
    return counts;
}

TEST(PeakAccumulator, AcceptsIncreasingStridesAndCoversEveryAppendedFrame) {
    struct Case {
        const char* label;
        std::vector<std::uint32_t> strides;
        std::uint32_t channels;
        std::uint64_t frames;
        std::vector<std::uint32_t> widths;
        std::vector<std::uint32_t> bins;
    };
    const Case cases[] = {
        {"default strides, stereo", {256, 4096, 65536}, 2, 1000, {256, 4096, 65536}, {4, 1, 1}},
        {"no strides", {}, 1, 3, {1}, {3}},
        {"only zero", {0}, 1, 2, {1}, {2}},
        {"repeats and decreases dropped", {256, 256, 128, 4096}, 1, 300, {256, 4096}, {2, 1}},
        {"nothing appended", {256}, 1, 0, {256}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PeakAccumulator accumulator(48000, c.channels, c.strides);
        std::vector<float> samples(c.frames * c.channels, 0.25f);
        accumulator.AppendInterleaved(samples.data(), c.frames);
        const PeakPyramid pyramid = accumulator.Snapshot(false);
        std::vector<std::uint32_t> widths;
        for (const auto& level : pyramid.levels) widths.push_back(level.framesPerBin);
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(BinsPerChannel(pyramid), c.bins);
        EXPECT_EQ(pyramid.frames, c.frames);
        EXPECT_TRUE(vy::audio::IsValidPeakPyramid(pyramid));
        EXPECT_EQ(pyramid.Empty(), c.frames == 0);
    }
}

TEST(PeakAccumulator, AnOpenBinDividesItsRmsByItsOwnFramesAndNonFiniteSamplesCountAsZero) {
    const std::uint32_t strides[] = {256};
    PeakAccumulator accumulator(48000, 1, strides);
    std::vector<float> samples(300, 0.0f);
    for (int i = 256; i < 300; ++i) samples[i] = i % 2 == 0 ? 0.5f : -0.5f;
    samples[256] = std::numeric_limits<float>::quiet_NaN();
    samples[257] = std::numeric_limits<float>::infinity();
    samples[0] = std::numeric_limits<float>::quiet_NaN();
    accumulator.AppendInterleaved(samples.data(), samples.size());
    const PeakPyramid pyramid = accumulator.Snapshot(true);
    ASSERT_EQ(pyramid.levels[0].bins.size(), 2u);
    EXPECT_EQ(pyramid.levels[0].bins[0], (vy::audio::PeakBin{0, 0, 0}));
    const auto& open = pyramid.levels[0].bins[1];
    EXPECT_EQ(open.min, -0.5f);
    EXPECT_EQ(open.max, 0.5f);
    EXPECT_NEAR(open.rms, std::sqrt(42 * 0.25 / 44), 1e-6);
    EXPECT_TRUE(pyramid.complete);
}

TEST(PeakPyramid, QueriesPickLevelsByZoomAndGiveNeutralValuesOutOfRange) {
    std::vector<float> samples(2 * 1000, 0.5f);
    const PeakPyramid pyramid =
        vy::audio::BuildPeakPyramid(samples.data(), 1000, 48000, 2, vy::audio::kDefaultPeakStrides);
    EXPECT_EQ(pyramid.BinCount(0), 4u);
    EXPECT_EQ(pyramid.BinCount(2), 1u);
    EXPECT_EQ(pyramid.BinCount(3), 0u);
    EXPECT_EQ(pyramid.FramesPerBin(9), 65536.0);
    EXPECT_DOUBLE_EQ(pyramid.SecondsPerBin(0), 256.0 / 48000);
    struct Case {
        double framesPerPixel;
        std::size_t level;
    };
    for (const Case& c : {Case{100, 0}, Case{256, 0}, Case{5000, 1}, Case{1e9, 2}, Case{std::nan(""), 0}}) {
        EXPECT_EQ(pyramid.LevelFor(c.framesPerPixel), c.level) << c.framesPerPixel;
    }
    EXPECT_EQ(pyramid.BinForFrame(999, 0), 3u);
    EXPECT_EQ(pyramid.BinForFrame(999, 7), 0u);
    ASSERT_NE(pyramid.At(0, 3, 1), nullptr);
    EXPECT_EQ(pyramid.At(0, 3, 1)->max, 0.5f);
    EXPECT_EQ(pyramid.At(0, 3, 2), nullptr);
    EXPECT_EQ(pyramid.At(0, 4, 0), nullptr);
    EXPECT_EQ(pyramid.At(3, 0, 0), nullptr);
    EXPECT_EQ(pyramid.At(0, UINT64_MAX, 1), nullptr);
    EXPECT_NE(pyramid.AtFrame(999, 1, 0), nullptr);
    EXPECT_EQ(pyramid.AtFrame(1000, 0, 0), nullptr);
    const PeakPyramid none;
    EXPECT_EQ(none.FramesPerBin(0), 0.0);
    EXPECT_EQ(none.LevelFor(1e9), 0u);
    EXPECT_EQ(none.BinForFrame(5, 0), 0u);
}

TEST(PeakPyramid, LevelsMergedFromNestedStridesAgreeWithDirectAccumulation) {
    const std::uint32_t frames = 100'003, channels = 2;
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] =
            0.8f * std::sin(static_cast<float>(i) * 0.0137f) * std::cos(static_cast<float>(i) * 0.0003f);
    }
    samples[777] = std::numeric_limits<float>::quiet_NaN();
    for (const std::vector<std::uint32_t>& strides :
         {std::vector<std::uint32_t>{256, 4096, 65536}, {256, 1024}, {300}}) {
        const PeakPyramid merged =
            vy::audio::BuildPeakPyramid(samples.data(), frames, 48000, channels, strides);
        PeakAccumulator direct(48000, channels, strides);
        direct.AppendInterleaved(samples.data(), frames);
        const PeakPyramid expected = direct.Snapshot(true);
        ASSERT_TRUE(merged.complete);
        ASSERT_EQ(merged.levels.size(), expected.levels.size());
        for (std::size_t l = 0; l < merged.levels.size(); ++l) {
            ASSERT_EQ(merged.levels[l].framesPerBin, expected.levels[l].framesPerBin);
            ASSERT_EQ(merged.levels[l].bins.size(), expected.levels[l].bins.size());
            for (std::size_t b = 0; b < merged.levels[l].bins.size(); ++b) {
                const auto& m = merged.levels[l].bins[b];
                const auto& e = expected.levels[l].bins[b];
                EXPECT_EQ(m.min, e.min);
                EXPECT_EQ(m.max, e.max);
                ASSERT_NEAR(m.rms, e.rms, 1e-6) << l << " " << b;
            }
        }
    }
    // Strides that do not nest are accumulated directly.
    const std::uint32_t uneven[] = {256, 1000};
    EXPECT_EQ(
        vy::audio::BuildPeakPyramid(samples.data(), frames, 48000, channels, uneven).levels[1].framesPerBin,
        1000u);
}

TEST(BandPeakPyramid, IsBuiltFromMonoInBlocksAndEmptyForNoInput) {
    std::vector<float> tone(10'000);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * M_PI * 100.0 * i / 48000.0);
    const PeakPyramid bands =
        vy::audio::BuildBandPeakPyramid(tone.data(), tone.size(), 48000, vy::audio::kDefaultPeakStrides);
    ASSERT_TRUE(vy::audio::IsBandPeakPyramid(bands));
    EXPECT_TRUE(bands.complete);
    EXPECT_EQ(bands.BinCount(0), 40u);
    EXPECT_GT(bands.At(2, 0, 0)->rms, 10 * bands.At(2, 0, 2)->rms);
    EXPECT_TRUE(
        vy::audio::BuildBandPeakPyramid(nullptr, 5, 48000, vy::audio::kDefaultPeakStrides).levels.empty());
    EXPECT_TRUE(vy::audio::BuildBandPeakPyramid(tone.data(), 0, 48000, vy::audio::kDefaultPeakStrides)
                    .levels.empty());
    EXPECT_TRUE(
        vy::audio::BuildBandPeakPyramid(tone.data(), 5, 0, vy::audio::kDefaultPeakStrides).levels.empty());
}

PeakPyramid StereoPyramid() {
    const std::uint32_t strides[] = {4, 16};
    PeakAccumulator accumulator(44100, 2, strides);
    std::vector<float> samples(2 * 37);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(static_cast<float>(i) * 0.3f);
    accumulator.AppendInterleaved(samples.data(), 37);
    return accumulator.Snapshot(true);
}

TEST(PeakFiles, RoundTripUnchangedIncludingAnEmptyPyramid) {
    kvr::testing::TempDir dir;
    PeakPyramid empty;
    empty.sampleRate = 48000;
    empty.channels = 1;
    empty.levels = {{256, {}}, {4096, {}}};
    for (const PeakPyramid& pyramid : {StereoPyramid(), empty}) {
        ASSERT_TRUE(vy::audio::WritePeakFile(dir / "sub/a.vyp", pyramid));
        EXPECT_EQ(vy::audio::ReadPeakFile(dir / "sub/a.vyp"), pyramid);
    }
    EXPECT_TRUE(empty.Empty());
    EXPECT_FALSE(vy::audio::ReadPeakFile(dir / "missing.vyp").has_value());
    PeakPyramid invalid = StereoPyramid();
    invalid.levels[0].bins[0].min = 2;
    EXPECT_FALSE(vy::audio::WritePeakFile(dir / "bad.vyp", invalid));
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.vyp"));
}

void PutU32At(std::string& bytes, size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// Each mutation of a good file's bytes that the reader must refuse.
TEST(PeakFiles, ShortLongForeignOrInconsistentFilesReadAsNone) {
    kvr::testing::TempDir dir;
    ASSERT_TRUE(vy::audio::WritePeakFile(dir / "good.vyp", StereoPyramid()));
    ASSERT_TRUE(vy::audio::WriteBandPeakFile(dir / "good.vyb", [] {
        const std::uint32_t strides[] = {256};
        PeakAccumulator accumulator(48000, 3, strides);
        std::vector<float> samples(3 * 300, 0.1f);
        accumulator.AppendInterleaved(samples.data(), 300);
        return accumulator.Snapshot(true);
    }()));
    const std::string peak = kvr::testing::ReadFileBytes(dir / "good.vyp");
    const std::string band = kvr::testing::ReadFileBytes(dir / "good.vyb");
    float crossover = 4001.0f;
    std::uint32_t crossoverBits = 0;
    std::memcpy(&crossoverBits, &crossover, 4);
    struct Case {
        const char* label;
        bool bandFile;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"one byte longer", false, peak + '\0'},
        {"one byte shorter", false, peak.substr(0, peak.size() - 1)},
        {"header only", false, peak.substr(0, 31)},
        {"band magic in a peak file", false, "VYBP" + peak.substr(4)},
        {"flags 2", false,
         [&] {
             auto b = peak;
             PutU32At(b, 28, 2);
             return b;
         }()},
        {"bins per channel disagree with frames", false,
         [&] {
             auto b = peak;
             PutU32At(b, 40, 9);
             return b;
         }()},
        {"reserved level word", false,
         [&] {
             auto b = peak;
             PutU32At(b, 36, 1);
             return b;
         }()},
        {"a min above its max", false,
         [&] {
             auto b = peak;
             PutU32At(b, 48, 0x40000000);
             return b;
         }()},
        {"a peak file read as a band file", true, peak},
        {"mid/high crossover 4001", true,
         [&] {
             auto b = band;
             PutU32At(b, 36, crossoverBits);
             return b;
         }()},
        {"one channel in a band file", true,
         [&] {
             auto b = band;
             PutU32At(b, 12, 1);
             return b;
         }()},
    };
    ASSERT_TRUE(vy::audio::ReadPeakFile(dir / "good.vyp").has_value());
    ASSERT_TRUE(vy::audio::ReadBandPeakFile(dir / "good.vyb").has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kvr::testing::WriteFileBytes(dir / "case", c.bytes);
        EXPECT_FALSE(c.bandFile ? vy::audio::ReadBandPeakFile(dir / "case").has_value()
                                : vy::audio::ReadPeakFile(dir / "case").has_value());
    }
}

TEST(BandSplitter, SendsEachToneToItsBandAndAbsorbsBadSamples) {
    struct Case {
        double hz;
        int band;
    };
    for (const Case& c : {Case{100, 0}, Case{1000, 1}, Case{10000, 2}}) {
        SCOPED_TRACE(c.hz);
        vy::audio::BandSplitter splitter(48000);
        std::vector<float> tone(48000);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * M_PI * c.hz * i / 48000.0);
        std::vector<float> bands(3 * tone.size());
        splitter.ProcessMono(tone.data(), tone.size(), bands.data());
        double energy[3] = {};
        for (size_t i = 4800; i < tone.size(); ++i) {
            for (int b = 0; b < 3; ++b) energy[b] += bands[3 * i + b] * bands[3 * i + b];
        }
        for (int b = 0; b < 3; ++b) {
            if (b != c.band) {
                EXPECT_LT(energy[b], 0.05 * energy[c.band]) << "band " << b;
            }
        }
    }
    vy::audio::BandSplitter narrow(8000);
    vy::audio::BandSplitter none(0);
    float low = 1, mid = 1, high = 1;
    narrow.Process(0.7f, &low, &mid, &high);
    EXPECT_EQ(high, 0.0f);
    none.Process(0.7f, &low, &mid, &high);
    EXPECT_EQ(low + mid + high, 0.0f);
    vy::audio::BandSplitter splitter(48000);
    splitter.Process(std::numeric_limits<float>::quiet_NaN(), &low, &mid, &high);
    EXPECT_EQ(low + mid + high, 0.0f);
    splitter.Process(0.5f, &low, &mid, &high);
    EXPECT_TRUE(std::isfinite(low) && std::isfinite(mid) && std::isfinite(high));
    EXPECT_GT(high, 0.0f);
}

TEST(BandSplitter, OnlyThreeChannelPyramidsAreBandPyramids) {
    const std::uint32_t strides[] = {256};
    for (std::uint32_t channels : {2u, 3u}) {
        PeakAccumulator accumulator(48000, channels, strides);
        std::vector<float> samples(channels * 10, 0.1f);
        accumulator.AppendInterleaved(samples.data(), 10);
        EXPECT_EQ(vy::audio::IsBandPeakPyramid(accumulator.Snapshot(true)), channels == 3);
    }
}

}  // namespace
