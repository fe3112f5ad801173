#pragma once

#include <string>

#include "editor/project/Gradient.h"
#include "framework/platform/Json.h"

namespace kvr::project {

// One gradient record, as the project document and the gradient preset store keep it.
vy::platform::Json GradientToJson(const Gradient& gradient);
// On failure *out is untouched and *error (when given) holds one sentence; success leaves *error alone.
bool GradientFromJson(const vy::platform::Json& value, Gradient* out, std::string* error);

}  // namespace kvr::project
