#include "editor/project/Effect.h"

namespace kvr::project {

bool EffectAnimationValue::operator==(const EffectAnimationValue& other) const {
    if (animation_ == other.animation_) return true;
    if (!animation_ || !other.animation_) return false;
    return *animation_ == *other.animation_;
}

EffectDomain DomainOf(EffectType type) {
    const auto value = static_cast<std::uint32_t>(type);
    return (value >= 42 && value <= 45) || value == 71 ? EffectDomain::Sound : EffectDomain::Picture;
}

}  // namespace kvr::project
