#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "editor/media/EncoderSettings.h"

struct AVFrame;

namespace kvr::media {

struct GifHistogramBin {
    std::uint32_t count = 0;
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
};

// A slice [begin, end) of the occupied-cell list and the extent of its 5-bit colours.
struct GifPaletteBox {
    std::int32_t begin = 0;
    std::int32_t end = 0;
    std::uint64_t count = 0;
    std::int32_t redMin = 31;
    std::int32_t redMax = 0;
    std::int32_t greenMin = 31;
    std::int32_t greenMax = 0;
    std::int32_t blueMin = 31;
    std::int32_t blueMax = 0;
};

inline constexpr int kGifHistogramCells = 32768;

// 5 bits a channel: red, then green, then blue.
int GifHistogramIndex(int red, int green, int blue);
GifPaletteBox MeasureGifPaletteBox(std::span<const std::int32_t> occupied, std::int32_t begin,
                                   std::int32_t end, std::span<const GifHistogramBin> histogram);
// Quantizes one B, G, R, A picture (alpha ignored) into a pal8 frame already allocated at its size: index
// bytes into plane 0, 256 palette words into plane 1.
bool ConvertBgraToPal8(const std::uint8_t* pixels, std::ptrdiff_t rowBytes, AVFrame* frame, int colors,
                       GifDither dither);

}  // namespace kvr::media
