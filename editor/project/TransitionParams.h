#pragma once

#include <string_view>
#include <vector>

#include "editor/project/Effect.h"
#include "editor/project/TransitionType.h"

namespace kvr::project {

// A fresh list on every call: the parameters a new transition of the type gets, empty for types with none.
std::vector<EffectParam> TransitionParams(TransitionType type);
// As above, but a smart transition takes its package's list; other types ignore the package.
std::vector<EffectParam> TransitionParams(TransitionType type, std::string_view packageId);
// "Amount", "Direction", "Easing" and "Motion Blur" with the kinetic type's defaults; empty for other types.
std::vector<EffectParam> MakeKineticParams(TransitionType type);

}  // namespace kvr::project
