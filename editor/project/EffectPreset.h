#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/project/Effect.h"
#include "editor/project/Gradient.h"

namespace kvr::project {

// A ready-made effect: a type with tuned parameter values.
struct EffectPreset {
    std::wstring name;
    EffectType type = EffectType::Transform;
    std::vector<std::pair<std::wstring, double>> values;  // parameter name, tuned value
    std::function<Gradient()> gradient;                   // empty = the type's default gradient
};

// An effect of the preset's type under the id; each named value is clamped to its parameter's range
// (names the type lacks, and gradient parameters, are passed over), and the builder's gradient, when
// there is one, goes into the "Gradient" parameter.
Effect MakeEffectPresetEffect(const EffectPreset& preset, std::uint64_t id);

}  // namespace kvr::project
