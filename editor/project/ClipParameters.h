#pragma once

#include <cstdint>
#include <string_view>

#include "editor/project/Clip.h"
#include "framework/core/Curve.h"

namespace kvr::project {

// The built-in keyframable parameters of a clip; each names one curve.
enum class ParamId : std::int32_t {
    PositionX = 0,
    PositionY = 1,
    Scale = 2,
    ScaleX = 3,
    Rotation = 4,
    PivotX = 5,
    PivotY = 6,
    OffsetU = 7,
    OffsetV = 8,
    VelocityU = 9,
    VelocityV = 10,
    TileU = 11,
    TileV = 12,
    UvRotation = 13,
    Opacity = 14,
    CropLeft = 15,
    CropTop = 16,
    CropRight = 17,
    CropBottom = 18,
    Volume = 19,
    Pan = 20,
};

// Volume and pan belong to audio clips only; every other parameter to every other kind.
bool ParameterAppliesToClip(const Clip& clip, ParamId id);
// Null when the parameter does not apply to the clip or the id is unknown.
vy::Curve* CurveFor(Clip& clip, ParamId id);
const vy::Curve* CurveFor(const Clip& clip, ParamId id);
// "Parameter" for an unknown id.
std::wstring_view ParameterName(ParamId id);

}  // namespace kvr::project
