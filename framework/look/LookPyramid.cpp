#include "framework/look/LookPyramid.h"

#include <algorithm>
#include <cmath>

#include "framework/look/LookParams.h"

namespace vy::look {
namespace {

template <typename Weight>
LookColor Blend(const LookPyramid& pyramid, float u, float v, std::size_t levels, Weight weight) {
    LookColor sum;
    float total = 0.0f;
    for (std::size_t i = 0; i < levels; ++i) {
        const float w = weight(static_cast<float>(i));
        if (w <= 0.0f) continue;
        const LookColor c = Sample(pyramid.levels[i], u, v);
        sum.r += c.r * w;
        sum.g += c.g * w;
        sum.b += c.b * w;
        total += w;
    }
    const float divisor = std::max(0.0001f, total);
    return {sum.r / divisor, sum.g / divisor, sum.b / divisor};
}

}  // namespace

LookPyramid BuildLookPyramid(const LookImage& image) {
    LookPyramid pyramid;
    if (!image.IsValid()) return pyramid;
    pyramid.levels[0] = HalveImage(image);
    for (std::size_t k = 1; k < LookPyramid::kLevels; ++k)
        pyramid.levels[k] = HalveImage(pyramid.levels[k - 1]);
    return pyramid;
}

LookColor LookPyramidBlend(const LookPyramid& pyramid, float u, float v, float size) {
    const float s = Sat(size / 100.0f);
    const float weights[3] = {Sat(1.0f - 2.0f * s), Sat(1.0f - 2.0f * std::abs(s - 0.5f)),
                              Sat(2.0f * s - 1.0f)};
    return Blend(pyramid, u, v, 3, [&](float i) { return weights[static_cast<int>(i)]; });
}

LookColor LookPyramidBlendWide(const LookPyramid& pyramid, float u, float v, float size) {
    const float position = Sat(size / 100.0f) * 6.0f;
    return Blend(pyramid, u, v, LookPyramid::kLevels,
                 [&](float i) { return Sat(1.0f - std::abs(position - i)); });
}

LookColor LookPyramidBloom(const LookPyramid& pyramid, float u, float v, float size) {
    const float top = Sat(size / 100.0f) * 6.0f;
    return Blend(pyramid, u, v, LookPyramid::kLevels,
                 [&](float i) { return i <= top ? 1.0f : Sat(1.0f - (i - top) * 1.6f); });
}

bool LookNeedsPyramid(const LookPayload& p) {
    return LookNeedsPyramid(p[48], p[51], p[54], p[96], p[55], p[56], p[105], p[110], p[111], p[117], p[118]);
}

bool LookNeedsPyramid(float lens, float diffusion, float clarity, float soften, float halation,
                      float halationAmount, float bloom, float streaks, float streakAmount, float focus,
                      float focusAmount) {
    // Clarity counts whenever it is not zero: negative clarity softens through the pyramid too.
    return (lens > 0.5f && (soften > 0.0f || clarity != 0.0f || diffusion > 0.0f)) ||
           (halation > 0.5f && (halationAmount > 0.0f || bloom > 0.0f)) ||
           (streaks > 0.5f && streakAmount > 0.0f) || (focus > 0.5f && focusAmount > 0.0f);
}

}  // namespace vy::look
