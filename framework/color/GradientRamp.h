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

struct GradientColorStopValue {
    double offset = 0;  // percent of the ramp
    double red = 0;     // sRGB-encoded, 0..1
    double green = 0;
    double blue = 0;
    double midpoint = 50;  // percent of the way to the next stop where the blend is half done
    GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;
};

struct GradientOpacityStopValue {
    double offset = 0;
    double alpha = 100;  // percent
    double midpoint = 50;
    GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;
};

// A gradient at one time: fixed geometry and stops, in any order.
struct GradientRamp {
    GradientShape shape = GradientShape::Linear;
    GradientRepeat repeat = GradientRepeat::Clamp;
    GradientSpace space = GradientSpace::Oklab;
    bool reverse = false;
    bool dither = true;
    double angle = 0;
    double centerX = 50;
    double centerY = 50;
    double scale = 100;
    double aspect = 100;
    std::vector<GradientColorStopValue> colorStops;
    std::vector<GradientOpacityStopValue> opacityStops;
};

struct GradientCoords {
    double c0 = 0;
    double c1 = 0;
    double c2 = 0;
};

// The sRGB-encoded colour in the space, and back; neither clamps.
GradientCoords EncodeGradientColor(GradientSpace space, double r, double g, double b);
void DecodeGradientColor(GradientSpace space, GradientCoords coords, double* r, double* g, double* b);

// Red, green, blue (unclamped) and alpha (0..1) at ramp coordinate t, with neither repeat nor reverse.
std::array<double, 4> SampleGradientRamp(const GradientRamp& ramp, double t);
vy::Color GradientRampColorAt(const GradientRamp& ramp, double t);

}  // namespace vy::color
