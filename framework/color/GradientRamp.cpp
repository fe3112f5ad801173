#include "framework/color/GradientRamp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace vy::color {
namespace {

double DecodeSrgb(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double EncodeSrgb(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// Indices of the stops in ascending offset order; equal offsets keep list order.
template <typename Stop>
std::vector<std::size_t> OffsetOrder(const std::vector<Stop>& stops) {
    std::vector<std::size_t> order(stops.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return stops[a].offset < stops[b].offset; });
    return order;
}

struct Segment {
    std::size_t left = 0;
    std::size_t right = 0;
    double weight = 0;
};

// The two stops around t and how far the blend has gone, following the left stop's midpoint and
// interpolation; at or beyond an end both are that end.
template <typename Stop>
Segment FindSegment(const std::vector<Stop>& stops, const std::vector<std::size_t>& order, double t) {
    const auto position = [&](std::size_t i) { return stops[order[i]].offset / 100.0; };
    const std::size_t last = order.size() - 1;
    if (order.size() == 1 || t <= position(0)) return {order[0], order[0], 0};
    if (t >= position(last)) return {order[last], order[last], 0};
    std::size_t i = 1;
    while (i < last && t > position(i)) ++i;
    const Stop& left = stops[order[i - 1]];
    const double gap = position(i) - position(i - 1);
    const double p = gap > 1e-9 ? (t - position(i - 1)) / gap : 1.0;
    double w = 0;
    if (left.interpolation != GradientStopInterpolation::Hold) {
        const double m = std::clamp(left.midpoint / 100.0, 0.001, 0.999);
        const double q = std::clamp(p <= m ? 0.5 * p / m : 0.5 + 0.5 * (p - m) / (1 - m), 0.0, 1.0);
        w = left.interpolation == GradientStopInterpolation::Smooth ? q * q * (3 - 2 * q) : q;
    }
    return {order[i - 1], order[i], w};
}

}  // namespace

GradientCoords EncodeGradientColor(GradientSpace space, double r, double g, double b) {
    if (space == GradientSpace::Srgb) return {r, g, b};
    const double lr = DecodeSrgb(r);
    const double lg = DecodeSrgb(g);
    const double lb = DecodeSrgb(b);
    if (space == GradientSpace::Linear) return {lr, lg, lb};
    const double l = std::cbrt(0.4122214708 * lr + 0.5363325363 * lg + 0.0514459929 * lb);
    const double m = std::cbrt(0.2119034982 * lr + 0.6806995451 * lg + 0.1073969566 * lb);
    const double s = std::cbrt(0.0883024619 * lr + 0.2817188376 * lg + 0.6299787005 * lb);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

void DecodeGradientColor(GradientSpace space, GradientCoords coords, double* r, double* g, double* b) {
    double lr = coords.c0;
    double lg = coords.c1;
    double lb = coords.c2;
    if (space == GradientSpace::Srgb) {
        *r = lr;
        *g = lg;
        *b = lb;
        return;
    }
    if (space == GradientSpace::Oklab) {
        const double l = std::pow(coords.c0 + 0.3963377774 * coords.c1 + 0.2158037573 * coords.c2, 3);
        const double m = std::pow(coords.c0 - 0.1055613458 * coords.c1 - 0.0638541728 * coords.c2, 3);
        const double s = std::pow(coords.c0 - 0.0894841775 * coords.c1 - 1.2914855480 * coords.c2, 3);
        lr = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
        lg = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
        lb = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    }
    *r = EncodeSrgb(lr);
    *g = EncodeSrgb(lg);
    *b = EncodeSrgb(lb);
}

std::array<double, 4> SampleGradientRamp(const GradientRamp& ramp, double t) {
    std::array<double, 4> out = {0, 0, 0, 1};
    if (!ramp.colorStops.empty()) {
        const auto order = OffsetOrder(ramp.colorStops);
        const Segment segment = FindSegment(ramp.colorStops, order, t);
        const auto& a = ramp.colorStops[segment.left];
        const auto& b = ramp.colorStops[segment.right];
        const GradientCoords ca = EncodeGradientColor(ramp.space, a.red, a.green, a.blue);
        const GradientCoords cb = EncodeGradientColor(ramp.space, b.red, b.green, b.blue);
        const double w = segment.weight;
        const GradientCoords mixed{std::fma(cb.c0 - ca.c0, w, ca.c0), std::fma(cb.c1 - ca.c1, w, ca.c1),
                                   std::fma(cb.c2 - ca.c2, w, ca.c2)};
        DecodeGradientColor(ramp.space, mixed, &out[0], &out[1], &out[2]);
    }
    if (!ramp.opacityStops.empty()) {
        const auto order = OffsetOrder(ramp.opacityStops);
        const Segment segment = FindSegment(ramp.opacityStops, order, t);
        const double a = ramp.opacityStops[segment.left].alpha / 100.0;
        const double b = ramp.opacityStops[segment.right].alpha / 100.0;
        out[3] = std::clamp(a + (b - a) * segment.weight, 0.0, 1.0);
    }
    return out;
}

vy::Color GradientRampColorAt(const GradientRamp& ramp, double t) {
    const std::array<double, 4> c = SampleGradientRamp(ramp, t);
    return vy::Color{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                     static_cast<float>(c[3])};
}

}  // namespace vy::color
