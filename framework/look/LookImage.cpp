#include "framework/look/LookImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace vy::look {
namespace {

std::array<float, 256> SrgbDecodeTable() {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const float e = std::min(static_cast<float>(i) / 255.0f, 1.0f);
        table[static_cast<std::size_t>(i)] =
            e < 0.04045f ? e / 12.92f : std::pow((e + 0.055f) / 1.055f, 2.4f);
    }
    return table;
}

LookColor Pixel(const LookImage& image, std::int64_t column, std::int64_t row) {
    const std::size_t at =
        (static_cast<std::size_t>(row) * image.width + static_cast<std::size_t>(column)) * 3;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

// floor() of a value already limited to the picture's extent, so the conversion is defined.
std::int64_t Floor(float x) {
    return static_cast<std::int64_t>(std::floor(x));
}

}  // namespace

bool LookImage::IsValid() const {
    return width != 0 && height != 0 &&
           pixels.size() / 3 >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

LookImage LookImageFromBgra8(const std::uint8_t* pixels, int width, int height, unsigned stride,
                             int maxWidth) {
    LookImage out;
    if (!pixels || width < 1 || height < 1) return out;
    const std::array<float, 256> decode = SrgbDecodeTable();
    const unsigned w = static_cast<unsigned>(width);
    const unsigned m = maxWidth >= 2 ? static_cast<unsigned>(maxWidth) : 1u;
    const unsigned step = std::max(1u, (w + m - 1) / m);
    const std::size_t rowBytes = stride ? stride : static_cast<std::size_t>(w) * 4;
    out.width = std::max(1u, w / step);
    out.height = std::max(1u, static_cast<unsigned>(height) / step);
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0.0f);
    // A frame shorter than one step still gives a row; its box stops at the last row instead of reading on.
    const unsigned boxRows = std::min(step, static_cast<unsigned>(height));
    const float area = static_cast<float>(step) * static_cast<float>(boxRows);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) {
            float r = 0, g = 0, b = 0;
            for (unsigned sy = 0; sy < boxRows; ++sy) {
                const std::uint8_t* row = pixels + (static_cast<std::size_t>(y) * step + sy) * rowBytes;
                for (unsigned sx = 0; sx < step; ++sx) {
                    const std::uint8_t* p = row + (static_cast<std::size_t>(x) * step + sx) * 4;
                    b += decode[p[0]];
                    g += decode[p[1]];
                    r += decode[p[2]];
                }
            }
            float* o = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 3];
            o[0] = r / area;
            o[1] = g / area;
            o[2] = b / area;
        }
    }
    return out;
}

LookImage HalveImage(const LookImage& image) {
    LookImage out;
    if (image.width == 0 || image.height == 0) return out;
    out.width = std::max(1u, image.width / 2);
    out.height = std::max(1u, image.height / 2);
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0.0f);
    if (!image.IsValid()) return out;
    const float du = 0.5f / static_cast<float>(image.width);
    const float dv = 0.5f / static_cast<float>(image.height);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(out.height);
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(out.width);
            const LookColor a = Sample(image, u - du, v - dv);
            const LookColor b = Sample(image, u + du, v - dv);
            const LookColor c = Sample(image, u - du, v + dv);
            const LookColor d = Sample(image, u + du, v + dv);
            float* o = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 3];
            o[0] = (a.r + b.r + c.r + d.r) * 0.25f;
            o[1] = (a.g + b.g + c.g + d.g) * 0.25f;
            o[2] = (a.b + b.b + c.b + d.b) * 0.25f;
        }
    }
    return out;
}

LookColor Sample(const LookImage& image, float u, float v) {
    if (!image.IsValid()) return {};
    const float x = Sat(u) * static_cast<float>(image.width) - 0.5f;
    const float y = Sat(v) * static_cast<float>(image.height) - 0.5f;
    const std::int64_t x0 = Floor(x), y0 = Floor(y);
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const std::int64_t lastColumn = image.width - 1, lastRow = image.height - 1;
    const std::int64_t c0 = std::clamp<std::int64_t>(x0, 0, lastColumn);
    const std::int64_t c1 = std::clamp<std::int64_t>(x0 + 1, 0, lastColumn);
    const std::int64_t r0 = std::clamp<std::int64_t>(y0, 0, lastRow);
    const std::int64_t r1 = std::clamp<std::int64_t>(y0 + 1, 0, lastRow);
    return Lerp(Lerp(Pixel(image, c0, r0), Pixel(image, c1, r0), fx),
                Lerp(Pixel(image, c0, r1), Pixel(image, c1, r1), fx), fy);
}

}  // namespace vy::look
