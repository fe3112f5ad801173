#include "editor/project/Gradient.h"

#include <algorithm>
#include <array>
#include <cmath>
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

namespace {

constexpr std::size_t kMaxRampStops = 16;

double SrgbToLinear(double x) {
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// Negatives survive through the linear branch; the power branch clamps its base at 0.
double LinearToSrgb(double x) {
    return x < 0.0031308 ? 12.92 * x : 1.055 * std::pow(std::max(x, 0.0), 1.0 / 2.4) - 0.055;
}

using Triple = std::array<double, 3>;

Triple LinearToOklab(const Triple& c) {
    const double l = std::cbrt(0.4122214708 * c[0] + 0.5363325363 * c[1] + 0.0514459929 * c[2]);
    const double m = std::cbrt(0.2119034982 * c[0] + 0.6806995451 * c[1] + 0.1073969566 * c[2]);
    const double s = std::cbrt(0.0883024619 * c[0] + 0.2817188376 * c[1] + 0.6299787005 * c[2]);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Triple OklabToLinear(const Triple& c) {
    const double l = std::pow(c[0] + 0.3963377774 * c[1] + 0.2158037573 * c[2], 3);
    const double m = std::pow(c[0] - 0.1055613458 * c[1] - 0.0638541728 * c[2], 3);
    const double s = std::pow(c[0] - 0.0894841775 * c[1] - 1.2914855480 * c[2], 3);
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

Triple IntoSpace(GradientSpace space, const Triple& srgb) {
    if (space == GradientSpace::Srgb) return srgb;
    const Triple linear{SrgbToLinear(srgb[0]), SrgbToLinear(srgb[1]), SrgbToLinear(srgb[2])};
    return space == GradientSpace::Oklab ? LinearToOklab(linear) : linear;
}

Triple OutOfSpace(GradientSpace space, const Triple& c) {
    if (space == GradientSpace::Srgb) return c;
    const Triple linear = space == GradientSpace::Oklab ? OklabToLinear(c) : c;
    return {LinearToSrgb(linear[0]), LinearToSrgb(linear[1]), LinearToSrgb(linear[2])};
}

// How far a segment has gone at u, shaped by its first stop's midpoint (percent) and interpolation.
double SegmentBlend(double u, double midpoint, GradientStopInterpolation interpolation) {
    if (interpolation == GradientStopInterpolation::Hold) return 0.0;
    const double m = std::clamp(midpoint / 100.0, 0.001, 0.999);
    double blend = u <= m ? 0.5 * u / m : 0.5 + 0.5 * (u - m) / (1.0 - m);
    blend = std::clamp(blend, 0.0, 1.0);
    if (interpolation == GradientStopInterpolation::Smooth) blend = blend * blend * (3.0 - 2.0 * blend);
    return blend;
}

}  // namespace

std::array<double, 3> GradientColorAt(const Gradient& gradient, double t, std::int64_t time) {
    std::vector<std::size_t> order = gradient.ColorOrder(time);
    if (order.size() > kMaxRampStops) order.resize(kMaxRampStops);
    if (order.empty()) return {0, 0, 0};
    const auto offsetOf = [&](std::size_t i) {
        return gradient.colorStops[order[i]].offset.Evaluate(time) / 100.0;
    };
    const auto colorOf = [&](std::size_t i) {
        const GradientColorStop& stop = gradient.colorStops[order[i]];
        return Triple{stop.red.Evaluate(time), stop.green.Evaluate(time), stop.blue.Evaluate(time)};
    };
    if (order.size() == 1 || t <= offsetOf(0)) return colorOf(0);
    if (t >= offsetOf(order.size() - 1)) return colorOf(order.size() - 1);
    std::size_t high = 1;
    while (high + 1 < order.size() && offsetOf(high) < t) ++high;
    const double lowOffset = offsetOf(high - 1);
    const double span = offsetOf(high) - lowOffset;
    const double u = span > 1e-9 ? (t - lowOffset) / span : 1.0;
    const GradientColorStop& low = gradient.colorStops[order[high - 1]];
    const double blend = SegmentBlend(u, low.midpoint.Evaluate(time), low.interpolation);
    const Triple a = IntoSpace(gradient.space, colorOf(high - 1));
    const Triple b = IntoSpace(gradient.space, colorOf(high));
    return OutOfSpace(gradient.space, {a[0] + (b[0] - a[0]) * blend, a[1] + (b[1] - a[1]) * blend,
                                       a[2] + (b[2] - a[2]) * blend});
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
