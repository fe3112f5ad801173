#pragma once

#include <cstdint>
#include <vector>

namespace vy::look {

// Linear-light RGB, rows from the top, three floats a pixel, no alpha.
struct LookImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<float> pixels;

    bool Valid() const {
        return width != 0 && height != 0 &&
               pixels.size() / 3 >= static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    }
};

// The 8-bit sRGB BGRA picture decoded to linear light and reduced by the whole factor that brings its
// width to at most maxWidth, each output pixel the box average of factor x factor source pixels. Empty
// for a null pointer or a size below 1. A stride of 0 means width x 4.
LookImage LookImageFromBgra8(const std::uint8_t* pixels, int width, int height, std::uint32_t stride,
                             int maxWidth);

}  // namespace vy::look
