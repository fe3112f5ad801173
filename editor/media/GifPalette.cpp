#include "editor/media/GifPalette.h"

#include <algorithm>
#include <array>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace kvr::media {

namespace {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

constexpr std::array<std::array<int, 4>, 4> kBayer = {
    {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
constexpr std::uint16_t kNotComputed = 0xFFFF;

int Red5(std::int32_t cell) {
    return cell / 1024;
}
int Green5(std::int32_t cell) {
    return (cell / 32) % 32;
}
int Blue5(std::int32_t cell) {
    return cell % 32;
}

enum class Axis { Red, Green, Blue };

Axis LongestAxis(const GifPaletteBox& box) {
    const int red = box.redMax - box.redMin;
    const int green = box.greenMax - box.greenMin;
    const int blue = box.blueMax - box.blueMin;
    if (red >= green && red >= blue) return Axis::Red;
    return green >= blue ? Axis::Green : Axis::Blue;
}

std::uint64_t Score(const GifPaletteBox& box) {
    const int range =
        std::max({box.redMax - box.redMin, box.greenMax - box.greenMin, box.blueMax - box.blueMin});
    return box.count * static_cast<std::uint64_t>(range + 1);
}

std::vector<GifPaletteBox> MedianCut(std::vector<std::int32_t>& occupied,
                                     std::span<const GifHistogramBin> histogram, int colors) {
    std::vector<GifPaletteBox> boxes;
    boxes.reserve(static_cast<std::size_t>(colors));
    boxes.push_back(MeasureGifPaletteBox(occupied, 0, static_cast<std::int32_t>(occupied.size()), histogram));
    while (static_cast<int>(boxes.size()) < colors) {
        std::size_t chosen = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2) continue;
            if (chosen == boxes.size() || Score(boxes[i]) > Score(boxes[chosen])) chosen = i;
        }
        if (chosen == boxes.size()) break;
        const GifPaletteBox box = boxes[chosen];
        const Axis axis = LongestAxis(box);
        const auto value = [axis](std::int32_t cell) {
            return axis == Axis::Red ? Red5(cell) : axis == Axis::Green ? Green5(cell) : Blue5(cell);
        };
        std::stable_sort(occupied.begin() + box.begin, occupied.begin() + box.end,
                         [&value](std::int32_t a, std::int32_t b) { return value(a) < value(b); });
        const std::uint64_t half = (box.count + 1) / 2;
        std::uint64_t sum = 0;
        std::int32_t split = box.begin;
        while (split < box.end - 1) {
            sum += histogram[static_cast<std::size_t>(occupied[static_cast<std::size_t>(split)])].count;
            ++split;
            if (sum >= half) break;
        }
        boxes[chosen] = MeasureGifPaletteBox(occupied, box.begin, split, histogram);
        boxes.push_back(MeasureGifPaletteBox(occupied, split, box.end, histogram));
    }
    return boxes;
}

}  // namespace

int GifHistogramIndex(int red, int green, int blue) {
    return (red >> 3) * 1024 + (green >> 3) * 32 + (blue >> 3);
}

GifPaletteBox MeasureGifPaletteBox(std::span<const std::int32_t> occupied, std::int32_t begin,
                                   std::int32_t end, std::span<const GifHistogramBin> histogram) {
    GifPaletteBox box;
    box.begin = begin;
    box.end = end;
    for (std::int32_t i = begin; i < end; ++i) {
        const std::int32_t cell = occupied[static_cast<std::size_t>(i)];
        box.count += histogram[static_cast<std::size_t>(cell)].count;
        box.redMin = std::min(box.redMin, Red5(cell));
        box.redMax = std::max(box.redMax, Red5(cell));
        box.greenMin = std::min(box.greenMin, Green5(cell));
        box.greenMax = std::max(box.greenMax, Green5(cell));
        box.blueMin = std::min(box.blueMin, Blue5(cell));
        box.blueMax = std::max(box.blueMax, Blue5(cell));
    }
    return box;
}

bool ConvertBgraToPal8(const std::uint8_t* pixels, std::ptrdiff_t rowBytes, AVFrame* frame, int colors,
                       GifDither dither) {
    if (pixels == nullptr || rowBytes < 1 || frame == nullptr || frame->data[0] == nullptr ||
        frame->data[1] == nullptr || frame->width < 1 || frame->height < 1) {
        return false;
    }
    colors = std::clamp(colors, 2, 256);
    const int width = frame->width;
    const int height = frame->height;
    const auto pixelAt = [&](int x, int y) {
        return pixels + y * rowBytes + static_cast<std::ptrdiff_t>(x) * 4;
    };

    std::vector<GifHistogramBin> histogram(kGifHistogramCells);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = pixelAt(x, y);
            GifHistogramBin& bin = histogram[static_cast<std::size_t>(GifHistogramIndex(p[2], p[1], p[0]))];
            ++bin.count;
            bin.red += p[2];
            bin.green += p[1];
            bin.blue += p[0];
        }
    }
    std::vector<std::int32_t> occupied;
    for (std::int32_t cell = 0; cell < kGifHistogramCells; ++cell) {
        if (histogram[static_cast<std::size_t>(cell)].count != 0) occupied.push_back(cell);
    }
    const std::vector<GifPaletteBox> boxes = MedianCut(occupied, histogram, colors);

    std::vector<Rgb> palette;
    palette.reserve(boxes.size());
    for (const GifPaletteBox& box : boxes) {
        std::uint64_t red = 0, green = 0, blue = 0;
        for (std::int32_t i = box.begin; i < box.end; ++i) {
            const GifHistogramBin& bin =
                histogram[static_cast<std::size_t>(occupied[static_cast<std::size_t>(i)])];
            red += bin.red;
            green += bin.green;
            blue += bin.blue;
        }
        palette.push_back({static_cast<int>(red / box.count), static_cast<int>(green / box.count),
                           static_cast<int>(blue / box.count)});
    }
    auto* words = reinterpret_cast<std::uint32_t*>(frame->data[1]);
    for (std::size_t i = 0; i < 256; ++i) {
        const Rgb& c = palette[i < palette.size() ? i : 0];
        words[i] = 255u << 24 | static_cast<std::uint32_t>(c.red) << 16 |
                   static_cast<std::uint32_t>(c.green) << 8 | static_cast<std::uint32_t>(c.blue);
    }

    std::vector<std::uint16_t> cache(kGifHistogramCells, kNotComputed);
    const auto nearest = [&](int red, int green, int blue) {
        const int cell = GifHistogramIndex(red, green, blue);
        std::uint16_t& cached = cache[static_cast<std::size_t>(cell)];
        if (cached != kNotComputed) return cached;
        const int qr = (red & 0xF8) + 4, qg = (green & 0xF8) + 4, qb = (blue & 0xF8) + 4;
        std::int64_t best = -1;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const std::int64_t dr = qr - palette[i].red, dg = qg - palette[i].green,
                               db = qb - palette[i].blue;
            const std::int64_t distance = 2 * dr * dr + 4 * dg * dg + db * db;
            if (best < 0 || distance < best) {
                best = distance;
                cached = static_cast<std::uint16_t>(i);
            }
        }
        return cached;
    };

    const bool diffuse = dither == GifDither::FloydSteinberg;
    const std::size_t rowLength = diffuse ? static_cast<std::size_t>(width) + 2 : 0;
    std::vector<std::array<std::int32_t, 3>> current(rowLength), next(rowLength);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = pixelAt(x, y);
            std::array<int, 3> c = {p[2], p[1], p[0]};
            if (dither == GifDither::Bayer) {
                for (int& v : c)
                    v = std::clamp(
                        v + kBayer[static_cast<std::size_t>(y % 4)][static_cast<std::size_t>(x % 4)] - 8, 0,
                        255);
            } else if (diffuse) {
                const auto& error = current[static_cast<std::size_t>(x) + 1];
                for (std::size_t k = 0; k < 3; ++k) c[k] = std::clamp(c[k] + error[k] / 16, 0, 255);
            }
            const std::uint16_t index = nearest(c[0], c[1], c[2]);
            out[x] = static_cast<std::uint8_t>(index);
            if (!diffuse) continue;
            const Rgb& chosen = palette[index];
            const std::array<int, 3> error = {c[0] - chosen.red, c[1] - chosen.green, c[2] - chosen.blue};
            const std::size_t at = static_cast<std::size_t>(x) + 1;
            for (std::size_t k = 0; k < 3; ++k) {
                current[at + 1][k] += 7 * error[k];
                next[at - 1][k] += 3 * error[k];
                next[at][k] += 5 * error[k];
                next[at + 1][k] += error[k];
            }
        }
        if (diffuse) {
            std::swap(current, next);
            std::fill(next.begin(), next.end(), std::array<std::int32_t, 3>{});
        }
    }
    return true;
}

}  // namespace kvr::media
