#pragma once

#include <cstdint>

#include "editor/project/Gradient.h"
#include "framework/color/GradientRamp.h"
#include "framework/core/Color.h"

namespace kvr::project {

// Every value of the gradient at the time, unsorted and unconverted: sampling orders and converts.
vy::color::GradientRamp EvaluateGradient(const Gradient& gradient, std::int64_t time);
// The colour and opacity at a ramp coordinate (no repeat or reverse), at the time.
vy::Color GradientColorAt(const Gradient& gradient, std::int64_t time, double coordinate);

}  // namespace kvr::project
