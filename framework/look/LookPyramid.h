#pragma once

#include <array>
#include <cstddef>

#include "framework/look/LookImage.h"

namespace vy::look {

struct LookPayload;

// Seven successive halvings of an image, about 1/2 down to 1/128 of its size; all empty when not built.
struct LookPyramid {
    static constexpr std::size_t kLevels = 7;
    std::array<LookImage, kLevels> levels;
};

// Level 0 is the input halved, each next level the previous one halved, with no early stop; an invalid input
// gives the empty pyramid.
LookPyramid BuildLookPyramid(const LookImage& image);

// How sections read the pyramid at a point, by size percent; each weighted sum is divided by the sum of its
// weights and levels of weight 0 are not sampled.
// Levels 0 to 2 with triangle weights (soften, diffusion, halation).
LookColor LookPyramidBlend(const LookPyramid& pyramid, float u, float v, float size);
// All seven levels with triangle weights (focus).
LookColor LookPyramidBlendWide(const LookPyramid& pyramid, float u, float v, float size);
// Every level up to the size in full and the deeper ones falling away (bloom).
LookColor LookPyramidBloom(const LookPyramid& pyramid, float u, float v, float size);

// Whether a look reads the blurred image pyramid: the lens section with soften, clarity or diffusion,
// halation with an amount or bloom, streaks with an amount, or focus with an amount. Sections are on above
// 0.5.
bool LookNeedsPyramid(const LookPayload& payload);
bool LookNeedsPyramid(float lens, float diffusion, float clarity, float soften, float halation,
                      float halationAmount, float bloom, float streaks, float streakAmount, float focus,
                      float focusAmount);

}  // namespace vy::look
