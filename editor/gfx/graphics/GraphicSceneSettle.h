#pragma once

#include <cstdint>
#include <optional>

#include "editor/project/Clip.h"
#include "editor/project/GraphicDefinition.h"

namespace kvr::project {

// The scene time from which the clip's picture no longer changes, moved up to the next authored frame
// start when the scene is frame-quantized; none when a unit program with segments keeps it changing.
std::optional<std::int64_t> GraphicSceneSettleTime(const GraphicDefinition& definition,
                                                   const GraphicInstance& instance);
// False exactly when the scene settles at a time of 0 or less.
bool GraphicSceneChangesWithTime(const GraphicDefinition& definition, const GraphicInstance& instance);

}  // namespace kvr::project
