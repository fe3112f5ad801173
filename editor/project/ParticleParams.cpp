#include "editor/project/ParticleParams.h"

#include <string>
#include <utility>

#include "editor/project/Clip.h"
#include "editor/project/MakeEffect.h"
#include "editor/project/ParamBuilders.h"
#include "framework/base/Text.h"

namespace kvr::project {
namespace {

using detail::ChoiceParam;
using detail::NumberParam;
using detail::ParamDisplay;

constexpr auto kPlain = ParamDisplay::Plain;
constexpr auto kPercent = ParamDisplay::Percent;
constexpr auto kAngle = ParamDisplay::Angle;

vy::Curve Constant(double value) {
    return vy::Curve{value, {}};
}

EffectParam WithUnit(EffectParam param, std::wstring unit) {
    param.unit = std::move(unit);
    return param;
}

std::vector<std::wstring> BlendModeOptions() {
    std::vector<std::wstring> names;
    for (std::uint32_t mode = 0; mode <= 13; ++mode) {
        names.push_back(vy::ToWide(BlendModeName(static_cast<BlendMode>(mode))));
    }
    return names;
}

}  // namespace

Gradient BuildGradient(std::initializer_list<ColorStopSpec> colorStops,
                       std::initializer_list<OpacityStopSpec> opacityStops, GradientSpace space) {
    Gradient g;
    g.space = space;
    std::uint64_t id = 0;
    for (const ColorStopSpec& spec : colorStops) {
        GradientColorStop stop;
        stop.id = ++id;
        stop.offset = Constant(spec.offset);
        stop.red = Constant(spec.red);
        stop.green = Constant(spec.green);
        stop.blue = Constant(spec.blue);
        g.colorStops.push_back(std::move(stop));
    }
    for (const OpacityStopSpec& spec : opacityStops) {
        GradientOpacityStop stop;
        stop.id = ++id;
        stop.offset = Constant(spec.offset);
        stop.alpha = Constant(spec.opacity);
        g.opacityStops.push_back(std::move(stop));
    }
    return g;
}

Gradient DefaultParticleGradient() {
    return BuildGradient({{0, 1, 1, 1}, {100, 1, 1, 1}}, {{0, 100}, {100, 100}}, GradientSpace::Oklab);
}

std::vector<EffectParam> ParticleSystemParams() {
    EffectParam align = NumberParam(L"Align to Motion", 0, 1, 0, 0.01, kPlain);
    align.toggle = true;
    return {
        NumberParam(L"Particles", 1, 4000, 220, 1, kPlain),
        ChoiceParam(L"Emit", {L"Continuous", L"Burst", L"Burst Loop"}, 0, 1),
        WithUnit(NumberParam(L"Life", 0.05, 60, 2.5, 0.02, kPlain), L"s"),
        NumberParam(L"Life Variation", 0, 100, 30, 0.3, kPercent),
        NumberParam(L"Seed", 0, 999, 0, 1, kPlain),
        ChoiceParam(L"Emitter", {L"Point", L"Line", L"Rectangle", L"Ellipse", L"Ring"}, 2, 1),
        NumberParam(L"Emitter X", -100, 200, 50, 0.3, kPercent),
        NumberParam(L"Emitter Y", -100, 200, 50, 0.3, kPercent),
        NumberParam(L"Emitter Width", 0, 400, 40, 0.3, kPercent),
        NumberParam(L"Emitter Height", 0, 400, 40, 0.3, kPercent),
        NumberParam(L"Emitter Angle", -360, 360, 0, 0.5, kAngle),
        NumberParam(L"Direction", 0, 360, 90, 0.5, kAngle),
        NumberParam(L"Spread", 0, 360, 30, 0.5, kAngle),
        NumberParam(L"Speed", -400, 400, 25, 0.3, kPercent),
        NumberParam(L"Speed Variation", 0, 100, 30, 0.3, kPercent),
        NumberParam(L"Radial", 0, 100, 0, 0.3, kPercent),
        NumberParam(L"Gravity", -400, 400, 0, 0.3, kPercent),
        NumberParam(L"Gravity Angle", 0, 360, 270, 0.5, kAngle),
        NumberParam(L"Wind X", -400, 400, 0, 0.3, kPercent),
        NumberParam(L"Wind Y", -400, 400, 0, 0.3, kPercent),
        WithUnit(NumberParam(L"Drag", 0, 20, 0, 0.02, kPlain), L"/s"),
        NumberParam(L"Turbulence", 0, 200, 0, 0.3, kPercent),
        NumberParam(L"Turbulence Scale", 1, 400, 30, 0.3, kPercent),
        NumberParam(L"Turbulence Speed", -400, 400, 40, 0.3, kPercent),
        WithUnit(NumberParam(L"Orbit", -720, 720, 0, 0.5, kPlain), L"deg/s"),
        ChoiceParam(L"Shape", {L"Soft Dot", L"Dot", L"Ring", L"Square", L"Star", L"Streak"}, 0, 1),
        NumberParam(L"Size", 0.01, 50, 1.2, 0.05, kPercent),
        NumberParam(L"Size Variation", 0, 100, 40, 0.3, kPercent),
        NumberParam(L"Grow", 0, 800, 100, 0.4, kPercent),
        NumberParam(L"Softness", 0, 100, 70, 0.3, kPercent),
        NumberParam(L"Aspect", 5, 800, 100, 0.4, kPercent),
        NumberParam(L"Rotation", -360, 360, 0, 0.5, kAngle),
        WithUnit(NumberParam(L"Spin", -1440, 1440, 0, 0.5, kPlain), L"deg/s"),
        NumberParam(L"Spin Variation", 0, 100, 0, 0.3, kPercent),
        align,
        NumberParam(L"Stretch", 0, 400, 0, 0.3, kPercent),
        ChoiceParam(L"Blend Mode", BlendModeOptions(), 0, 1),
        NumberParam(L"Opacity", 0, 100, 100, 0.4, kPercent),
        NumberParam(L"Fade In", 0, 100, 10, 0.3, kPercent),
        NumberParam(L"Fade Out", 0, 100, 25, 0.3, kPercent),
        NumberParam(L"Color Variation", 0, 100, 0, 0.3, kPercent),
        GradientOf(L"Color", DefaultParticleGradient()),
    };
}

}  // namespace kvr::project
