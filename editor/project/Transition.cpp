#include "editor/project/Clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "editor/project/TokenTable.h"

namespace kvr::project {
namespace {

using Int128 = __int128;

// Project files may carry any 64-bit cut point and duration; the span's start is exact in 128 bits.
Int128 SpanStart(const Transition& transition) {
    const Int128 cut = transition.cutPoint;
    const Int128 duration = transition.duration;
    switch (transition.alignment) {
        case TransitionAlignment::StartAtCut:
            return cut;
        case TransitionAlignment::EndAtCut:
            return cut - duration;
        default:
            return cut - duration / 2;  // truncated toward zero
    }
}

std::int64_t Saturate(Int128 value) {
    constexpr Int128 kLow = std::numeric_limits<std::int64_t>::min();
    constexpr Int128 kHigh = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::clamp(value, kLow, kHigh));
}

const EffectParam* FindIn(const std::vector<EffectParam>& params, std::wstring_view name) {
    for (const EffectParam& param : params) {
        if (param.name == name) return &param;
    }
    return nullptr;
}

}  // namespace

const char* TransitionAlignmentToken(TransitionAlignment alignment) {
    static constexpr std::array<const char*, 3> kTokens = {"centered", "startAtCut", "endAtCut"};
    return detail::TokenAt(kTokens, alignment, kTokens[0]);
}

Transition::Transition(Transition&& other) noexcept {
    *this = std::move(other);
}

Transition& Transition::operator=(Transition&& other) noexcept {
    if (&other == this) return *this;
    id = other.id;
    type = other.type;
    cutPoint = other.cutPoint;
    duration = other.duration;
    alignment = other.alignment;
    outgoingClipId = other.outgoingClipId;
    incomingClipId = other.incomingClipId;
    params = std::move(other.params);
    package = std::move(other.package);
    packageVersion = other.packageVersion;
    packageSeed = other.packageSeed;
    soundId = std::move(other.soundId);
    soundMediaId = other.soundMediaId;
    freeze = other.freeze;
    freezePhase = other.freezePhase;
    other.params.clear();
    other.package.clear();
    other.soundId.clear();
    return *this;
}

std::int64_t Transition::Start() const {
    return Saturate(SpanStart(*this));
}

double Transition::Progress(std::int64_t time) const {
    if (duration < 1) return 1;
    const double elapsed = static_cast<double>(static_cast<Int128>(time) - SpanStart(*this));
    return std::clamp(elapsed / static_cast<double>(duration), 0.0, 1.0);
}

double Transition::VisualProgress(std::int64_t time) const {
    if (!freeze || IsAudioCrossfade(type)) return Progress(time);
    if (!std::isfinite(freezePhase)) return 0.5;
    return std::clamp(freezePhase, 0.0, 1.0);
}

EffectParam* Transition::Find(std::wstring_view name) {
    return const_cast<EffectParam*>(std::as_const(*this).Find(name));
}

const EffectParam* Transition::Find(std::wstring_view name) const {
    return FindIn(params, name);
}

double Transition::Evaluate(std::wstring_view name, std::int64_t time) const {
    if (const EffectParam* param = Find(name)) return param->value.Evaluate(time);
    if (type == TransitionType::SmartTransition) {
        // Read the package's definition in place: this runs for every parameter of every frame.
        const TransitionPackage* definition = FindSmartTransition(package);
        const EffectParam* param = definition ? FindIn(definition->params, name) : nullptr;
        return param ? param->defaultValue : 0;
    }
    const std::vector<EffectParam> definition = TransitionParams(type);
    const EffectParam* param = FindIn(definition, name);
    return param ? param->defaultValue : 0;
}

void Transition::CopyAuthoredLookFrom(const Transition& other) {
    if (&other == this) return;
    params = other.params;
    package = other.package;
    packageVersion = other.packageVersion;
    packageSeed = other.packageSeed;
    soundId = other.soundId;
    soundMediaId = other.soundMediaId;
    freeze = other.freeze;
    freezePhase = other.freezePhase;
}

Transition MakeTransition(TransitionType type, std::uint64_t id) {
    Transition transition;
    transition.id = id;
    transition.type = type;
    transition.freezePhase = 0.5;
    transition.params = TransitionParams(type);
    return transition;
}

Transition MakeSmartTransition(std::string_view packageId, std::uint64_t id, std::int64_t cutPoint) {
    Transition transition;
    transition.id = id;
    transition.freezePhase = 0.5;
    const TransitionPackage* package = FindSmartTransition(packageId);
    if (!package) return transition;
    transition.type = TransitionType::SmartTransition;
    transition.cutPoint = cutPoint;
    transition.package = package->id;
    transition.packageVersion = package->version;
    transition.packageSeed = MakeSmartTransitionSeed(package->id, id, cutPoint);
    transition.params = package->params;
    transition.duration = package->preferredDuration >= 1 ? package->preferredDuration : 0;
    return transition;
}

std::wstring TransitionDisplayName(const Transition& transition) {
    return PlacedTransitionName(transition.type, transition.package);
}

std::wstring TransitionDisplayCategory(const Transition& transition) {
    if (transition.type == TransitionType::SmartTransition) {
        if (const TransitionPackage* package = FindSmartTransition(transition.package))
            return package->category;
    }
    return TransitionCategory(transition.type);
}

bool ConformTransitionParams(Transition* transition) {
    if (!transition) return false;
    std::vector<EffectParam> definition;
    if (transition->type == TransitionType::SmartTransition) {
        const TransitionPackage* package = FindSmartTransition(transition->package);
        if (!package) return false;
        definition = package->params;
    } else {
        definition = TransitionParams(transition->type);
    }
    bool changed = definition.size() != transition->params.size();
    for (EffectParam& param : definition) {
        const EffectParam* stored = transition->Find(param.name);
        if (!stored || stored->kind != param.kind) {
            changed = true;
            continue;
        }
        // Values and keys carry over even outside the current range: the user authored them.
        param.value = stored->value;
        if (param.kind == EffectParamKind::Gradient) param.gradient = stored->gradient;
        if (!changed && !(*stored == param)) changed = true;
    }
    if (!changed) return false;
    transition->params = std::move(definition);
    return true;
}

}  // namespace kvr::project
