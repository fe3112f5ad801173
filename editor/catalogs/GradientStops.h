#pragma once

#include <cstdint>
#include <vector>

#include "editor/project/Gradient.h"

namespace kvr::project {

// The colour stop ids in list order, then the opacity stop ids; the two lists share one id space.
std::vector<std::uint64_t> GradientStopIds(const Gradient& gradient);

}  // namespace kvr::project
