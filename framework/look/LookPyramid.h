#pragma once

namespace vy::look {

// Whether a look reads the blurred image pyramid: the lens section with soften, clarity or diffusion,
// halation with an amount or bloom, streaks with an amount, or focus with an amount. Sections are on above
// 0.5.
bool LookNeedsPyramid(float lens, float diffusion, float clarity, float soften, float halation,
                      float halationAmount, float bloom, float streaks, float streakAmount, float focus,
                      float focusAmount);

}  // namespace vy::look
