#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/project/Effect.h"

namespace kvr::project {

// Where a type's parameter list comes from, in the order MakeEffect tries them: Captions, then Post FX,
// Analog Finish, the overlays, the backdrops, each remaining type's own list, and nothing past the table.
enum class EffectParamSource : std::uint32_t {
    Captions,
    PostFx,
    AnalogFinish,
    Overlay,
    Backdrop,
    OwnList,
    None
};

EffectParamSource EffectParamSourceOf(EffectType type);

// The only factory of effects: enabled, unmasked, every parameter present at its default. Never fails; a
// number past the table gives an effect without parameters.
Effect MakeEffect(EffectType type, std::uint64_t id);

// What every list entry starts from: a number at 0 with no flags, and a stopless, dithered Oklab gradient.
EffectParam DefaultEffectParam(std::wstring name);
// A gradient parameter: value 0, range 0 to 1, step 0.01.
EffectParam GradientOf(std::wstring name, Gradient gradient);

// Which parameters apply at the time, one entry per parameter: a parameter with a choice mask applies only
// while the gating choice (the flagged one, else the first) is at one of its options. "Mix" always applies
// and gates nothing.
std::vector<bool> EffectParamsApplyingAt(const Effect& effect, std::int64_t time);

}  // namespace kvr::project
