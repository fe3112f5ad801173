#include "framework/look/LookPyramid.h"

namespace vy::look {

bool LookNeedsPyramid(float lens, float diffusion, float clarity, float soften, float halation,
                      float halationAmount, float bloom, float streaks, float streakAmount, float focus,
                      float focusAmount) {
    // Clarity counts whenever it is not zero: negative clarity softens through the pyramid too.
    return (lens > 0.5f && (soften > 0.0f || clarity != 0.0f || diffusion > 0.0f)) ||
           (halation > 0.5f && (halationAmount > 0.0f || bloom > 0.0f)) ||
           (streaks > 0.5f && streakAmount > 0.0f) || (focus > 0.5f && focusAmount > 0.0f);
}

}  // namespace vy::look
