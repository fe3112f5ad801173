#include "editor/catalogs/ParticleSettings.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kvr::project {
namespace {

// First parameter of exactly that name, evaluated at the time; nothing when missing or not a number.
class Reader {
public:
    Reader(const std::vector<EffectParam>& params, std::int64_t time) : params_(params), time_(time) {}

    const EffectParam* Find(std::wstring_view name) const {
        for (const EffectParam& p : params_) {
            if (p.name == name) return &p;
        }
        return nullptr;
    }

    std::optional<double> Value(std::wstring_view name) const {
        const EffectParam* p = Find(name);
        if (!p) return std::nullopt;
        const double v = p->value.Evaluate(time_);
        if (std::isnan(v)) return std::nullopt;
        return v;
    }

    void Plain(std::wstring_view name, double& field) const {
        if (const auto v = Value(name)) field = *v;
    }
    void AtLeast(std::wstring_view name, double minimum, double& field) const {
        if (const auto v = Value(name)) field = std::max(*v, minimum);
    }
    void Clamped(std::wstring_view name, double minimum, double maximum, double& field) const {
        if (const auto v = Value(name)) field = std::clamp(*v, minimum, maximum);
    }
    void Fraction(std::wstring_view name, double& field) const {
        if (const auto v = Value(name)) field = std::clamp(*v / 100, 0.0, 1.0);
    }
    // Rounded halves away from zero into 0 .. count - 1.
    std::optional<std::int32_t> Index(std::wstring_view name, std::int32_t count) const {
        const auto v = Value(name);
        if (!v) return std::nullopt;
        const double rounded = std::clamp(std::round(*v), 0.0, static_cast<double>(count - 1));
        return static_cast<std::int32_t>(rounded);
    }

    std::int64_t time() const { return time_; }

private:
    const std::vector<EffectParam>& params_;
    std::int64_t time_;
};

}  // namespace

bool ParticleInspectorShowsParam(std::wstring_view name, ParticleEmitter emitter) {
    if (name == L"Emitter Height") {
        return emitter == ParticleEmitter::Rectangle || emitter == ParticleEmitter::Ellipse ||
               emitter == ParticleEmitter::Ring;
    }
    if (name == L"Emitter Width" || name == L"Emitter Angle") return emitter != ParticleEmitter::Point;
    return true;
}

ParticleSettings ResolveParticleSettings(const std::vector<EffectParam>& params, std::int64_t time) {
    const Reader r(params, time);
    ParticleSettings s;
    if (const auto v = r.Value(L"Particles")) {
        s.count = static_cast<std::int32_t>(std::clamp(std::round(*v), 0.0, 4000.0));
    }
    s.emitMode = r.Index(L"Emit", 3).value_or(s.emitMode);
    r.AtLeast(L"Life", 0.01, s.life);
    r.Fraction(L"Life Variation", s.lifeVariation);
    r.Plain(L"Seed", s.seed);
    if (const auto v = r.Index(L"Emitter", 5)) s.emitter = static_cast<ParticleEmitter>(*v);
    r.Plain(L"Emitter X", s.emitterX);
    r.Plain(L"Emitter Y", s.emitterY);
    r.Plain(L"Emitter Width", s.emitterWidth);
    r.Plain(L"Emitter Height", s.emitterHeight);
    r.Plain(L"Emitter Angle", s.emitterAngle);
    r.Plain(L"Direction", s.direction);
    r.Plain(L"Spread", s.spread);
    r.Plain(L"Speed", s.speed);
    r.Fraction(L"Speed Variation", s.speedVariation);
    r.Fraction(L"Radial", s.radial);
    r.Plain(L"Gravity", s.gravity);
    r.Plain(L"Gravity Angle", s.gravityAngle);
    r.Plain(L"Wind X", s.windX);
    r.Plain(L"Wind Y", s.windY);
    r.AtLeast(L"Drag", 0, s.drag);
    r.Plain(L"Turbulence", s.turbulence);
    r.AtLeast(L"Turbulence Scale", 0.01, s.turbulenceScale);
    r.Plain(L"Turbulence Speed", s.turbulenceSpeed);
    r.Plain(L"Orbit", s.orbit);
    s.shape = r.Index(L"Shape", 6).value_or(s.shape);
    r.AtLeast(L"Size", 0, s.size);
    r.Fraction(L"Size Variation", s.sizeVariation);
    r.AtLeast(L"Grow", 0, s.grow);
    r.Clamped(L"Softness", 0, 100, s.softness);
    r.AtLeast(L"Aspect", 1, s.aspect);
    r.Plain(L"Rotation", s.rotation);
    r.Plain(L"Spin", s.spin);
    r.Fraction(L"Spin Variation", s.spinVariation);
    if (const auto v = r.Value(L"Align to Motion")) s.alignToMotion = *v >= 0.5;
    r.AtLeast(L"Stretch", 0, s.stretch);
    if (const auto v = r.Index(L"Blend Mode", 14)) s.blendMode = static_cast<BlendMode>(*v);
    r.Clamped(L"Opacity", 0, 100, s.opacity);
    r.Clamped(L"Fade In", 0, 100, s.fadeIn);
    r.Clamped(L"Fade Out", 0, 100, s.fadeOut);
    r.Clamped(L"Color Variation", 0, 100, s.colorVariation);
    const EffectParam* color = r.Find(L"Color");
    if (color && color->kind == EffectParamKind::Gradient) {
        s.color = EvaluateGradient(color->gradient, time);
    } else {
        static const vy::color::GradientRamp kWhite = EvaluateGradient(DefaultParticleGradient(), 0);
        s.color = kWhite;
    }
    return s;
}

ParticleSettings ResolveParticleSettings(const Effect& effect, std::int64_t time) {
    return ResolveParticleSettings(effect.params, time);
}

bool ParticlePlateIsAdditive(BlendMode mode) {
    return mode == BlendMode::Screen || mode == BlendMode::ColorDodge || mode == BlendMode::Add;
}

}  // namespace kvr::project
