#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "framework/core/Color.h"

namespace vy::color {

enum class GradientShape : std::uint32_t { Linear = 0, Radial = 1, Angular = 2, Reflected = 3, Diamond = 4 };
enum class GradientRepeat : std::uint32_t { Clamp = 0, Repeat = 1, Mirror = 2 };
enum class GradientSpace : std::uint32_t { Srgb = 0, Linear = 1, Oklab = 2 };
// How the segment from a stop to the next one blends.
enum class GradientStopInterpolation : std::uint32_t { Linear = 0, Smooth = 1, Hold = 2 };

struct GradientColorStopValue {
    double offset = 0;  // percent of the ramp
    double red = 0;     // sRGB-encoded, 0 to 1
    double green = 0;
    double blue = 0;
    double midpoint = 50;  // percent of the way to the next stop at which the blend is half done
    GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;

    bool operator==(const GradientColorStopValue&) const = default;
};

struct GradientOpacityStopValue {
    double offset = 0;
    double alpha = 100;  // percent
    double midpoint = 50;
    GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;

    bool operator==(const GradientOpacityStopValue&) const = default;
};

// A gradient with its geometry and stops fixed, as drawn at one time. Stops may be unsorted and share
// offsets.
struct GradientRamp {
    GradientShape shape = GradientShape::Linear;
    GradientRepeat repeat = GradientRepeat::Clamp;
    GradientSpace space = GradientSpace::Oklab;
    bool reverse = false;
    bool dither = true;   // read by the renderer only
    double angle = 0;     // degrees
    double centerX = 50;  // percent of the frame's width
    double centerY = 50;  // percent of the frame's height
    double scale = 100;   // percent of the frame height per run
    double aspect = 100;  // vertical distances are divided by aspect/100
    std::vector<GradientColorStopValue> colorStops;
    std::vector<GradientOpacityStopValue> opacityStops;

    bool operator==(const GradientRamp&) const = default;
};

// A colour's coordinates in a GradientSpace.
struct GradientCoords {
    double c0 = 0;
    double c1 = 0;
    double c2 = 0;
};

// Neither direction clamps: out-of-range channels pass through the transfer functions.
GradientCoords EncodeGradientColor(GradientSpace space, double r, double g, double b);
void DecodeGradientColor(GradientSpace space, GradientCoords coords, double* r, double* g, double* b);

// The unfolded ramp coordinate of a frame point (x, y in 0..1); frameAspect is width over height, and a value
// not above 0 counts as 1. Distances are measured in frame heights.
double GradientPositionCoordinate(const GradientRamp& ramp, double x, double y, double frameAspect);
// t folded by repeat and reverse into 0..1; a coordinate that is not finite folds as 0.
double NormalizeGradientCoordinate(const GradientRamp& ramp, double t);
// Red, green, blue (sRGB-encoded, unclamped) and alpha (0..1) at a folded coordinate. No colour stops give
// black, no opacity stops full opacity.
std::array<double, 4> SampleGradientRamp(const GradientRamp& ramp, double t);
std::array<double, 4> SampleGradientRampAt(const GradientRamp& ramp, double x, double y, double frameAspect);
vy::Color GradientRampColorAt(const GradientRamp& ramp, double t);

}  // namespace vy::color
