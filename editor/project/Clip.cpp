#include "editor/project/Clip.h"

#include <algorithm>

#include "editor/project/TokenTable.h"
#include "framework/base/Text.h"

namespace kvr::project {

namespace {

constexpr std::array<const char*, 14> kBlendModeNames = {
    "Normal",     "Multiply",   "Screen",     "Overlay",    "Darken",    "Lighten", "Color Dodge",
    "Color Burn", "Hard Light", "Soft Light", "Difference", "Exclusion", "Add",     "Subtract",
};

void SetStatic(vy::Curve& curve, double value) {
    curve.keys.clear();
    curve.constant = value;
}

}  // namespace

const char* BlendModeName(BlendMode mode) {
    return detail::TokenAt(kBlendModeNames, mode, kBlendModeNames[0]);
}

BlendMode BlendModeFromName(std::wstring_view name) {
    for (std::size_t i = 0; i < kBlendModeNames.size(); ++i) {
        if (name == vy::ToWide(kBlendModeNames[i])) return static_cast<BlendMode>(i);
    }
    return BlendMode::Normal;
}

void ApplySourceFraming(Clip& clip, const vy::SourceFraming& framing, double frameWidth, double frameHeight,
                        double sourceWidth, double sourceHeight) {
    vy::SourceFraming f = framing;
    vy::NormalizeSourceFraming(f);
    SetStatic(clip.crop.left, f.cropLeft * 100.0);
    SetStatic(clip.crop.top, f.cropTop * 100.0);
    SetStatic(clip.crop.right, f.cropRight * 100.0);
    SetStatic(clip.crop.bottom, f.cropBottom * 100.0);

    Motion& m = clip.motion;
    const double w = frameWidth < 2 ? 1 : frameWidth;
    const double h = frameHeight < 2 ? 1 : frameHeight;
    const double boxW = std::max(w * f.width, 1.0);
    const double boxH = std::max(h * f.height, 1.0);
    SetStatic(m.positionX, w * f.x + boxW / 2);
    SetStatic(m.positionY, h * f.y + boxH / 2);
    m.positionSpatial.clear();

    const double s = sourceWidth < 2 ? 1 : sourceWidth;
    const double t = sourceHeight < 2 ? 1 : sourceHeight;
    const double keptU = 1.0 - f.cropLeft - f.cropRight;
    const double keptV = 1.0 - f.cropTop - f.cropBottom;
    SetStatic(m.anchorX, (f.cropLeft + keptU / 2) * s);
    SetStatic(m.anchorY, (f.cropTop + keptV / 2) * t);

    if (f.IsFullFrame()) {
        m.scaleMode = ScaleModeForFit(f.fit);
        m.CenterIn(w, h);
        m.uniformScale = true;
        SetStatic(m.scale, 100);
        SetStatic(m.scaleWidth, 100);
        return;
    }
    m.scaleMode = ScaleMode::None;
    const auto [sx, sy] =
        vy::EvaluateFramingScale(f.fit, boxW, boxH, std::max(keptU * s, 1.0), std::max(keptV * t, 1.0));
    m.uniformScale = f.fit != vy::FramingFit::Stretch;
    SetStatic(m.scaleWidth, sx * 100);
    SetStatic(m.scale, sy * 100);
}

}  // namespace kvr::project
