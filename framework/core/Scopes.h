#pragma once

#include <array>
#include <cstdint>

namespace vy {

struct Histogram {
    std::array<uint32_t, 256> red{};
    std::array<uint32_t, 256> green{};
    std::array<uint32_t, 256> blue{};
    std::array<uint32_t, 256> luma{};
    uint32_t peakRgb = 0;
    uint32_t peakLuma = 0;

    // The count the histogram view scales its bars to; the clipped extremes 0 and 255 are left out.
    uint32_t ToneScale(bool lumaOnly) const;
};

// Luma rows (row 0 darkest) by picture columns folded into 128, row-major.
struct WaveformScope {
    static constexpr int kRows = 64;
    static constexpr int kColumns = 128;
    std::array<uint32_t, kRows * kColumns> bins{};
    uint32_t peak = 0;
};

// Colour difference plane: blue difference to the right, red difference upwards, grey at (48, 48).
struct Vectorscope {
    static constexpr int kSize = 96;
    std::array<uint32_t, kSize * kSize> bins{};
    uint32_t peak = 0;
};

struct ScopeSet {
    Histogram histogram;
    WaveformScope waveform;
    Vectorscope vectorscope;
};

static_assert(sizeof(ScopeSet) == 18436 * sizeof(uint32_t), "the scope views read this exact layout");

// Rec. 709 luma weights scaled to 1024, rounded to nearest.
constexpr int ScopeLuma(int r, int g, int b) {
    return (218 * r + 732 * g + 74 * b + 512) >> 10;
}

// One pass over 8-bit BGRA pixels (alpha ignored), visiting every step-th row and column.
ScopeSet ComputeScopesBgra(const uint8_t* pixels, int width, int height, uint32_t rowStride, int step);

}  // namespace vy
