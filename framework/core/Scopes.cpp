#include "framework/core/Scopes.h"

#include <algorithm>

namespace vy {
namespace {

template <size_t N>
uint32_t MaxOf(const std::array<uint32_t, N>& counters, size_t first = 0, size_t last = N - 1) {
    uint32_t peak = 0;
    for (size_t i = first; i <= last; ++i) peak = std::max(peak, counters[i]);
    return peak;
}

}  // namespace

uint32_t Histogram::ToneScale(bool lumaOnly) const {
    uint32_t scale = lumaOnly ? MaxOf(luma, 1, 254)
                              : std::max({MaxOf(red, 1, 254), MaxOf(green, 1, 254), MaxOf(blue, 1, 254)});
    if (scale == 0) scale = lumaOnly ? peakLuma : peakRgb;
    return std::max<uint32_t>(scale, 1);
}

ScopeSet ComputeScopesBgra(const uint8_t* pixels, int width, int height, uint32_t rowStride, int step) {
    ScopeSet scopes;
    if (!pixels || width < 1 || height < 1 || rowStride == 0) return scopes;
    if (step < 2) step = 1;

    Histogram& hist = scopes.histogram;
    auto& wave = scopes.waveform.bins;
    auto& vector = scopes.vectorscope.bins;
    constexpr int kHalf = Vectorscope::kSize / 2;
    const int64_t wideWidth = width;

    for (int y = 0; y < height; y += step) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * rowStride;
        int x = 0;
        // Pixels are visited in runs that share one waveform column (x * 128 / width), so no pixel
        // pays for a division.
        for (int column = 0; column < WaveformScope::kColumns && x < width; ++column) {
            const int64_t columnEnd =
                ((column + 1) * wideWidth + WaveformScope::kColumns - 1) / WaveformScope::kColumns;
            for (; x < columnEnd; x += step) {
                const uint8_t* p = row + static_cast<size_t>(x) * 4;
                const int b = p[0];
                const int g = p[1];
                const int r = p[2];
                const int luma = ScopeLuma(r, g, b);
                ++hist.red[r];
                ++hist.green[g];
                ++hist.blue[b];
                ++hist.luma[luma];
                ++wave[(luma >> 2) * WaveformScope::kColumns + column];
                // Integer division truncates toward zero, as the scope's axes expect.
                const int u = kHalf + (b - luma) * kHalf / 256;
                const int v = kHalf - (r - luma) * kHalf / 256;
                ++vector[v * Vectorscope::kSize + u];
            }
        }
    }

    hist.peakRgb = std::max({MaxOf(hist.red), MaxOf(hist.green), MaxOf(hist.blue)});
    hist.peakLuma = MaxOf(hist.luma);
    scopes.waveform.peak = MaxOf(wave);
    scopes.vectorscope.peak = MaxOf(vector);
    return scopes;
}

}  // namespace vy
