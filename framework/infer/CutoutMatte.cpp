#include "framework/infer/CutoutMatte.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <deque>
#include <vector>

namespace vy::infer {
namespace {

float MedianBySelection(std::vector<float>& values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

std::array<float, 3> BackgroundColor(std::span<const std::uint8_t> rgba, std::int32_t width,
                                     std::int32_t height) {
    const std::int32_t b = CutoutBorderBand(width, height);
    std::array<std::vector<float>, 3> lists;
    const auto add = [&](std::int32_t x, std::int32_t y) {
        const std::size_t at =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        for (int c = 0; c < 3; ++c)
            lists[static_cast<std::size_t>(c)].push_back(rgba[at + static_cast<std::size_t>(c)] / 255.0f);
    };
    for (std::int32_t x = 0; x < width; ++x) {
        for (std::int32_t y = 0; y < b; ++y) add(x, y);
        for (std::int32_t y = height - b; y < height; ++y) add(x, y);
    }
    for (std::int32_t y = b; y < height - b; ++y) {
        for (std::int32_t x = 0; x < b; ++x) add(x, y);
        for (std::int32_t x = width - b; x < width; ++x) add(x, y);
    }
    return {MedianBySelection(lists[0]), MedianBySelection(lists[1]), MedianBySelection(lists[2])};
}

// Sliding window extreme of radius k along one line, cut at the ends; a monotonic queue of positions
// keeps each output amortised constant.
template <typename Better>
void FilterLine(const float* in, float* out, std::size_t count, std::size_t step, std::size_t k,
                std::deque<std::size_t>& window, Better better) {
    window.clear();
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t last = std::min(count - 1, i + k);
        for (; next <= last; ++next) {
            while (!window.empty() && !better(in[window.back() * step], in[next * step])) window.pop_back();
            window.push_back(next);
        }
        while (window.front() + k < i) window.pop_front();
        out[i * step] = in[window.front() * step];
    }
}

template <typename Better>
void Choke(std::vector<float>& scores, std::int32_t width, std::int32_t height, std::size_t k,
           Better better) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    std::vector<float> rows(scores.size());
    std::deque<std::size_t> window;
    for (std::size_t y = 0; y < h; ++y) FilterLine(&scores[y * w], &rows[y * w], w, 1, k, window, better);
    for (std::size_t x = 0; x < w; ++x) FilterLine(&rows[x], &scores[x], h, w, k, window, better);
}

}  // namespace

std::int32_t CutoutBorderBand(std::int32_t width, std::int32_t height) {
    const std::int32_t m = std::min(width, height);
    return std::min(m < 96 ? 2 : m / 32, m);
}

void ComputeCutoutScores(std::span<const std::uint8_t> rgba, std::int32_t width, std::int32_t height,
                         std::span<float> scores) {
    if (width <= 0 || height <= 0) return;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (rgba.size() / 4 < count || scores.size() < count) return;
    const std::array<float, 3> background = BackgroundColor(rgba, width, height);
    const float cx = (static_cast<float>(width) - 1) / 2;
    const float cy = (static_cast<float>(height) - 1) / 2;
    const float radius = std::sqrt(cx * cx + cy * cy) + 1;
    std::vector<float> dx2(static_cast<std::size_t>(width));
    for (std::int32_t x = 0; x < width; ++x)
        dx2[static_cast<std::size_t>(x)] = (static_cast<float>(x) - cx) * (static_cast<float>(x) - cx);
    constexpr float kInv255 = 1.0f / 255.0f;
    for (std::int32_t y = 0; y < height; ++y) {
        const float dy2 = (static_cast<float>(y) - cy) * (static_cast<float>(y) - cy);
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        const std::uint8_t* in = rgba.data() + row * 4;
        float* out = scores.data() + row;
        // Straight-line float arithmetic the compiler vectorises.
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const float r = in[x * 4] * kInv255 - background[0];
            const float g = in[x * 4 + 1] * kInv255 - background[1];
            const float b = in[x * 4 + 2] * kInv255 - background[2];
            const float d = std::sqrt(r * r + g * g + b * b);
            const float rho = std::sqrt(dx2[x] + dy2);
            const float score = 1.15f * d + 0.18f * (1.0f - rho / radius);
            out[x] = std::min(std::max(score, 0.0f), 1.0f);
        }
    }
}

void ComputeCutoutMatte(std::span<const std::uint8_t> rgba, std::int32_t width, std::int32_t height,
                        std::span<std::uint8_t> matte, const CutoutRefine& refine) {
    if (width <= 0 || height <= 0) return;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (rgba.size() / 4 < count || matte.size() < count) return;
    std::vector<float> scores(count);
    ComputeCutoutScores(rgba, width, height, scores);

    const double chokeRadius = std::round(std::fabs(static_cast<double>(refine.choke)) * 24.0);
    if (chokeRadius >= 1) {
        const auto k = static_cast<std::size_t>(chokeRadius);
        if (refine.choke > 0) {
            Choke(scores, width, height, k, [](float kept, float incoming) { return kept > incoming; });
        } else {
            Choke(scores, width, height, k, [](float kept, float incoming) { return kept < incoming; });
        }
    }

    const float t = std::clamp(refine.threshold, 0.02f, 0.98f);
    const float f = std::clamp(refine.feather, 0.0f, 0.5f);
    const float lo = t - f / 2;
    const float hi = t + f / 2;
    const float scale = 255.0f / (hi - lo + 0.000001f);
    for (std::size_t i = 0; i < count; ++i) {
        const float s = refine.invert ? 1.0f - scores[i] : scores[i];
        if (s <= lo) {
            matte[i] = 0;
        } else if (s >= hi) {
            matte[i] = 255;
        } else {
            matte[i] = static_cast<std::uint8_t>(std::min(std::round((s - lo) * scale), 255.0f));
        }
    }
}

}  // namespace vy::infer
