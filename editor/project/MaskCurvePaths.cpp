#include <string>

#include "editor/project/Mask.h"

namespace kvr::project {

namespace {

constexpr const wchar_t* kMaskOptionNames[] = {L"Enabled", L"Invert", L"Antialias", L"Falloff", L"Direction"};

std::wstring ContourPrefix(const MaskContour& contour) {
    return L"Contour " + std::to_wstring(contour.id) + L"/";
}

template <typename Map>
auto FindOption(Map& curves, std::wstring_view name) -> decltype(&curves.begin()->second) {
    for (auto& [key, curve] : curves) {
        if (key == name) return &curve;
    }
    return nullptr;
}

template <typename MaskT>
auto Resolve(MaskT& mask, std::wstring_view path) -> decltype(&mask.feather) {
    if (auto* option = FindOption(mask.optionCurves, path)) return option;
    if (path == L"Expand") return &mask.expand;
    if (path == L"Feather") return &mask.feather;
    if (path == L"Opacity") return &mask.opacity;
    if (path == L"Threshold") return &mask.threshold;
    for (auto& contour : mask.contours) {
        const std::wstring prefix = ContourPrefix(contour);
        if (!path.starts_with(prefix)) continue;
        const std::wstring_view rest = path.substr(prefix.size());
        if (auto* option = FindOption(contour.optionCurves, rest)) return option;
        if (rest == L"Blur") return &contour.blur;
        if (rest == L"Width") return &contour.width;
        if (rest == L"Height") return &contour.height;
        if (rest == L"Opacity") return &contour.opacity;
        if (rest == L"Rotation") return &contour.rotation;
        if (rest == L"Position X") return &contour.x;
        if (rest == L"Position Y") return &contour.y;
        if (rest == L"Brush Size") return &contour.brushSize;
        for (auto& point : contour.points) {
            const std::wstring pointPrefix = L"Point " + std::to_wstring(point.id) + L"/";
            if (!rest.starts_with(pointPrefix)) continue;
            const std::wstring_view name = rest.substr(pointPrefix.size());
            if (name == L"X") return &point.x;
            if (name == L"Y") return &point.y;
            if (name == L"In X") return &point.inX;
            if (name == L"In Y") return &point.inY;
            if (name == L"Out X") return &point.outX;
            if (name == L"Out Y") return &point.outY;
        }
    }
    return nullptr;
}

// The contour a contour-level option name such as "Contour 7/Combine" belongs to, with the bare name.
template <typename MaskT>
auto ContourOption(MaskT& mask, std::wstring_view name, std::wstring_view* bare)
    -> decltype(&mask.contours[0]) {
    for (auto& contour : mask.contours) {
        const std::wstring prefix = ContourPrefix(contour);
        if (!name.starts_with(prefix)) continue;
        const std::wstring_view rest = name.substr(prefix.size());
        if (rest == L"Enabled" || rest == L"Combine") {
            *bare = rest;
            return &contour;
        }
    }
    return nullptr;
}

bool IsMaskOption(std::wstring_view name) {
    for (const wchar_t* option : kMaskOptionNames) {
        if (name == option) return true;
    }
    return false;
}

}  // namespace

vy::Curve* ResolveMaskCurve(Mask& mask, std::wstring_view path) {
    return Resolve(mask, path);
}

const vy::Curve* ResolveMaskCurve(const Mask& mask, std::wstring_view path) {
    return Resolve(mask, path);
}

double MaskOptionValue(const Mask& mask, std::wstring_view name, std::int64_t time) {
    if (const vy::Curve* curve = ResolveMaskCurve(mask, name)) return curve->Evaluate(time);
    if (name == L"Invert") return mask.invert ? 1 : 0;
    if (name == L"Antialias") return mask.antialias ? 1 : 0;
    if (name == L"Enabled") return mask.enabled ? 1 : 0;
    if (name == L"Falloff") return static_cast<double>(mask.falloff);
    if (name == L"Direction") return static_cast<double>(mask.direction);
    std::wstring_view bare;
    if (const MaskContour* contour = ContourOption(mask, name, &bare)) {
        return bare == L"Enabled" ? (contour->enabled ? 1 : 0) : static_cast<double>(contour->combine);
    }
    return -1;
}

bool EnableMaskOptionAnimation(Mask& mask, std::wstring_view name) {
    const double value = MaskOptionValue(mask, name, 0);
    if (value < 0) return false;
    if (IsMaskOption(name)) {
        mask.optionCurves.try_emplace(std::wstring(name), vy::Curve{value, {}});
        return true;
    }
    std::wstring_view bare;
    if (MaskContour* contour = ContourOption(mask, name, &bare)) {
        contour->optionCurves.try_emplace(std::wstring(bare), vy::Curve{value, {}});
        return true;
    }
    return false;
}

void EnableAllMaskOptionAnimation(Mask& mask) {
    for (const wchar_t* option : kMaskOptionNames) EnableMaskOptionAnimation(mask, option);
    for (std::size_t i = 0; i < mask.contours.size(); ++i) {
        const std::wstring prefix = ContourPrefix(mask.contours[i]);
        EnableMaskOptionAnimation(mask, prefix + L"Enabled");
        EnableMaskOptionAnimation(mask, prefix + L"Combine");
    }
}

}  // namespace kvr::project
