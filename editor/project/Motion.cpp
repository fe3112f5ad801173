#include "editor/project/Motion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "editor/project/Clip.h"
#include "editor/project/TokenTable.h"
#include "framework/base/Text.h"

namespace kvr::project {

namespace {

bool IsConstantAt(const vy::Curve& curve, double value) {
    return curve.keys.empty() && curve.constant == value;
}

void SetStatic(vy::Curve& curve, double value) {
    curve.keys.clear();
    curve.constant = value;
}

constexpr std::array<const char*, 4> kUvWrapNames = {"Repeat", "Mirror", "Edge", "Transparent"};

}  // namespace

const char* UvWrapName(UvWrap wrap) {
    return detail::TokenAt(kUvWrapNames, wrap, kUvWrapNames[0]);
}

UvWrap UvWrapFromName(std::wstring_view name) {
    for (std::size_t i = 0; i < kUvWrapNames.size(); ++i) {
        if (name == vy::ToWide(kUvWrapNames[i])) return static_cast<UvWrap>(i);
    }
    return UvWrap::Repeat;
}

bool UvTransform::IsDefault() const {
    return !enabled && wrap == UvWrap::Repeat && IsConstantAt(offsetU, 0) && IsConstantAt(offsetV, 0) &&
           IsConstantAt(velocityU, 0) && IsConstantAt(velocityV, 0) && IsConstantAt(tileU, 1) &&
           IsConstantAt(tileV, 1) && IsConstantAt(rotation, 0);
}

ScaleMode EffectiveScaleMode(const Motion& motion) {
    return motion.uv.enabled ? ScaleMode::Stretch : motion.scaleMode;
}

std::pair<double, double> EvaluateScaleFit(ScaleMode mode, double frameWidth, double frameHeight,
                                           double sourceWidth, double sourceHeight) {
    if (mode == ScaleMode::None || frameWidth <= 0 || frameHeight <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0) {
        return {1, 1};
    }
    const double sx = frameWidth / sourceWidth;
    const double sy = frameHeight / sourceHeight;
    switch (mode) {
        case ScaleMode::Stretch:
            return {sx, sy};
        case ScaleMode::AspectFit:
            return {std::min(sx, sy), std::min(sx, sy)};
        case ScaleMode::AspectFill:
            return {std::max(sx, sy), std::max(sx, sy)};
        default:
            return {1, 1};
    }
}

ScaleMode ScaleModeForFit(vy::FramingFit fit) {
    switch (fit) {
        case vy::FramingFit::Fill:
            return ScaleMode::AspectFill;
        case vy::FramingFit::Stretch:
            return ScaleMode::Stretch;
        default:
            return ScaleMode::AspectFit;
    }
}

vy::FramingFit FramingFitForScaleMode(ScaleMode mode) {
    switch (mode) {
        case ScaleMode::AspectFill:
            return vy::FramingFit::Fill;
        case ScaleMode::Stretch:
            return vy::FramingFit::Stretch;
        default:
            return vy::FramingFit::Fit;
    }
}

std::pair<double, double> Motion::CenterIn(double width, double height) {
    const double cx = width / 2;
    const double cy = height / 2;
    SetStatic(positionX, cx);
    SetStatic(positionY, cy);
    positionSpatial.clear();
    positionSpatialAspect = 1.0;
    SetStatic(anchorX, cx);
    SetStatic(anchorY, cy);
    return {cx, cy};
}

MotionFit Motion::FitIn(double frameWidth, double frameHeight, double sourceWidth, double sourceHeight) {
    SetStatic(positionX, frameWidth / 2);
    SetStatic(positionY, frameHeight / 2);
    positionSpatial.clear();
    positionSpatialAspect = 1.0;
    if (frameWidth < 1 || frameHeight < 1 || sourceWidth < 1 || sourceHeight < 1) {
        SetStatic(anchorX, frameWidth / 2);
        SetStatic(anchorY, frameHeight / 2);
        return {frameWidth / 2, frameHeight / 2, 0};
    }
    const double percent = 100 * std::min(frameHeight / sourceHeight, frameWidth / sourceWidth);
    SetStatic(scale, percent);
    SetStatic(scaleWidth, percent);
    uniformScale = true;
    SetStatic(anchorX, sourceWidth / 2);
    SetStatic(anchorY, sourceHeight / 2);
    return {sourceWidth / 2, sourceHeight / 2, percent};
}

bool Motion::IsDefaultFor(double width, double height) const {
    return positionSpatial.empty() && IsConstantAt(positionX, width / 2) &&
           IsConstantAt(positionY, height / 2) && IsConstantAt(anchorX, width / 2) &&
           IsConstantAt(anchorY, height / 2) && IsConstantAt(scale, 100) && IsConstantAt(scaleWidth, 100) &&
           IsConstantAt(rotation, 0);
}

bool Motion::IsAnimated() const {
    if (!positionSpatial.empty()) return true;
    for (const vy::Curve* c : {&positionX, &positionY, &scale, &scaleWidth, &rotation, &anchorX, &anchorY}) {
        if (!c->keys.empty()) return true;
    }
    return false;
}

bool Crop::IsDefault() const {
    return IsConstantAt(left, 0) && IsConstantAt(top, 0) && IsConstantAt(right, 0) && IsConstantAt(bottom, 0);
}

double IntegrateCurve(const vy::Curve& curve, std::int64_t from, std::int64_t to) {
    if (from >= to) return 0;
    const double seconds = static_cast<double>(vy::kTicksPerSecond);
    if (curve.keys.empty())
        return (static_cast<double>(to) - static_cast<double>(from)) / seconds * curve.constant;
    std::vector<std::int64_t> breaks{from};
    for (const vy::Keyframe& key : curve.keys) {
        if (key.time > from && key.time < to) breaks.push_back(key.time);
    }
    breaks.push_back(to);
    const auto f = [&curve](double t) { return curve.Evaluate(static_cast<std::int64_t>(std::round(t))); };
    constexpr int kSteps = 32;
    double total = 0;
    for (std::size_t i = 1; i < breaks.size(); ++i) {
        const double t0 = static_cast<double>(breaks[i - 1]);
        const double t1 = static_cast<double>(breaks[i]);
        if (!(t1 > t0)) continue;
        const double h = (t1 - t0) / kSteps;
        double sum = f(t0) + f(t1);
        for (int j = 1; j < kSteps; ++j) sum += (j % 2 == 1 ? 4 : 2) * f(t0 + j * h);
        total += h * sum / 3 / seconds;
    }
    return total;
}

UvSample EvaluateUvTransform(const UvTransform& uv, std::int64_t time) {
    UvSample sample;
    sample.wrap = uv.wrap;
    if (!uv.enabled) return sample;
    const std::int64_t t = std::max<std::int64_t>(time, 0);
    sample.offsetU = (uv.offsetU.Evaluate(t) + IntegrateCurve(uv.velocityU, 0, t)) / 100;
    sample.offsetV = (uv.offsetV.Evaluate(t) + IntegrateCurve(uv.velocityV, 0, t)) / 100;
    sample.tileU = uv.tileU.Evaluate(t);
    sample.tileV = uv.tileV.Evaluate(t);
    sample.rotation = uv.rotation.Evaluate(t);
    return sample;
}

UvCoordinate ApplyUvTransform(const UvSample& sample, double aspect, double u, double v) {
    double du = u - 0.5 - sample.offsetU;
    double dv = v - 0.5 - sample.offsetV;
    if (sample.rotation != 0) {
        const double theta = sample.rotation * std::numbers::pi / 180;
        const double a = aspect > 0 && std::isfinite(aspect) ? aspect : 1;
        const double x = a * du;
        const double y = dv;
        du = (std::cos(theta) * x + std::sin(theta) * y) / a;
        dv = std::cos(theta) * y - std::sin(theta) * x;
    }
    double uu = du * sample.tileU + 0.5;
    double vv = dv * sample.tileV + 0.5;
    UvCoordinate out;
    switch (sample.wrap) {
        case UvWrap::Mirror: {
            const auto triangle = [](double w) { return 1 - std::abs(w - 2 * std::floor(w / 2) - 1); };
            uu = triangle(uu);
            vv = triangle(vv);
            break;
        }
        case UvWrap::Edge:
            uu = std::clamp(uu, 0.0, 1.0);
            vv = std::clamp(vv, 0.0, 1.0);
            break;
        case UvWrap::Transparent:
            out.outside = uu < 0 || uu > 1 || vv < 0 || vv > 1;
            break;
        default:
            uu -= std::floor(uu);
            vv -= std::floor(vv);
            break;
    }
    out.u = uu;
    out.v = vv;
    return out;
}

bool AudioLevels::SetChannelLevel(std::size_t index, double level) {
    if (index >= kMaxChannelLevels || !std::isfinite(level)) return false;
    level = std::clamp(level, 0.0, 1.0);
    if (index >= channelLevels.size()) {
        // Missing entries already play at 1.
        if (level == 1.0) return false;
        channelLevels.resize(index + 1, 1.0);
    } else if (channelLevels[index] == level) {
        return false;
    }
    channelLevels[index] = level;
    while (!channelLevels.empty() && channelLevels.back() == 1.0) channelLevels.pop_back();
    return true;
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
