#include "editor/project/Gradient.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <tuple>
#include <utility>

#include "editor/project/TokenTable.h"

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

namespace {

constexpr std::array<const wchar_t*, 5> kShapeNames{L"Linear", L"Radial", L"Angular", L"Reflected",
                                                    L"Diamond"};
constexpr std::array<const wchar_t*, 3> kRepeatNames{L"Clamp", L"Repeat", L"Mirror"};
constexpr std::array<const wchar_t*, 3> kSpaceNames{L"sRGB", L"Linear", L"Oklab"};
constexpr std::array<const wchar_t*, 3> kInterpolationNames{L"Linear", L"Smooth", L"Hold"};

template <typename Enum, std::size_t N>
bool FromName(std::wstring_view name, const std::array<const wchar_t*, N>& names, Enum* out) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == names[i]) {
            if (out) *out = static_cast<Enum>(i);
            return true;
        }
    }
    return false;
}

template <typename Stops>
auto FindStop(Stops& stops, std::uint64_t id) -> decltype(stops.data()) {
    if (id == 0) return nullptr;
    for (auto& stop : stops) {
        if (stop.id == id) return &stop;
    }
    return nullptr;
}

// Colour stops 1 and 2 in one colour, opacity stops 3 and 4 from opaque to endOpacity.
Gradient TwoStopGradient(GradientSpace space, const std::array<double, 3>& start,
                         const std::array<double, 3>& end, double endOpacity) {
    Gradient g;
    g.space = space;
    for (const auto& [id, offset, rgb] :
         {std::tuple{std::uint64_t{1}, 0.0, start}, std::tuple{std::uint64_t{2}, 100.0, end}}) {
        GradientColorStop stop;
        stop.id = id;
        stop.offset = Constant(offset);
        stop.red = Constant(rgb[0]);
        stop.green = Constant(rgb[1]);
        stop.blue = Constant(rgb[2]);
        g.colorStops.push_back(std::move(stop));
    }
    for (const auto& [id, offset, opacity] :
         {std::tuple{std::uint64_t{3}, 0.0, 100.0}, std::tuple{std::uint64_t{4}, 100.0, endOpacity}}) {
        GradientOpacityStop stop;
        stop.id = id;
        stop.offset = Constant(offset);
        stop.alpha = Constant(opacity);
        g.opacityStops.push_back(std::move(stop));
    }
    return g;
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

vy::Curve* ResolveGradientCurve(Gradient& gradient, std::wstring_view path) {
    return Resolve(gradient, path);
}

const vy::Curve* ResolveGradientCurve(const Gradient& gradient, std::wstring_view path) {
    return Resolve(gradient, path);
}

GradientColorStop* Gradient::FindColorStop(std::uint64_t id) {
    return FindStop(colorStops, id);
}

const GradientColorStop* Gradient::FindColorStop(std::uint64_t id) const {
    return FindStop(colorStops, id);
}

GradientOpacityStop* Gradient::FindOpacityStop(std::uint64_t id) {
    return FindStop(opacityStops, id);
}

const GradientOpacityStop* Gradient::FindOpacityStop(std::uint64_t id) const {
    return FindStop(opacityStops, id);
}

std::uint64_t NextGradientStopId(const Gradient& gradient) {
    std::vector<std::uint64_t> ids = GradientStopIds(gradient);
    const auto largest = std::max_element(ids.begin(), ids.end());
    if (largest == ids.end()) return 1;
    if (*largest != std::numeric_limits<std::uint64_t>::max()) return *largest + 1;
    // One past the last 64-bit value would be 0, which names no stop.
    std::sort(ids.begin(), ids.end());
    std::uint64_t candidate = 1;
    for (std::uint64_t id : ids) {
        if (id > candidate) break;
        if (id == candidate) ++candidate;
    }
    return candidate;
}

std::vector<std::uint64_t> GradientStopIds(const Gradient& gradient) {
    std::vector<std::uint64_t> ids;
    ids.reserve(gradient.colorStops.size() + gradient.opacityStops.size());
    for (const GradientColorStop& stop : gradient.colorStops) ids.push_back(stop.id);
    for (const GradientOpacityStop& stop : gradient.opacityStops) ids.push_back(stop.id);
    return ids;
}

vy::color::GradientRamp EvaluateGradient(const Gradient& gradient, std::int64_t time) {
    vy::color::GradientRamp ramp;
    ramp.shape = gradient.shape;
    ramp.repeat = gradient.repeat;
    ramp.space = gradient.space;
    ramp.reverse = gradient.reverse;
    ramp.dither = gradient.dither;
    ramp.angle = gradient.angle.Evaluate(time);
    ramp.centerX = gradient.centerX.Evaluate(time);
    ramp.centerY = gradient.centerY.Evaluate(time);
    ramp.scale = gradient.scale.Evaluate(time);
    ramp.aspect = gradient.aspect.Evaluate(time);
    ramp.colorStops.reserve(gradient.colorStops.size());
    for (const GradientColorStop& s : gradient.colorStops) {
        ramp.colorStops.push_back({s.offset.Evaluate(time), s.red.Evaluate(time), s.green.Evaluate(time),
                                   s.blue.Evaluate(time), s.midpoint.Evaluate(time), s.interpolation});
    }
    ramp.opacityStops.reserve(gradient.opacityStops.size());
    for (const GradientOpacityStop& s : gradient.opacityStops) {
        ramp.opacityStops.push_back(
            {s.offset.Evaluate(time), s.alpha.Evaluate(time), s.midpoint.Evaluate(time), s.interpolation});
    }
    return ramp;
}

Gradient MakeFlatGradient(double red, double green, double blue) {
    return TwoStopGradient(GradientSpace::Oklab, {red, green, blue}, {red, green, blue}, 100);
}

Gradient MakeFadeGradient(double red, double green, double blue) {
    return TwoStopGradient(GradientSpace::Oklab, {red, green, blue}, {red, green, blue}, 0);
}

Gradient MakeValueGradient() {
    return TwoStopGradient(GradientSpace::Srgb, {0, 0, 0}, {1, 1, 1}, 100);
}

Gradient MakeDefaultGradient() {
    return MakeFadeGradient(0, 0, 0);
}

const wchar_t* GradientShapeName(GradientShape shape) {
    return detail::TokenAt(kShapeNames, shape, kShapeNames[0]);
}

const wchar_t* GradientRepeatName(GradientRepeat repeat) {
    return detail::TokenAt(kRepeatNames, repeat, kRepeatNames[0]);
}

const wchar_t* GradientSpaceName(GradientSpace space) {
    return detail::TokenAt(kSpaceNames, space, kSpaceNames[2]);
}

const wchar_t* StopInterpolationName(GradientStopInterpolation interpolation) {
    return detail::TokenAt(kInterpolationNames, interpolation, kInterpolationNames[0]);
}

bool GradientShapeFromName(std::wstring_view name, GradientShape* out) {
    return FromName(name, kShapeNames, out);
}

bool GradientRepeatFromName(std::wstring_view name, GradientRepeat* out) {
    return FromName(name, kRepeatNames, out);
}

bool GradientSpaceFromName(std::wstring_view name, GradientSpace* out) {
    return FromName(name, kSpaceNames, out);
}

bool StopInterpolationFromName(std::wstring_view name, GradientStopInterpolation* out) {
    return FromName(name, kInterpolationNames, out);
}

double GradientPositionCoordinate(const Gradient& gradient, std::int64_t time, double x, double y,
                                  double aspect) {
    return vy::color::GradientPositionCoordinate(EvaluateGradient(gradient, time), x, y, aspect);
}

std::array<double, 4> SampleGradient(const Gradient& gradient, std::int64_t time, double coordinate) {
    return vy::color::SampleGradientRamp(EvaluateGradient(gradient, time), coordinate);
}

std::array<double, 4> SampleGradientAt(const Gradient& gradient, std::int64_t time, double x, double y,
                                           double aspect) {
    return vy::color::SampleGradientRampAt(EvaluateGradient(gradient, time), x, y, aspect);
}

vy::Color GradientColorAt(const Gradient& gradient, std::int64_t time, double coordinate) {
    return vy::color::GradientRampColorAt(EvaluateGradient(gradient, time), coordinate);
}

double NormalizeGradientCoordinate(const Gradient& gradient, double coordinate) {
    const Gradient plain;
    vy::color::GradientRamp ramp = EvaluateGradient(plain, 0);
    ramp.repeat = gradient.repeat;
    ramp.reverse = gradient.reverse;
    return vy::color::NormalizeGradientCoordinate(ramp, coordinate);
}

}  // namespace kvr::project
