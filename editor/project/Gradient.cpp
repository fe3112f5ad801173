#include "editor/project/Gradient.h"

#include <limits>
#include <optional>
#include <utility>

namespace kvr::project {
namespace {

constexpr std::wstring_view kColorStopPrefix = L"Color Stop ";
constexpr std::wstring_view kOpacityStopPrefix = L"Opacity Stop ";

vy::Curve Constant(double value) {
    return vy::Curve{value, {}};
}

// Decimal digits only, no overflow, never 0.
std::optional<std::uint64_t> ParseStopId(std::wstring_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t id = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - L'0');
        if (id > (kMax - digit) / 10) return std::nullopt;
        id = id * 10 + digit;
    }
    if (id == 0) return std::nullopt;
    return id;
}

template <typename G>
auto Resolve(G& gradient, std::wstring_view path) -> decltype(&gradient.angle) {
    std::size_t slash = path.find(L'/');
    if (!path.empty() && slash == path.size() - 1) {
        path.remove_suffix(1);
        slash = std::wstring_view::npos;
    }
    if (slash == std::wstring_view::npos) {
        if (path == L"Angle") return &gradient.angle;
        if (path == L"Center X") return &gradient.centerX;
        if (path == L"Center Y") return &gradient.centerY;
        if (path == L"Scale") return &gradient.scale;
        if (path == L"Aspect") return &gradient.aspect;
        return nullptr;
    }
    const std::wstring_view stop = path.substr(0, slash);
    const std::wstring_view value = path.substr(slash + 1);
    if (stop.starts_with(kColorStopPrefix)) {
        const auto id = ParseStopId(stop.substr(kColorStopPrefix.size()));
        if (!id) return nullptr;
        for (auto& s : gradient.colorStops) {
            if (s.id != *id) continue;
            if (value == L"Offset") return &s.offset;
            if (value == L"Red") return &s.red;
            if (value == L"Green") return &s.green;
            if (value == L"Blue") return &s.blue;
            if (value == L"Midpoint") return &s.midpoint;
            return nullptr;
        }
        return nullptr;
    }
    if (stop.starts_with(kOpacityStopPrefix)) {
        const auto id = ParseStopId(stop.substr(kOpacityStopPrefix.size()));
        if (!id) return nullptr;
        for (auto& s : gradient.opacityStops) {
            if (s.id != *id) continue;
            if (value == L"Offset") return &s.offset;
            if (value == L"Opacity") return &s.alpha;
            if (value == L"Midpoint") return &s.midpoint;
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace

Gradient MakeFlatGradient(double red, double green, double blue) {
    Gradient g;
    g.space = GradientSpace::Oklab;
    g.dither = true;
    g.centerX = Constant(50);
    g.centerY = Constant(50);
    g.scale = Constant(100);
    g.aspect = Constant(100);
    for (const auto& [id, offset] : {std::pair<std::uint64_t, double>{1, 0}, {2, 100}}) {
        GradientColorStop stop;
        stop.id = id;
        stop.offset = Constant(offset);
        stop.red = Constant(red);
        stop.green = Constant(green);
        stop.blue = Constant(blue);
        stop.midpoint = Constant(50);
        g.colorStops.push_back(std::move(stop));
    }
    for (const auto& [id, offset] : {std::pair<std::uint64_t, double>{3, 0}, {4, 100}}) {
        GradientOpacityStop stop;
        stop.id = id;
        stop.offset = Constant(offset);
        stop.alpha = Constant(100);
        stop.midpoint = Constant(50);
        g.opacityStops.push_back(std::move(stop));
    }
    return g;
}

vy::Curve* ResolveGradientCurve(Gradient& gradient, std::wstring_view path) {
    return Resolve(gradient, path);
}

const vy::Curve* ResolveGradientCurve(const Gradient& gradient, std::wstring_view path) {
    return Resolve(gradient, path);
}

}  // namespace kvr::project
