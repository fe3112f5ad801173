#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "framework/core/Color.h"

namespace vy::color {

enum class GradientShape : std::uint32_t { Linear = 0, Radial = 1, Angular = 2, Reflected = 3, Diamond = 4 };
enum class GradientRepeat : std::uint32_t { Clamp = 0, Repeat = 1, Mirror = 2 };
enum class GradientSpace : std::uint32_t { Srgb = 0, Linear = 1, Oklab = 2 };
enum class GradientStopInterpolation : std::uint32_t { Linear = 0, Smooth = 1, Hold = 2 };

// Positions and midpoints in percent, colour components 0 to 1 sRGB.
struct GradientColorStopValue {
    double position = 0;
    double red = 1;
    double green = 1;
    double blue = 1;
    double midpoint = 50;
    GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;

    bool operator==(const GradientColorStopValue&) const = default;
};

struct GradientOpacityStopValue {
    double position = 0;
    double opacity = 100;  // percent
    double midpoint = 50;
    GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;

    bool operator==(const GradientOpacityStopValue&) const = default;
};

// A gradient at one time; the stops in any order.
struct GradientRamp {
    GradientShape shape = GradientShape::Linear;
    GradientRepeat repeat = GradientRepeat::Clamp;
    GradientSpace space = GradientSpace::Srgb;
    bool reverse = false;
    bool dither = false;
    double angle = 0;  // degrees
    double centerX = 50;
    double centerY = 50;
    double scale = 100;
    double aspect = 100;
    std::vector<GradientColorStopValue> colorStops;
    std::vector<GradientOpacityStopValue> opacityStops;

    bool operator==(const GradientRamp&) const = default;
};

// Red, green, blue and alpha, 0 to 1.
using GradientSample = std::array<double, 4>;

// No repeat and no reverse applied.
GradientSample SampleGradientRamp(const GradientRamp& ramp, double u);
// (x, y) relative to the frame, 0 to 1; aspect is the frame's width over height, 1 when not above 0.
double GradientPositionCoordinate(const GradientRamp& ramp, double x, double y, double aspect);
// Repeat mode, then reverse, then clamped to 0..1; a coordinate that is not finite counts as 0.
double NormalizeGradientCoordinate(const GradientRamp& ramp, double u);
GradientSample SampleGradientRampAt(const GradientRamp& ramp, double x, double y, double aspect);
vy::Color GradientRampColorAt(const GradientRamp& ramp, double u);

// The published OKLab transform over linear-light sRGB.
std::array<double, 3> LinearSrgbToOklab(const std::array<double, 3>& rgb);
std::array<double, 3> OklabToLinearSrgb(const std::array<double, 3>& lab);
double SrgbToLinear(double c);
double LinearToSrgb(double c);

}  // namespace vy::color
