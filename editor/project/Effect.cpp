#include "editor/project/Effect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "editor/project/Saturating.h"

namespace kvr::project {
namespace {

constexpr std::array<std::pair<std::wstring_view, std::wstring_view>, 4> kFormerParamNames{{
    {L"Blurriness", L"Radius"},
    {L"Edge Feather", L"Softness"},
    {L"Spill Suppression", L"Despill"},
    {L"Repeat Edge Pixels", L"Extend Edges"},
}};

template <typename E>
auto FindIn(E& effect, std::wstring_view name) -> decltype(effect.params.data()) {
    const std::wstring_view current = CanonicalEffectParamName(name);
    for (auto& param : effect.params) {
        if (param.name == name || param.name == current) return &param;
    }
    return nullptr;
}

template <typename E>
auto ResolveIn(E& effect, std::wstring_view path) -> decltype(&effect.params.data()->value) {
    const std::size_t slash = path.find(L'/');
    decltype(effect.params.data()) named = nullptr;
    if (slash == std::wstring_view::npos) {
        named = FindIn(effect, path);
    } else {
        const auto exact = std::find_if(effect.params.begin(), effect.params.end(),
                                        [path](const EffectParam& p) { return p.name == path; });
        if (exact != effect.params.end()) named = &*exact;
    }
    if (named || slash == std::wstring_view::npos) {
        const bool curve =
            named && (named->kind == EffectParamKind::Number || named->kind == EffectParamKind::Choice);
        return curve ? &named->value : nullptr;
    }
    auto* head = FindIn(effect, path.substr(0, slash));
    if (!head || head->kind != EffectParamKind::Gradient) return nullptr;
    return ResolveGradientCurve(head->gradient, path.substr(slash + 1));
}

}  // namespace

bool EffectAnimationValue::operator==(const EffectAnimationValue& other) const {
    if (animation_ == other.animation_) return true;
    if (!animation_ || !other.animation_) return false;
    return *animation_ == *other.animation_;
}

bool Effect::operator==(const Effect& other) const {
    const bool sameProfile =
        denoiseProfile == other.denoiseProfile ||
        (denoiseProfile && other.denoiseProfile && *denoiseProfile == *other.denoiseProfile);
    return id == other.id && type == other.type && enabled == other.enabled && params == other.params &&
           sameProfile && maskId == other.maskId && maskInverted == other.maskInverted;
}

EffectParam* Effect::Find(std::wstring_view name) {
    return FindIn(*this, name);
}

const EffectParam* Effect::Find(std::wstring_view name) const {
    return FindIn(*this, name);
}

double Effect::Evaluate(std::wstring_view name, std::int64_t time) const {
    const EffectParam* param = Find(name);
    return param ? param->value.Evaluate(time) : 0.0;
}

std::wstring_view CanonicalEffectParamName(std::wstring_view name) {
    for (const auto& [former, current] : kFormerParamNames) {
        if (name == former) return current;
    }
    return name;
}

vy::Curve* ResolveEffectCurve(Effect& effect, std::wstring_view path) {
    return ResolveIn(effect, path);
}

const vy::Curve* ResolveEffectCurve(const Effect& effect, std::wstring_view path) {
    return ResolveIn(effect, path);
}

double EvaluateEffectPath(const Effect& effect, std::wstring_view path, std::int64_t time) {
    const vy::Curve* curve = ResolveEffectCurve(effect, path);
    return curve ? curve->Evaluate(time) : 0.0;
}

std::size_t InsertEffectAtProgramUnitEnd(std::vector<Effect>& effects, Effect effect) {
    const auto unit = ProgramUnitOf(effect.type);
    const auto at = std::find_if(effects.begin(), effects.end(), [unit](const Effect& e) {
        return static_cast<std::uint32_t>(ProgramUnitOf(e.type)) > static_cast<std::uint32_t>(unit);
    });
    const auto inserted = effects.insert(at, std::move(effect));
    return static_cast<std::size_t>(inserted - effects.begin());
}

std::uint64_t CaptionEffectSourceTrack(const Effect& effect) {
    if (effect.type != EffectType::Captions) return 0;
    const EffectParam* track = effect.Find(L"Source Track");
    return track ? track->reference : 0;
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
