#include "framework/core/Scopes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace {

struct Bgra {
    uint8_t b, g, r, a;
};

vy::ScopeSet Compute(const std::vector<Bgra>& pixels, int width, int height, int step = 1) {
    return vy::ComputeScopesBgra(reinterpret_cast<const uint8_t*>(pixels.data()), width, height,
                                 static_cast<uint32_t>(width * 4), step);
}

uint64_t Total(const auto& counters) {
    return std::accumulate(counters.begin(), counters.end(), uint64_t{0});
}

void ExpectAllZero(const vy::ScopeSet& s) {
    EXPECT_EQ(
        Total(s.histogram.red) + Total(s.histogram.luma) + Total(s.waveform.bins) + Total(s.vectorscope.bins),
        0u);
    EXPECT_EQ(s.histogram.peakRgb + s.histogram.peakLuma + s.waveform.peak + s.vectorscope.peak, 0u);
}

TEST(Scopes, InvalidPicturesGiveEmptyScopes) {
    const std::vector<Bgra> one = {{10, 20, 30, 255}};
    const auto* data = reinterpret_cast<const uint8_t*>(one.data());
    for (const auto& s : {vy::ComputeScopesBgra(nullptr, 1, 1, 4, 1), vy::ComputeScopesBgra(data, 0, 1, 4, 1),
                          vy::ComputeScopesBgra(data, 1, 0, 4, 1), vy::ComputeScopesBgra(data, 1, 1, 0, 1),
                          vy::ComputeScopesBgra(data, -3, 1, 4, 1)}) {
        ExpectAllZero(s);
        EXPECT_EQ(s.histogram.ToneScale(true), 1u);
        EXPECT_EQ(s.histogram.ToneScale(false), 1u);
    }
}

TEST(Scopes, WhitePixelLandsAtTheTopOfTheWaveformAndTheCentreOfTheVectorscope) {
    const auto s = Compute({{255, 255, 255, 0}}, 1, 1);
    EXPECT_EQ(s.histogram.luma[255], 1u);
    EXPECT_EQ(s.histogram.red[255], 1u);
    EXPECT_EQ(s.waveform.bins[63 * 128 + 0], 1u);
    EXPECT_EQ(s.vectorscope.bins[48 * 96 + 48], 1u);
    EXPECT_EQ(s.histogram.peakRgb, 1u);
    EXPECT_EQ(s.waveform.peak, 1u);
}

TEST(Scopes, PureRedTruncatesColourDifferencesTowardZero) {
    const auto s = Compute({{0, 0, 255, 255}}, 1, 1);
    EXPECT_EQ(vy::ScopeLuma(255, 0, 0), 54);
    EXPECT_EQ(s.histogram.luma[54], 1u);
    EXPECT_EQ(s.histogram.red[255], 1u);
    EXPECT_EQ(s.histogram.green[0], 1u);
    EXPECT_EQ(s.waveform.bins[(54 / 4) * 128], 1u);
    EXPECT_EQ(s.vectorscope.bins[11 * 96 + 38], 1u);
}

TEST(Scopes, VectorscopeStaysInsideItsFrameForExtremeColours) {
    std::vector<Bgra> pixels;
    for (int b : {0, 255})
        for (int g : {0, 255})
            for (int r : {0, 255}) pixels.push_back({uint8_t(b), uint8_t(g), uint8_t(r), 255});
    const auto s = Compute(pixels, 8, 1);
    EXPECT_EQ(Total(s.vectorscope.bins), 8u);
    for (int i = 0; i < 96; ++i) {
        EXPECT_EQ(s.vectorscope.bins[i], 0u) << "row 0, column " << i;
        EXPECT_EQ(s.vectorscope.bins[i * 96], 0u) << "column 0, row " << i;
    }
}

TEST(Scopes, StepThinsRowsAndColumns) {
    // Corners of a 3x3 picture are white, everything else black.
    std::vector<Bgra> pixels(9, Bgra{0, 0, 0, 255});
    for (int i : {0, 2, 6, 8}) pixels[i] = {255, 255, 255, 255};
    const auto s = Compute(pixels, 3, 3, 2);
    EXPECT_EQ(Total(s.histogram.luma), 4u);
    EXPECT_EQ(s.histogram.luma[255], 4u);
    // x = 0 folds to column 0 and x = 2 to column 2 * 128 / 3 = 85.
    EXPECT_EQ(s.waveform.bins[63 * 128 + 0], 2u);
    EXPECT_EQ(s.waveform.bins[63 * 128 + 85], 2u);
    for (int step : {0, -1, 1}) EXPECT_EQ(Total(Compute(pixels, 3, 3, step).histogram.luma), 9u) << step;
}

TEST(Scopes, WideRowsFoldIntoTheLastWaveformColumnAndStrideSkipsPadding) {
    const int width = 300;
    const uint32_t stride = width * 4 + 64;
    std::vector<uint8_t> bytes(stride * 2, 0xEE);  // padding bytes would count if read
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bytes[y * stride + x * 4];
            p[0] = p[1] = p[2] = static_cast<uint8_t>(x == width - 1 ? 200 : 100);
        }
    }
    const auto s = vy::ComputeScopesBgra(bytes.data(), width, 2, stride, 1);
    EXPECT_EQ(Total(s.histogram.luma), 600u);
    EXPECT_EQ(s.histogram.luma[0xEE], 0u);
    EXPECT_EQ(s.waveform.bins[(200 / 4) * 128 + 127], 2u);
    EXPECT_EQ(s.histogram.peakLuma, 598u);
}

TEST(Scopes, ToneScaleLeavesOutClippedExtremes) {
    std::vector<Bgra> pixels(10, Bgra{0, 0, 0, 255});
    pixels[0] = {0, 128, 0, 255};
    pixels[1] = {0, 128, 0, 255};
    pixels[2] = {7, 0, 0, 255};
    const auto s = Compute(pixels, 10, 1);
    EXPECT_EQ(s.histogram.peakRgb, 10u);  // zeros of the red channel
    EXPECT_EQ(s.histogram.ToneScale(false), 2u);
    EXPECT_EQ(s.histogram.ToneScale(true), 2u);  // two pixels share the green luma

    const auto black = Compute(std::vector<Bgra>(12, Bgra{0, 0, 0, 255}), 4, 3);
    EXPECT_EQ(black.histogram.ToneScale(true), 12u);
    EXPECT_EQ(black.histogram.ToneScale(false), 12u);
}

TEST(Scopes, WaveformColumnsFollowTheFoldingFormulaForAnyWidthAndStep) {
    for (int width : {1, 2, 3, 127, 128, 129, 255, 300, 1921}) {
        for (int step : {1, 2, 3, 7}) {
            std::vector<Bgra> pixels(static_cast<size_t>(width));
            for (int x = 0; x < width; ++x) {
                const auto level = static_cast<uint8_t>((x * 37) % 256);
                pixels[x] = {level, level, level, 255};
            }
            const auto s = Compute(pixels, width, 1, step);
            std::array<uint32_t, 64 * 128> expected{};
            for (int x = 0; x < width; x += step) {
                const int luma = vy::ScopeLuma(pixels[x].r, pixels[x].g, pixels[x].b);
                ++expected[(luma / 4) * 128 + std::min(x * 128 / width, 127)];
            }
            EXPECT_EQ(s.waveform.bins, expected) << "width " << width << ", step " << step;
        }
    }
}

}  // namespace
