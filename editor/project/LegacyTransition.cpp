#include "editor/project/LegacyTransition.h"

#include <array>
#include <initializer_list>
#include <optional>

#include "editor/project/ParamBuilders.h"

namespace kvr::project {
namespace {

using detail::NumberParam;
using detail::ParamDisplay;

struct RenderOnlyPackages {
    TransitionPackage kinetic;
    TransitionPackage spatial;
};

EffectParam Percent(const wchar_t* name, double maximum, double defaultValue) {
    return NumberParam(name, 0, maximum, defaultValue, 0.4, ParamDisplay::Percent);
}

EffectParam Variant(double maximum) {
    return NumberParam(L"Variant", 0, maximum, 0, 1, ParamDisplay::Plain);
}

RenderOnlyPackages BuildRenderOnlyPackages() {
    RenderOnlyPackages packages;
    TransitionPackage& kinetic = packages.kinetic;
    kinetic.id = "builtinKinetic";
    kinetic.name = L"Kinetic";
    kinetic.category = L"Kinetic";
    kinetic.description = L"Two-input renderer for existing kinetic transitions.";
    kinetic.params = {
        Percent(L"Intensity", 200, 100),
        Variant(5),
        Percent(L"Amount", 300, 100),
        NumberParam(L"Direction", 0, 360, 0, 0.5, ParamDisplay::Angle),
        NumberParam(L"Easing", 0, 5, 1, 1, ParamDisplay::Plain),
        Percent(L"Motion Blur", 100, 30),
    };
    TransitionPackage& spatial = packages.spatial;
    spatial.id = "builtinSpatial";
    spatial.name = L"Spatial";
    spatial.category = L"3D";
    spatial.description = L"Two-input renderer for existing spatial transitions.";
    spatial.params = {
        Percent(L"Intensity", 200, 100),   Variant(2),
        Percent(L"Perspective", 200, 100), Percent(L"Shading", 200, 100),
        Percent(L"Travel", 200, 100),      Percent(L"Softness", 200, 100),
        Percent(L"Center X", 100, 50),     Percent(L"Center Y", 100, 50),
    };
    return packages;
}

const RenderOnlyPackages& RenderOnly() {
    static const RenderOnlyPackages packages = BuildRenderOnlyPackages();
    return packages;
}

struct Override {
    const wchar_t* name;
    double value;
};

LegacySmartTransition CatalogueRule(const std::vector<TransitionPackage>& catalog, std::string_view id,
                                    std::initializer_list<Override> overrides, const Transition* wipe,
                                    long long time) {
    const TransitionPackage* package = detail::FindPackage(catalog, id);
    if (!package) return {};
    static constexpr std::array<std::wstring_view, 4> kWipeReads = {L"Angle", L"Softness", L"Border",
                                                                    L"Border Color"};
    LegacySmartTransition result{package, {}};
    for (const EffectParam& param : package->params) {
        double value = param.defaultValue;
        for (const Override& o : overrides) {
            if (param.name == o.name) value = o.value;
        }
        if (wipe) {
            for (const std::wstring_view name : kWipeReads) {
                if (param.name == name) value = wipe->Evaluate(name, time);
            }
        }
        result.params.push_back(static_cast<float>(value));
    }
    return result;
}

// The placed transition, or one of the type at its defaults.
const Transition& Source(TransitionType type, const Transition* transition, std::optional<Transition>& made) {
    if (transition) return *transition;
    return made.emplace(MakeTransition(type, 0));
}

LegacySmartTransition KineticRule(TransitionType type, const Transition* transition, long long time) {
    std::optional<Transition> made;
    const Transition& source = Source(type, transition, made);
    LegacySmartTransition result{&RenderOnly().kinetic,
                                 {100, static_cast<float>(KineticTransitionIndex(type))}};
    for (const wchar_t* name : {L"Amount", L"Direction", L"Easing", L"Motion Blur"}) {
        result.params.push_back(static_cast<float>(source.Evaluate(name, time)));
    }
    return result;
}

LegacySmartTransition SpatialRule(TransitionType type, const Transition* transition, long long time) {
    std::optional<Transition> made;
    const Transition& source = Source(type, transition, made);
    const auto read = [&](const wchar_t* name, double fallback) {
        const EffectParam* param = source.Find(name);
        return static_cast<float>(param ? param->value.Evaluate(time) : fallback);
    };
    const float variant =
        static_cast<float>(static_cast<int>(type) - static_cast<int>(TransitionType::BoxTurn));
    const bool sphere = type == TransitionType::SphereReveal;
    return {
        &RenderOnly().spatial,
        {100, variant, read(sphere ? L"Refraction" : L"Perspective", 100), read(L"Shading", 100),
         read(L"Travel", 100), read(L"Edge Softness", 100), read(L"Center X", 50), read(L"Center Y", 50)}};
}

}  // namespace

const TransitionPackage* FindRenderTransitionPackage(std::string_view id) {
    if (const TransitionPackage* package = FindSmartTransition(id)) return package;
    const RenderOnlyPackages& packages = RenderOnly();
    if (id == packages.kinetic.id) return &packages.kinetic;
    if (id == packages.spatial.id) return &packages.spatial;
    return nullptr;
}

LegacySmartTransition SmartTransitionForLegacyType(TransitionType type, const Transition* transition,
                                                   long long time) {
    return detail::SmartTransitionForLegacyType(type, transition, time, SmartTransitionCatalog());
}

namespace detail {

LegacySmartTransition SmartTransitionForLegacyType(TransitionType type, const Transition* transition,
                                                   long long time,
                                                   const std::vector<TransitionPackage>& catalog) {
    switch (type) {
        case TransitionType::CrossDissolve:
            return CatalogueRule(catalog, "dissolve", {{L"Curve", 0}, {L"Dip", 0}}, nullptr, time);
        case TransitionType::FilmDissolve:
            return CatalogueRule(catalog, "dissolve", {{L"Curve", 2}, {L"Dip", 0}}, nullptr, time);
        case TransitionType::WipeLeft:
            return CatalogueRule(catalog, "wipe",
                                 {{L"Shape", 0}, {L"Angle", 180}, {L"Softness", 2}, {L"Border", 0}},
                                 transition, time);
        case TransitionType::WipeRight:
            return CatalogueRule(catalog, "wipe",
                                 {{L"Shape", 0}, {L"Angle", 0}, {L"Softness", 2}, {L"Border", 0}}, transition,
                                 time);
        case TransitionType::BoxTurn:
        case TransitionType::SphereReveal:
        case TransitionType::CardFlip:
            return SpatialRule(type, transition, time);
        case TransitionType::ComicPanelFlip:
            return CatalogueRule(catalog, "panelSpread", {}, nullptr, time);
        default:
            if (IsKineticTransition(type)) return KineticRule(type, transition, time);
            return {};
    }
}

}  // namespace detail

}  // namespace kvr::project
