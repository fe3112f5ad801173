#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Curve.h"

namespace kvr::project {

enum class GradientShape : std::uint32_t { Linear = 0, Radial = 1, Angular = 2, Reflected = 3, Diamond = 4 };
enum class GradientRepeat : std::uint32_t { Clamp = 0, Repeat = 1, Mirror = 2 };
enum class GradientSpace : std::uint32_t { Srgb = 0, Linear = 1, Oklab = 2 };
enum class GradientStopInterpolation : std::uint32_t { Linear = 0, Smooth = 1, Hold = 2 };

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

// The colour the ramp shows at t (0 to 1 along the stops, whose offsets are percent): the ends hold,
// neighbouring stops mix in the gradient's interpolation space by the lower stop's midpoint and
// interpolation, and the result is display sRGB (red, green, blue). Black without stops. Repeat,
// reverse and geometry are the caller's.
std::array<double, 3> GradientColorAt(const Gradient& gradient, double t, std::int64_t time);

}  // namespace kvr::project
