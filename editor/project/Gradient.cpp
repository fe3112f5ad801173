#include "editor/project/Gradient.h"

#include <algorithm>
#include <limits>
#include <numeric>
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

template <typename Stops>
std::vector<std::size_t> OffsetOrder(const Stops& stops, std::int64_t time) {
    std::vector<double> offsets;
    offsets.reserve(stops.size());
    for (const auto& stop : stops) offsets.push_back(stop.offset.Evaluate(time));
    std::vector<std::size_t> order(stops.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });
    return order;
}

struct EntryShape {
    std::wstring_view name;
    double minimum;
    double maximum;
    double defaultValue;
    double step;
    bool percent;
    bool degrees;
};

constexpr EntryShape kGeometry[] = {
    {L"Angle", 0, 360, 0, 0.5, false, true},        {L"Center X", -200, 300, 50, 0.3, true, false},
    {L"Center Y", -200, 300, 50, 0.3, true, false}, {L"Scale", 1, 400, 100, 0.4, true, false},
    {L"Aspect", 10, 400, 100, 0.4, true, false},
};
constexpr EntryShape kColorValues[] = {
    {L"Offset", 0, 100, 0, 0.3, true, false},   {L"Red", 0, 1, 1, 0.005, false, false},
    {L"Green", 0, 1, 1, 0.005, false, false},   {L"Blue", 0, 1, 1, 0.005, false, false},
    {L"Midpoint", 1, 99, 50, 0.3, true, false},
};
constexpr EntryShape kOpacityValues[] = {
    {L"Offset", 0, 100, 0, 0.3, true, false},
    {L"Opacity", 0, 100, 100, 0.4, true, false},
    {L"Midpoint", 1, 99, 50, 0.3, true, false},
};

GradientCurveEntry Entry(const EntryShape& shape, std::wstring path, std::wstring label) {
    return {std::move(path),    std::move(label), shape.minimum, shape.maximum,
            shape.defaultValue, shape.step,       shape.percent, shape.degrees};
}

template <typename Stops, std::size_t N>
void AppendStopEntries(std::vector<GradientCurveEntry>& out, const Stops& stops, std::int64_t time,
                       std::wstring_view pathPrefix, std::wstring_view labelPrefix,
                       const EntryShape (&values)[N]) {
    std::size_t place = 0;
    for (std::size_t index : OffsetOrder(stops, time)) {
        ++place;
        const std::wstring stop = std::wstring(pathPrefix) + std::to_wstring(stops[index].id) + L"/";
        const std::wstring label = std::wstring(labelPrefix) + std::to_wstring(place) + L" ";
        for (const EntryShape& value : values)
            out.push_back(Entry(value, stop + std::wstring(value.name), label + std::wstring(value.name)));
    }
}

}  // namespace

std::vector<std::size_t> Gradient::ColorOrder(std::int64_t time) const {
    return OffsetOrder(colorStops, time);
}

std::vector<std::size_t> Gradient::OpacityOrder(std::int64_t time) const {
    return OffsetOrder(opacityStops, time);
}

std::vector<GradientCurveEntry> GradientCurvePaths(const Gradient& gradient, std::int64_t time) {
    std::vector<GradientCurveEntry> out;
    out.reserve(5 + gradient.colorStops.size() * 5 + gradient.opacityStops.size() * 3);
    for (const EntryShape& value : kGeometry)
        out.push_back(Entry(value, std::wstring(value.name), std::wstring(value.name)));
    AppendStopEntries(out, gradient.colorStops, time, kColorStopPrefix, L"Color ", kColorValues);
    AppendStopEntries(out, gradient.opacityStops, time, kOpacityStopPrefix, L"Opacity ", kOpacityValues);
    return out;
}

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
