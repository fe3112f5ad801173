#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/color/GradientRamp.h"
#include "framework/core/Color.h"
#include "framework/core/Curve.h"

namespace kvr::project {

using GradientShape = vy::color::GradientShape;
using GradientRepeat = vy::color::GradientRepeat;
using GradientSpace = vy::color::GradientSpace;
using GradientStopInterpolation = vy::color::GradientStopInterpolation;

// Every position and channel of a stop can be keyframed.
struct GradientColorStop {
    std::uint64_t id = 0;  // unique within the gradient, across both lanes
    vy::Curve offset;      // percent
    vy::Curve red{1, {}};
    vy::Curve green{1, {}};
    vy::Curve blue{1, {}};
    vy::Curve midpoint{50, {}};  // percent of the span to the next stop
    GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;

    bool operator==(const GradientColorStop&) const = default;
};

struct GradientOpacityStop {
    std::uint64_t id = 0;
    vy::Curve offset;
    vy::Curve alpha{100, {}};  // percent
    vy::Curve midpoint{50, {}};
    GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;

    bool operator==(const GradientOpacityStop&) const = default;
};

// Built without arguments: linear, clamped, dithered Oklab, centred, neutral scale and aspect, no stops.
struct Gradient {
    GradientShape shape = GradientShape::Linear;
    GradientRepeat repeat = GradientRepeat::Clamp;
    GradientSpace space = GradientSpace::Oklab;
    bool reverse = false;
    bool dither = true;
    vy::Curve angle;  // degrees
    vy::Curve centerX{50, {}};
    vy::Curve centerY{50, {}};
    vy::Curve scale{100, {}};
    vy::Curve aspect{100, {}};
    std::vector<GradientColorStop> colorStops;  // insertion order, at most 16
    std::vector<GradientOpacityStop> opacityStops;

    // The first stop with the id; nothing for id 0.
    GradientColorStop* FindColorStop(std::uint64_t id);
    const GradientColorStop* FindColorStop(std::uint64_t id) const;
    GradientOpacityStop* FindOpacityStop(std::uint64_t id);
    const GradientOpacityStop* FindOpacityStop(std::uint64_t id) const;

    // Indices of the stops by offset at the time; equal or unordered offsets keep storage order.
    std::vector<std::size_t> ColorOrder(std::int64_t time) const;
    std::vector<std::size_t> OpacityOrder(std::int64_t time) const;

    bool operator==(const Gradient&) const = default;
};

// One animatable value of a gradient, with what an editor needs to offer it.
struct GradientCurveEntry {
    std::wstring path;
    std::wstring label;
    double minimum = 0;
    double maximum = 100;
    double defaultValue = 0;
    double step = 0.3;
    bool percent = false;
    bool degrees = false;
};

// One past the largest id of either lane, 1 without stops; when the largest id is the last 64-bit
// value, the smallest id no stop holds.
std::uint64_t NextGradientStopId(const Gradient& gradient);
// The colour stop ids in list order, then the opacity stop ids; the two lists share one id space.
std::vector<std::uint64_t> GradientStopIds(const Gradient& gradient);

// Every value at the time, stops in storage order, nothing sorted or clamped.
vy::color::GradientRamp EvaluateGradient(const Gradient& gradient, std::int64_t time);

// Linear, clamped, dithered; colour stops 1 and 2 at 0 and 100, opacity stops 3 and 4 at 0 and 100.
Gradient MakeFlatGradient(double red, double green, double blue);
// As the flat gradient, fading out to 0 opacity at the end.
Gradient MakeFadeGradient(double red, double green, double blue);
// Black to white in sRGB, opaque.
Gradient MakeValueGradient();
// A black fade.
Gradient MakeDefaultGradient();

// Display names; values outside an enumeration give Linear, Clamp, Oklab and Linear.
const wchar_t* GradientShapeName(GradientShape shape);
const wchar_t* GradientRepeatName(GradientRepeat repeat);
const wchar_t* GradientSpaceName(GradientSpace space);
const wchar_t* StopInterpolationName(GradientStopInterpolation interpolation);
// Exact, case-sensitive display names; false leaves *out alone.
bool GradientShapeFromName(std::wstring_view name, GradientShape* out);
bool GradientRepeatFromName(std::wstring_view name, GradientRepeat* out);
bool GradientSpaceFromName(std::wstring_view name, GradientSpace* out);
bool StopInterpolationFromName(std::wstring_view name, GradientStopInterpolation* out);

// The curve a sub-path addresses: "Angle", "Center X", "Center Y", "Scale", "Aspect" (a single trailing "/"
// is ignored), "Color Stop <id>/Offset|Red|Green|Blue|Midpoint" or "Opacity Stop
// <id>/Offset|Opacity|Midpoint"; nothing for anything else.
vy::Curve* ResolveGradientCurve(Gradient& gradient, std::wstring_view path);
const vy::Curve* ResolveGradientCurve(const Gradient& gradient, std::wstring_view path);
// Geometry first, then each colour stop and each opacity stop in offset order at the time; a path
// follows its stop's id, a label its place.
std::vector<GradientCurveEntry> GradientCurvePaths(const Gradient& gradient, std::int64_t time);

// Each evaluates the whole gradient: sample a ramp from EvaluateGradient when many points share a time.
double GradientPositionCoordinate(const Gradient& gradient, std::int64_t time, double x, double y,
                                  double aspect);
std::array<double, 4> SampleGradient(const Gradient& gradient, std::int64_t time, double coordinate);
std::array<double, 4> SampleGradientAt(const Gradient& gradient, std::int64_t time, double x, double y,
                                           double aspect);
vy::Color GradientColorAt(const Gradient& gradient, std::int64_t time, double coordinate);
// Only the repeat mode and the reverse flag matter.
double NormalizeGradientCoordinate(const Gradient& gradient, double coordinate);

}  // namespace kvr::project
