#include "framework/color/GradientRamp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace vy::color {
namespace {

double DecodeSrgb(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double EncodeSrgb(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

using Matrix = std::array<std::array<double, 3>, 3>;

// The published Oklab forward matrices from linear sRGB.
constexpr Matrix kToLms{{{0.4122214708, 0.5363325363, 0.0514459929},
                         {0.2119034982, 0.6806995451, 0.1073969566},
                         {0.0883024619, 0.2817188376, 0.6299787005}}};
constexpr Matrix kToLab{{{0.2104542553, 0.7936177850, -0.0040720468},
                         {1.9779984951, -2.4285922050, 0.4505937099},
                         {0.0259040371, 0.7827717662, -0.8086757660}}};

// The way back uses the exact inverses of the forward matrices: the published ten-decimal inverses differ
// from them by up to 5e-8, which breaks a round trip by more than a colour edit can tolerate.
constexpr Matrix Inverse(const Matrix& m) {
    const double a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0],
                 h = m[2][1], i = m[2][2];
    const double ca = e * i - f * h, cb = -(d * i - f * g), cc = d * h - e * g;
    const double det = a * ca + b * cb + c * cc;
    return {{{ca / det, -(b * i - c * h) / det, (b * f - c * e) / det},
             {cb / det, (a * i - c * g) / det, -(a * f - c * d) / det},
             {cc / det, -(a * h - b * g) / det, (a * e - b * d) / det}}};
}
constexpr Matrix kFromLab = Inverse(kToLab);
constexpr Matrix kFromLms = Inverse(kToLms);

GradientCoords Apply(const Matrix& m, double x, double y, double z) {
    return {m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
            m[2][0] * x + m[2][1] * y + m[2][2] * z};
}

GradientCoords LinearToOklab(double r, double g, double b) {
    const GradientCoords lms = Apply(kToLms, r, g, b);
    return Apply(kToLab, std::cbrt(lms.c0), std::cbrt(lms.c1), std::cbrt(lms.c2));
}

void OklabToLinear(const GradientCoords& lab, double* r, double* g, double* b) {
    const GradientCoords lms = Apply(kFromLab, lab.c0, lab.c1, lab.c2);
    const GradientCoords rgb =
        Apply(kFromLms, lms.c0 * lms.c0 * lms.c0, lms.c1 * lms.c1 * lms.c1, lms.c2 * lms.c2 * lms.c2);
    *r = rgb.c0;
    *g = rgb.c1;
    *b = rgb.c2;
}

// Stop indices ordered by offset; equal offsets keep list order.
template <typename Stop>
std::vector<std::size_t> OrderByOffset(const std::vector<Stop>& stops) {
    std::vector<std::size_t> order(stops.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A NaN offset sorts first, so the comparison stays a strict weak order.
    const auto key = [&](std::size_t i) {
        const double offset = stops[i].offset;
        return std::isnan(offset) ? -INFINITY : offset;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    return order;
}

// Where t falls among the ordered stops: the left and right stop and the blend weight between them.
struct Segment {
    std::size_t left = 0;
    std::size_t right = 0;
    double weight = 0;
};

template <typename Stop>
Segment FindSegment(const std::vector<Stop>& stops, const std::vector<std::size_t>& order, double t) {
    const double first = stops[order.front()].offset / 100.0;
    const double last = stops[order.back()].offset / 100.0;
    if (order.size() == 1 || t <= first) return {order.front(), order.front(), 0};
    if (t >= last) return {order.back(), order.back(), 0};
    std::size_t k = 1;
    while (k + 1 < order.size() && !(t <= stops[order[k]].offset / 100.0)) ++k;
    const Stop& left = stops[order[k - 1]];
    const Stop& right = stops[order[k]];
    Segment segment{order[k - 1], order[k], 0};
    if (left.interpolation == GradientStopInterpolation::Hold) return segment;
    const double gap = right.offset / 100.0 - left.offset / 100.0;
    const double p = gap > 1e-9 ? (t - left.offset / 100.0) / gap : 1.0;
    const double m = std::clamp(left.midpoint / 100.0, 0.001, 0.999);
    double q = p <= m ? 0.5 * p / m : 0.5 + 0.5 * (p - m) / (1.0 - m);
    q = std::clamp(q, 0.0, 1.0);
    segment.weight = left.interpolation == GradientStopInterpolation::Smooth ? q * q * (3.0 - 2.0 * q) : q;
    return segment;
}

double Fold(const GradientRamp& ramp, double t) {
    if (!std::isfinite(t)) t = 0;
    switch (ramp.repeat) {
        case GradientRepeat::Clamp:
            t = std::clamp(t, 0.0, 1.0);
            break;
        case GradientRepeat::Repeat:
            t -= std::floor(t);
            break;
        case GradientRepeat::Mirror: {
            const double half = std::abs(t) / 2.0;
            const double f = half - std::floor(half);
            t = f <= 0.5 ? 2.0 * f : 2.0 - 2.0 * f;
            break;
        }
    }
    if (ramp.reverse) t = 1.0 - t;
    return std::clamp(t, 0.0, 1.0);
}

}  // namespace

GradientCoords EncodeGradientColor(GradientSpace space, double r, double g, double b) {
    switch (space) {
        case GradientSpace::Linear:
            return {DecodeSrgb(r), DecodeSrgb(g), DecodeSrgb(b)};
        case GradientSpace::Oklab:
            return LinearToOklab(DecodeSrgb(r), DecodeSrgb(g), DecodeSrgb(b));
        default:
            return {r, g, b};
    }
}

void DecodeGradientColor(GradientSpace space, GradientCoords coords, double* r, double* g, double* b) {
    double lr = coords.c0, lg = coords.c1, lb = coords.c2;
    switch (space) {
        case GradientSpace::Linear:
            break;
        case GradientSpace::Oklab:
            OklabToLinear(coords, &lr, &lg, &lb);
            break;
        default:
            if (r) *r = lr;
            if (g) *g = lg;
            if (b) *b = lb;
            return;
    }
    if (r) *r = EncodeSrgb(lr);
    if (g) *g = EncodeSrgb(lg);
    if (b) *b = EncodeSrgb(lb);
}

double GradientPositionCoordinate(const GradientRamp& ramp, double x, double y, double frameAspect) {
    const double aspect = frameAspect > 0 ? frameAspect : 1.0;
    const double dx = aspect * (x - ramp.centerX / 100.0);
    const double dy = (y - ramp.centerY / 100.0) / std::max(ramp.aspect / 100.0, 0.01);
    const double theta = ramp.angle * std::numbers::pi / 180.0;
    const double u = dx * std::cos(theta) + dy * std::sin(theta);
    const double v = -dx * std::sin(theta) + dy * std::cos(theta);
    const double s = std::max(ramp.scale / 100.0, 0.001);
    const double h = s / 2.0;
    switch (ramp.shape) {
        case GradientShape::Radial:
            return std::sqrt(u * u + v * v) / h;
        case GradientShape::Angular:
            return std::atan2(v, u) / (2.0 * std::numbers::pi) + 0.5;
        case GradientShape::Reflected:
            return std::abs(u) / h;
        case GradientShape::Diamond:
            return (std::abs(u) + std::abs(v)) / h;
        default:
            return u / s + 0.5;
    }
}

double NormalizeGradientCoordinate(const GradientRamp& ramp, double t) {
    return Fold(ramp, t);
}

std::array<double, 4> SampleGradientRamp(const GradientRamp& ramp, double t) {
    std::array<double, 4> out{0, 0, 0, 1};
    if (!ramp.colorStops.empty()) {
        const std::vector<std::size_t> order = OrderByOffset(ramp.colorStops);
        const Segment segment = FindSegment(ramp.colorStops, order, t);
        const auto encode = [&](std::size_t i) {
            const GradientColorStopValue& stop = ramp.colorStops[i];
            return EncodeGradientColor(ramp.space, stop.red, stop.green, stop.blue);
        };
        const GradientCoords a = encode(segment.left);
        const GradientCoords b = encode(segment.right);
        const double w = segment.weight;
        const GradientCoords mixed{std::fma(b.c0 - a.c0, w, a.c0), std::fma(b.c1 - a.c1, w, a.c1),
                                   std::fma(b.c2 - a.c2, w, a.c2)};
        DecodeGradientColor(ramp.space, mixed, &out[0], &out[1], &out[2]);
    }
    if (!ramp.opacityStops.empty()) {
        const std::vector<std::size_t> order = OrderByOffset(ramp.opacityStops);
        const Segment segment = FindSegment(ramp.opacityStops, order, t);
        const double a = ramp.opacityStops[segment.left].alpha / 100.0;
        const double b = ramp.opacityStops[segment.right].alpha / 100.0;
        out[3] = std::clamp(a + (b - a) * segment.weight, 0.0, 1.0);
    }
    return out;
}

std::array<double, 4> SampleGradientRampAt(const GradientRamp& ramp, double x, double y, double frameAspect) {
    return SampleGradientRamp(ramp, Fold(ramp, GradientPositionCoordinate(ramp, x, y, frameAspect)));
}

vy::Color GradientRampColorAt(const GradientRamp& ramp, double t) {
    const std::array<double, 4> c = SampleGradientRamp(ramp, t);
    return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
            static_cast<float>(c[3])};
}

}  // namespace vy::color
