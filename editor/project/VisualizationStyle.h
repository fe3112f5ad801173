#pragma once

#include <cstdint>

#include "editor/project/Effect.h"

namespace kvr::project {

// The looks of a music visualization; the value is what the effect's "Style" parameter holds.
enum class VisualizationStyle : std::int32_t {};

inline constexpr int kVisualizationStyleCount = 71;

// Display names in style order; they are the options of the "Style" parameter.
extern const wchar_t* const kStyleNames[kVisualizationStyleCount];

// Sets a music visualization's parameters to the style's tuned values; false, with the effect
// unchanged, when the effect is no music visualization or the style has no tuning.
bool ApplyVisualizationStyleTuning(Effect& effect, VisualizationStyle style);

}  // namespace kvr::project
