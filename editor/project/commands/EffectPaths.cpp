#include "editor/project/commands/EffectPaths.h"

namespace kvr::project::command_detail {

ResolvedEffectPath ResolveEffectPath(Effect& effect, std::wstring_view path) {
    vy::Curve* curve = ResolveEffectCurve(effect, path);
    if (!curve) return {};
    const std::size_t slash = path.find(L'/');
    if (slash == std::wstring_view::npos || effect.Find(path)) {
        const EffectParam* param = effect.Find(path);
        if (!param) return {};
        return {curve, param->minimum, param->maximum, param->defaultValue};
    }
    Gradient* gradient = GradientForPath(effect, path.substr(0, slash));
    if (!gradient) return {};
    // The listing spells stop ids canonically, so only canonical paths carry bounds.
    const std::wstring_view sub = path.substr(slash + 1);
    for (const GradientCurveEntry& entry : GradientCurvePaths(*gradient, 0)) {
        if (entry.path == sub) return {curve, entry.minimum, entry.maximum, entry.defaultValue};
    }
    return {};
}

Gradient* GradientForPath(Effect& effect, std::wstring_view name) {
    EffectParam* param = effect.Find(name);
    if (!param || param->kind != EffectParamKind::Gradient) return nullptr;
    return &param->gradient;
}

std::wstring ParameterEditLabel(const std::wstring& path) {
    const std::size_t first = path.find(L'/');
    if (first == std::wstring::npos) return L"Set " + path;
    const std::size_t last = path.rfind(L'/');
    return L"Set " + path.substr(0, first) + L" " + path.substr(last + 1);
}

}  // namespace kvr::project::command_detail
