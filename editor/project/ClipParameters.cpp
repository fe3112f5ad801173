#include "editor/project/ClipParameters.h"

#include <array>

namespace kvr::project {

namespace {

constexpr std::int32_t kParameterCount = 21;

bool Known(ParamId id) {
    const auto value = static_cast<std::int32_t>(id);
    return value >= 0 && value < kParameterCount;
}

}  // namespace

bool ParameterAppliesToClip(const Clip& clip, ParamId id) {
    if (!Known(id)) return false;
    const bool sound = id == ParamId::Volume || id == ParamId::Pan;
    return sound == (clip.kind == ClipKind::Audio);
}

const vy::Curve* CurveFor(const Clip& clip, ParamId id) {
    if (!ParameterAppliesToClip(clip, id)) return nullptr;
    switch (id) {
        case ParamId::PositionX:
            return &clip.motion.positionX;
        case ParamId::PositionY:
            return &clip.motion.positionY;
        case ParamId::Scale:
            return &clip.motion.scale;
        case ParamId::ScaleX:
            return &clip.motion.scaleWidth;
        case ParamId::Rotation:
            return &clip.motion.rotation;
        case ParamId::PivotX:
            return &clip.motion.anchorX;
        case ParamId::PivotY:
            return &clip.motion.anchorY;
        case ParamId::OffsetU:
            return &clip.motion.uv.offsetU;
        case ParamId::OffsetV:
            return &clip.motion.uv.offsetV;
        case ParamId::VelocityU:
            return &clip.motion.uv.velocityU;
        case ParamId::VelocityV:
            return &clip.motion.uv.velocityV;
        case ParamId::TileU:
            return &clip.motion.uv.tileU;
        case ParamId::TileV:
            return &clip.motion.uv.tileV;
        case ParamId::UvRotation:
            return &clip.motion.uv.rotation;
        case ParamId::Opacity:
            return &clip.opacity;
        case ParamId::CropLeft:
            return &clip.crop.left;
        case ParamId::CropTop:
            return &clip.crop.top;
        case ParamId::CropRight:
            return &clip.crop.right;
        case ParamId::CropBottom:
            return &clip.crop.bottom;
        case ParamId::Volume:
            return &clip.audio.gainDb;
        case ParamId::Pan:
            return &clip.audio.pan;
    }
    return nullptr;
}

vy::Curve* CurveFor(Clip& clip, ParamId id) {
    return const_cast<vy::Curve*>(CurveFor(static_cast<const Clip&>(clip), id));
}

std::wstring_view ParameterName(ParamId id) {
    static constexpr std::array<std::wstring_view, kParameterCount> kNames = {
        L"Position X",  L"Position Y",  L"Scale",    L"Scale X",    L"Rotation",   L"Pivot X",
        L"Pivot Y",     L"Offset U",    L"Offset V", L"Velocity U", L"Velocity V", L"Tile U",
        L"Tile V",      L"UV Rotation", L"Opacity",  L"Crop Left",  L"Crop Top",   L"Crop Right",
        L"Crop Bottom", L"Volume",      L"Pan",
    };
    return Known(id) ? kNames[static_cast<std::size_t>(id)] : L"Parameter";
}

}  // namespace kvr::project
