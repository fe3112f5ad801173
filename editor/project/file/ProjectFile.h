#pragma once

#include <string>

#include "editor/project/Effect.h"
#include "editor/project/Gradient.h"
#include "editor/project/Mask.h"
#include "framework/platform/Json.h"

namespace kvr::project {

// One gradient record, as the project document and the gradient preset store keep it.
vy::platform::Json GradientToJson(const Gradient& gradient);
// On failure *out is untouched and *error (when given) holds one sentence; success leaves *error alone.
bool GradientFromJson(const vy::platform::Json& value, Gradient* out, std::string* error);

// A mask as the project document stores it, for the automation tools: the full form, and a summary that
// leaves out score images and tracked frames. Reading checks every limit of a mask and leaves *mask
// untouched on failure.
vy::platform::Json SerializeMask(const Mask& mask);
vy::platform::Json SerializeMaskSummary(const Mask& mask);
bool DeserializeMask(const vy::platform::Json& value, Mask* mask, std::string* error);

// A parameter's reference, text or title animation on its own, as an object; other kinds give an empty
// object. Reading refuses a null parameter or a value that is not an object without a message.
vy::platform::Json SerializeEffectDiscreteValue(const EffectParam& param);
bool DeserializeEffectDiscreteValue(const vy::platform::Json& value, EffectParam* param, std::string* error);

}  // namespace kvr::project
