#include "framework/color/GradientRamp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vy::color {
namespace {

using Triple = std::array<double, 3>;

// Into the space the stops blend in, and back.
Triple ToSpace(GradientSpace space, const Triple& srgb) {
    switch (space) {
        case GradientSpace::Linear:
            return {SrgbToLinear(srgb[0]), SrgbToLinear(srgb[1]), SrgbToLinear(srgb[2])};
        case GradientSpace::Oklab:
            return LinearSrgbToOklab({SrgbToLinear(srgb[0]), SrgbToLinear(srgb[1]), SrgbToLinear(srgb[2])});
        default:
            return srgb;
    }
}

Triple FromSpace(GradientSpace space, const Triple& value) {
    Triple linear = value;
    switch (space) {
        case GradientSpace::Linear:
            break;
        case GradientSpace::Oklab:
            linear = OklabToLinearSrgb(value);
            break;
        default:
            return value;
    }
    return {LinearToSrgb(linear[0]), LinearToSrgb(linear[1]), LinearToSrgb(linear[2])};
}

// The weight of the right stop at t of the span, bent by the left stop's midpoint and interpolation.
double SpanWeight(double t, double midpoint, GradientStopInterpolation interpolation) {
    const double m = std::clamp(midpoint / 100, 0.001, 0.999);
    const double s = std::clamp(t <= m ? t / m * 0.5 : 0.5 + 0.5 * (t - m) / (1 - m), 0.0, 1.0);
    switch (interpolation) {
        case GradientStopInterpolation::Hold:
            return 0;
        case GradientStopInterpolation::Smooth:
            return 3 * s * s - 2 * s * s * s;
        default:
            return s;
    }
}

// Acts as if the stops were ordered stably by position, without sorting: this runs for every pixel.
// The callbacks take the end stop, or the left and right stop of the span with the right one's weight.
template <typename Stop, typename End, typename Mix>
void AtCoordinate(const std::vector<Stop>& stops, double u, End end, Mix mix) {
    std::size_t first = 0;
    std::size_t last = 0;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (stops[i].position < stops[first].position) first = i;
        if (stops[i].position >= stops[last].position) last = i;
    }
    if (stops.size() == 1 || u <= stops[first].position / 100) return end(stops[first]);
    if (u >= stops[last].position / 100) return end(stops[last]);
    std::size_t left = first;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i].position / 100 < u && stops[i].position >= stops[left].position) left = i;
    }
    std::size_t right = stops.size();
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i].position > stops[left].position &&
            (right == stops.size() || stops[i].position < stops[right].position)) {
            right = i;
        }
    }
    // Only positions that are not numbers leave no stop to the right.
    if (right == stops.size()) return end(stops[left]);
    const Stop& a = stops[left];
    const Stop& b = stops[right];
    const double p0 = a.position / 100;
    const double p1 = b.position / 100;
    const double t = p1 - p0 <= 1e-9 ? 1 : (u - p0) / (p1 - p0);
    mix(a, b, SpanWeight(t, a.midpoint, a.interpolation));
}

}  // namespace

double SrgbToLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double c) {
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

std::array<double, 3> LinearSrgbToOklab(const std::array<double, 3>& rgb) {
    const auto [r, g, b] = rgb;
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

std::array<double, 3> OklabToLinearSrgb(const std::array<double, 3>& lab) {
    const auto [L, a, b] = lab;
    const double l = std::pow(L + 0.3963377774 * a + 0.2158037573 * b, 3);
    const double m = std::pow(L - 0.1055613458 * a - 0.0638541728 * b, 3);
    const double s = std::pow(L - 0.0894841775 * a - 1.2914855480 * b, 3);
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

GradientSample SampleGradientRamp(const GradientRamp& ramp, double u) {
    GradientSample out{0, 0, 0, 1};
    if (!ramp.colorStops.empty()) {
        AtCoordinate(
            ramp.colorStops, u,
            [&](const GradientColorStopValue& s) {
                out = {s.red, s.green, s.blue, 1};
            },
            [&](const GradientColorStopValue& a, const GradientColorStopValue& b, double w) {
                const Triple x = ToSpace(ramp.space, {a.red, a.green, a.blue});
                const Triple y = ToSpace(ramp.space, {b.red, b.green, b.blue});
                const Triple mixed =
                    FromSpace(ramp.space,
                              {x[0] + (y[0] - x[0]) * w, x[1] + (y[1] - x[1]) * w, x[2] + (y[2] - x[2]) * w});
                out = {mixed[0], mixed[1], mixed[2], 1};
            });
    }
    if (!ramp.opacityStops.empty()) {
        double alpha = 1;
        AtCoordinate(
            ramp.opacityStops, u, [&](const GradientOpacityStopValue& s) { alpha = s.opacity / 100; },
            [&](const GradientOpacityStopValue& a, const GradientOpacityStopValue& b, double w) {
                alpha = a.opacity / 100 + (b.opacity / 100 - a.opacity / 100) * w;
            });
        out[3] = std::clamp(alpha, 0.0, 1.0);
    }
    return out;
}

double GradientPositionCoordinate(const GradientRamp& ramp, double x, double y, double aspect) {
    const double dx = (aspect > 0 ? aspect : 1) * (x - ramp.centerX / 100);
    const double dy = (y - ramp.centerY / 100) / std::max(ramp.aspect / 100, 0.01);
    const double a = ramp.angle * std::numbers::pi / -180;
    const double u = dx * std::cos(a) - dy * std::sin(a);
    const double v = dx * std::sin(a) + dy * std::cos(a);
    const double s = std::max(ramp.scale / 100, 0.001);
    switch (ramp.shape) {
        case GradientShape::Radial:
            return std::sqrt(u * u + v * v) / (s / 2);
        case GradientShape::Angular:
            return std::atan2(v, u) / (2 * std::numbers::pi) + 0.5;
        case GradientShape::Reflected:
            return std::abs(u) / (s / 2);
        case GradientShape::Diamond:
            return (std::abs(u) + std::abs(v)) / (s / 2);
        default:
            return u / s + 0.5;
    }
}

double NormalizeGradientCoordinate(const GradientRamp& ramp, double u) {
    if (!std::isfinite(u)) u = 0;
    double v = u;
    switch (ramp.repeat) {
        case GradientRepeat::Clamp:
            v = std::clamp(u, 0.0, 1.0);
            break;
        case GradientRepeat::Repeat:
            v = u - std::floor(u);
            break;
        case GradientRepeat::Mirror: {
            const double half = std::abs(u) / 2;
            const double t = half - std::floor(half);
            v = t <= 0.5 ? 2 * t : 2 - 2 * t;
            break;
        }
        default:
            break;
    }
    if (ramp.reverse) v = 1 - v;
    return std::clamp(v, 0.0, 1.0);
}

GradientSample SampleGradientRampAt(const GradientRamp& ramp, double x, double y, double aspect) {
    return SampleGradientRamp(
        ramp, NormalizeGradientCoordinate(ramp, GradientPositionCoordinate(ramp, x, y, aspect)));
}

vy::Color GradientRampColorAt(const GradientRamp& ramp, double u) {
    const GradientSample s = SampleGradientRamp(ramp, u);
    return {static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]),
            static_cast<float>(s[3])};
}

}  // namespace vy::color
