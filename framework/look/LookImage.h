#pragma once

#include <cstdint>
#include <vector>

#include "framework/look/LookMath.h"

namespace vy::look {

// Straight linear-light RGB with Rec.709 primaries, white at 1.0, values above 1 allowed; rows from the top.
struct LookImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<float> pixels;  // width·height·3

    // Non-zero size and enough pixels; every function reads an invalid image as empty.
    bool IsValid() const;
};

// Decodes 8-bit sRGB BGRA (alpha ignored) and box-averages it down by a whole step so the result is at most
// maxWidth wide. stride 0 means width·4. Null pixels or a size below 1 give an empty image.
LookImage LookImageFromBgra8(const std::uint8_t* pixels, int width, int height, unsigned stride,
                             int maxWidth);
// Half size with the remainder dropped (never below 1), each pixel the mean of four bilinear taps; an invalid
// source with a size gives zeros of the halved size, one without a size an empty image.
LookImage HalveImage(const LookImage& image);
// Bilinear at the normalised point (u, v), the edge repeating outside; an invalid image reads (0, 0, 0).
LookColor Sample(const LookImage& image, float u, float v);

}  // namespace vy::look
