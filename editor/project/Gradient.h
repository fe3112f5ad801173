#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/color/GradientRamp.h"
#include "framework/core/Curve.h"

namespace kvr::project {

using GradientShape = vy::color::GradientShape;
using GradientRepeat = vy::color::GradientRepeat;
using GradientSpace = vy::color::GradientSpace;
using GradientStopInterpolation = vy::color::GradientStopInterpolation;

// Every position and channel of a stop can be keyframed.
struct GradientColorStop {
    std::uint64_t id = 0;  // unique within the gradient
    vy::Curve offset;
    vy::Curve red;
    vy::Curve green;
    vy::Curve blue;
    vy::Curve midpoint;
    GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;

    bool operator==(const GradientColorStop&) const = default;
};

struct GradientOpacityStop {
    std::uint64_t id = 0;
    vy::Curve offset;
    vy::Curve alpha;
    vy::Curve midpoint;
    GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;

    bool operator==(const GradientOpacityStop&) const = default;
};

struct Gradient {
    GradientShape shape = GradientShape::Linear;
    GradientRepeat repeat = GradientRepeat::Clamp;
    GradientSpace space = GradientSpace::Srgb;
    bool reverse = false;
    bool dither = false;
    vy::Curve angle;
    vy::Curve centerX;
    vy::Curve centerY;
    vy::Curve scale;
    vy::Curve aspect;
    std::vector<GradientColorStop> colorStops;  // compared in order
    std::vector<GradientOpacityStop> opacityStops;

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

// A linear, clamped, dithered Oklab gradient of one colour (components 0 to 1), opaque at both ends.
Gradient MakeFlatGradient(double red, double green, double blue);

// The curve a sub-path addresses: "Angle", "Center X", "Center Y", "Scale", "Aspect" (a single trailing "/"
// is ignored), "Color Stop <id>/Offset|Red|Green|Blue|Midpoint" or "Opacity Stop
// <id>/Offset|Opacity|Midpoint"; nothing for anything else.
vy::Curve* ResolveGradientCurve(Gradient& gradient, std::wstring_view path);
const vy::Curve* ResolveGradientCurve(const Gradient& gradient, std::wstring_view path);
// Geometry first, then each colour stop and each opacity stop in offset order at the time; a path
// follows its stop's id, a label its place.
std::vector<GradientCurveEntry> GradientCurvePaths(const Gradient& gradient, std::int64_t time);

}  // namespace kvr::project
