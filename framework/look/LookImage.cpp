#include "framework/look/LookImage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vy::look {
namespace {

const std::array<float, 256>& DecodeTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double e = std::min(i / 255.0, 1.0);
            t[static_cast<std::size_t>(i)] =
                static_cast<float>(e < 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table;
}

}  // namespace

LookImage LookImageFromBgra8(const std::uint8_t* pixels, int width, int height, std::uint32_t stride,
                             int maxWidth) {
    if (!pixels || width < 1 || height < 1) return {};
    const auto& decode = DecodeTable();
    const std::uint64_t rowBytes = stride ? stride : static_cast<std::uint64_t>(width) * 4;
    const std::uint32_t m = maxWidth >= 2 ? static_cast<std::uint32_t>(maxWidth) : 1;
    const std::uint32_t w = static_cast<std::uint32_t>(width);
    const std::uint32_t h = static_cast<std::uint32_t>(height);
    const std::uint32_t step = std::max<std::uint32_t>((w + m - 1) / m, 1);
    LookImage image;
    image.width = std::max<std::uint32_t>(1, w / step);
    image.height = std::max<std::uint32_t>(1, h / step);
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 3, 0.0f);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // A picture lower than one step has fewer rows than the box: only rows that exist are averaged.
        const std::uint32_t rows = std::min(step, h - y * step);
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint32_t columns = std::min(step, w - x * step);
            double sum[3] = {0, 0, 0};
            for (std::uint32_t r = 0; r < rows; ++r) {
                const std::uint8_t* p =
                    pixels + (y * step + r) * rowBytes + static_cast<std::uint64_t>(x) * step * 4;
                for (std::uint32_t c = 0; c < columns; ++c, p += 4) {
                    sum[0] += decode[p[2]];
                    sum[1] += decode[p[1]];
                    sum[2] += decode[p[0]];
                }
            }
            const double count = static_cast<double>(rows) * columns;
            float* out = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
            for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(sum[c] / count);
        }
    }
    return image;
}

}  // namespace vy::look
