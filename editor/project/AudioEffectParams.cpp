#include "editor/project/AudioEffectParams.h"

#include <utility>

#include "editor/project/Gradient.h"
#include "editor/project/MakeEffect.h"

namespace kvr::project {

namespace {

EffectParam Number(std::wstring name, double value, double minimum, double maximum, double step,
                   std::wstring unit = {}) {
    EffectParam param = DefaultEffectParam(std::move(name));
    param.value = vy::Curve{value, {}};
    param.defaultValue = value;
    param.minimum = minimum;
    param.maximum = maximum;
    param.step = step;
    param.unit = std::move(unit);
    return param;
}

EffectParam Percent(std::wstring name, double value, double minimum, double maximum, double step) {
    EffectParam param = Number(std::move(name), value, minimum, maximum, step);
    param.percent = true;
    return param;
}

EffectParam Choice(std::wstring name, std::vector<std::wstring> options) {
    EffectParam param = Number(std::move(name), 0, 0, static_cast<double>(options.size()) - 1, 1);
    param.kind = EffectParamKind::Choice;
    param.options = std::move(options);
    return param;
}

std::vector<EffectParam> Filter(double cutoff) {
    EffectParam frequency = Number(L"Cutoff", cutoff, 20, 20000, 0.004, L"Hz");
    frequency.frequencyControl = true;  // logarithmic: the step is along that scale
    return {std::move(frequency), Number(L"Resonance", 0.7, 0.1, 10, 0.01)};
}

std::vector<EffectParam> Cutout() {
    EffectParam invert = Number(L"Invert", 0, 0, 1, 0.01);
    invert.toggle = true;
    EffectParam fill = Choice(L"Fill", {L"Transparent", L"Color"});
    fill.extraFlag = true;  // the choice that gates the other rows
    EffectParam fillColor = GradientOf(L"Fill Color", MakeFlatGradient(0, 0, 0));
    fillColor.extraValue = 2;  // shown while "Fill" is "Color"
    return {Choice(L"View", {L"Result", L"Matte", L"Outline"}),
            Percent(L"Threshold", 42, 0, 100, 0.3),
            Percent(L"Feather", 8, 0, 100, 0.3),
            Percent(L"Choke", 0, -100, 100, 0.3),
            std::move(invert),
            Percent(L"Mix", 100, 0, 100, 0.4),
            std::move(fill),
            std::move(fillColor)};
}

}  // namespace

std::vector<EffectParam> AudioAndRestorationEffectParams(EffectType type) {
    switch (type) {
        case EffectType::Gain:
            return {Number(L"Gain", 0, -60, 12, 0.15, L"dB")};
        case EffectType::HighPass:
            return Filter(80);
        case EffectType::LowPass:
            return Filter(12000);
        case EffectType::Compressor:
            return {Number(L"Threshold", -18, -60, 0, 0.2, L"dB"), Number(L"Ratio", 4, 1, 20, 0.05, L":1"),
                    Number(L"Attack", 10, 0.1, 500, 0.5, L"ms"), Number(L"Release", 100, 5, 2000, 2, L"ms"),
                    Number(L"Makeup", 0, 0, 24, 0.1, L"dB")};
        case EffectType::Cutout:
            return Cutout();
        case EffectType::Denoise:
            return {Choice(L"Model", {L"Full Band", L"Light"}), Percent(L"Strength", 100, 0, 100, 0.4),
                    Choice(L"Material", {L"Voice", L"Music"})};
        case EffectType::Follow:
            return {Percent(L"Zoom", 200, 100, 1000, 0.3), Percent(L"Smoothness", 50, 0, 100, 0.4),
                    Percent(L"Deadzone", 10, 0, 50, 0.4),  Percent(L"Offset X", 0, -50, 50, 0.4),
                    Percent(L"Offset Y", 0, -50, 50, 0.4), Number(L"Target", 0, 0, 1000000000, 1)};
        default:
            return {};
    }
}

}  // namespace kvr::project
