#include "editor/project/Effect.h"

namespace kvr::project {

bool EffectAnimationValue::operator==(const EffectAnimationValue& other) const {
    if (animation_ == other.animation_) return true;
    if (!animation_ || !other.animation_) return false;
    return *animation_ == *other.animation_;
}

}  // namespace kvr::project
