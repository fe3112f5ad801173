#pragma once

#include <string>
#include <string_view>

#include "editor/project/Effect.h"
#include "editor/project/Gradient.h"

// How effect-parameter edits address one animatable value inside an effect: a parameter name, or a
// gradient parameter's name, "/" and a sub-path of that gradient.
namespace kvr::project::command_detail {

// The addressed curve and the bounds an edit of it keeps to; no curve and zeros when nothing matches.
struct ResolvedEffectPath {
    vy::Curve* curve = nullptr;
    double minimum = 0;
    double maximum = 0;
    double defaultValue = 0;
};

ResolvedEffectPath ResolveEffectPath(Effect& effect, std::wstring_view path);
// The gradient of the parameter with that plain name, when it is a gradient parameter.
Gradient* GradientForPath(Effect& effect, std::wstring_view name);
// "Set " and the path; for a sub-path, its first and last segments joined by a blank.
std::wstring ParameterEditLabel(const std::wstring& path);

}  // namespace kvr::project::command_detail
