#include "editor/project/Effect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "editor/project/Saturating.h"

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

EffectParam* Effect::Find(std::wstring_view name) {
    return const_cast<EffectParam*>(std::as_const(*this).Find(name));
}

const EffectParam* Effect::Find(std::wstring_view name) const {
    const auto it =
        std::find_if(params.begin(), params.end(), [&](const EffectParam& p) { return p.name == name; });
    return it == params.end() ? nullptr : &*it;
}

double Effect::Evaluate(std::wstring_view name, std::int64_t time) const {
    const EffectParam* param = Find(name);
    return param ? param->value.Evaluate(time) : 0.0;
}

std::int64_t StepRateHoldFrames(double framesPerSecond, double rate) {
    // NaN fails both comparisons, so it counts as the floor as well.
    if (!(rate >= 1)) rate = 1;
    if (!(framesPerSecond >= 1)) framesPerSecond = 24;
    if (rate >= framesPerSecond) return 1;
    const double hold = std::round(framesPerSecond / rate);
    if (!(hold < 9.0e18)) return std::numeric_limits<std::int64_t>::max();
    return std::max<std::int64_t>(static_cast<std::int64_t>(hold), 1);
}

std::int64_t StepRateHeldTime(std::int64_t time, std::int64_t ticksPerFrame, std::int64_t holdFrames) {
    if (ticksPerFrame <= 0 || holdFrames < 2) return time;
    const std::int64_t runs = std::max<std::int64_t>(time, 0) / ticksPerFrame / holdFrames;
    return runs * holdFrames * ticksPerFrame;
}

std::int64_t FrameHoldHeldTime(std::int64_t time, std::int64_t clipDuration, bool toNext,
                               const vy::Curve& holds) {
    const std::int64_t last = std::max<std::int64_t>(detail::SaturatingSub(clipDuration, 1), 0);
    const std::int64_t t = std::max<std::int64_t>(time, 0);
    std::int64_t held = toNext ? last : 0;
    if (toNext) {
        const auto it = std::find_if(holds.keys.begin(), holds.keys.end(),
                                     [&](const vy::Keyframe& k) { return k.time >= t; });
        if (it != holds.keys.end()) held = it->time;
    } else {
        const auto it = std::find_if(holds.keys.rbegin(), holds.keys.rend(),
                                     [&](const vy::Keyframe& k) { return k.time <= t; });
        if (it != holds.keys.rend()) held = it->time;
    }
    return std::clamp<std::int64_t>(held, 0, last);
}

}  // namespace kvr::project
