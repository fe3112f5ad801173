#pragma once

#include <vector>

#include "editor/project/Effect.h"

namespace kvr::project {

// The parameter lists of the audio effects (Gain, High Pass, Low Pass, Compressor) and of the effects
// processed outside the compositor (Cutout, Denoise, Follow); empty for every other type.
std::vector<EffectParam> AudioAndRestorationEffectParams(EffectType type);

}  // namespace kvr::project
