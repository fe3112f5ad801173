#include "editor/project/TransitionParams.h"

#include "editor/project/ParamBuilders.h"
#include "editor/project/TransitionPackage.h"
#include "framework/core/Easing.h"

namespace kvr::project {
namespace {

using detail::ChoiceParam;
using detail::NumberParam;
using detail::ParamDisplay;

constexpr double kPercentStep = 0.4;
constexpr double kAngleStep = 0.5;
constexpr double kChoiceStep = 1;

EffectParam Percent(const wchar_t* name, double defaultValue, double maximum) {
    return NumberParam(name, 0, maximum, defaultValue, kPercentStep, ParamDisplay::Percent);
}

EffectParam Angle(const wchar_t* name, double defaultValue) {
    return NumberParam(name, 0, 360, defaultValue, kAngleStep, ParamDisplay::Angle);
}

EffectParam EasingParam(vy::KineticEase ease) {
    std::vector<std::wstring> names;
    for (int i = 0; i <= static_cast<int>(vy::KineticEase::Overshoot); ++i) {
        names.push_back(vy::KineticEaseName(static_cast<vy::KineticEase>(i)));
    }
    return ChoiceParam(L"Easing", std::move(names), static_cast<int>(ease), kChoiceStep);
}

std::vector<EffectParam> WipeParams(double angle) {
    return {Angle(L"Angle", angle), Percent(L"Softness", 2, 100), Percent(L"Border", 0, 100),
            ChoiceParam(L"Border Color", {L"White", L"Black"}, 0, kChoiceStep)};
}

struct KineticDefaults {
    double amount;
    double amountMaximum;
    double direction;
    vy::KineticEase easing;
    double motionBlur;
};

// Indexed by the kinetic index.
constexpr KineticDefaults kKinetic[] = {
    {40, 300, 0, vy::KineticEase::EaseOut, 25},       // kineticZoomIn
    {40, 300, 0, vy::KineticEase::EaseOut, 25},       // kineticZoomOut
    {100, 200, 180, vy::KineticEase::Smooth, 20},     // kineticPush
    {100, 200, 180, vy::KineticEase::Overshoot, 15},  // kineticSlide
    {100, 300, 180, vy::KineticEase::Smooth, 85},     // kineticWhipPan
    {8, 100, 90, vy::KineticEase::Smooth, 0},         // kineticGlide
};

}  // namespace

std::vector<EffectParam> MakeKineticParams(TransitionType type) {
    const int index = KineticTransitionIndex(type);
    if (index < 0) return {};
    const KineticDefaults& d = kKinetic[index];
    return {Percent(L"Amount", d.amount, d.amountMaximum), Angle(L"Direction", d.direction),
            EasingParam(d.easing), Percent(L"Motion Blur", d.motionBlur, 100)};
}

std::vector<EffectParam> TransitionParams(TransitionType type) {
    switch (type) {
        case TransitionType::WipeLeft:
            return WipeParams(180);
        case TransitionType::WipeRight:
            return WipeParams(0);
        case TransitionType::BoxTurn:
            return {Percent(L"Perspective", 100, 200), Percent(L"Shading", 100, 200)};
        case TransitionType::SphereReveal:
            return {Percent(L"Refraction", 100, 200), Percent(L"Edge Softness", 100, 200),
                    Percent(L"Center X", 50, 100), Percent(L"Center Y", 50, 100)};
        case TransitionType::CardFlip:
            return {Percent(L"Travel", 100, 200), Percent(L"Perspective", 100, 150),
                    Percent(L"Shading", 100, 200)};
        default:
            return MakeKineticParams(type);
    }
}

std::vector<EffectParam> TransitionParams(TransitionType type, std::string_view packageId) {
    if (type == TransitionType::SmartTransition) return SmartTransitionParams(packageId);
    return TransitionParams(type);
}

}  // namespace kvr::project
