#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "editor/gfx/transitions/TransitionShaderConstants.h"

namespace kvr::testing {

using Rgba = std::array<float, 4>;

// A premultiplied picture whose values a half float holds exactly, different in every pixel and row, with a
// red marker along its top row so that a picture drawn upside down shows.
inline std::vector<Rgba> TransitionTestPicture(int width, int height, float seed) {
    const auto half = [](float v) { return static_cast<float>(static_cast<_Float16>(v)); };
    std::vector<Rgba> picture;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float a = half(0.35f + 0.6f * std::fmod(seed + 0.11f * x + 0.23f * y, 1.0f));
            const float red = y == 0 ? a : a * std::fmod(seed * 3 + 0.1f * x, 0.5f);
            picture.push_back({half(red), half(a * 0.1f * static_cast<float>(y)), half(a * seed), a});
        }
    }
    return picture;
}

// The "dissolve" transition on the CPU for one pixel whose two pictures read `outgoing` and `incoming`
// (premultiplied, as the shader samples them at the pixel); absent sides read transparent.
inline Rgba ReferenceDissolve(const Rgba& outgoing, const Rgba& incoming,
                              const gfx::TransitionShaderConstants& c) {
    const auto saturate = [](double x) { return std::clamp(x, 0.0, 1.0); };
    const auto ease = [&](double t) {
        const double x = saturate(t);
        return x * x * (3 - 2 * x);
    };
    const Rgba none = {0, 0, 0, 0};
    const Rgba a = c.hasOutgoing > 0.5f ? outgoing : none;
    const Rgba b = c.hasIncoming > 0.5f ? incoming : none;
    if (c.progress <= 0) return a;
    if (c.progress >= 1) return b;
    const double p = saturate(c.progress);
    const double scale = 0.18 + 0.82 * std::max(static_cast<double>(c.intensity), 0.0);
    const double curve = c.params[0];
    const double shaped = curve > 0.5 && curve < 1.5 ? ease(p) : p;
    Rgba plain;
    for (int i = 0; i < 4; ++i) plain[i] = static_cast<float>(a[i] + (b[i] - a[i]) * shaped);
    if (curve >= 1.5) {
        const double lift = 1 + 0.18 * 16 * p * p * (1 - p) * (1 - p) * std::min(a[3], b[3]);
        for (int i = 0; i < 3; ++i) plain[i] = static_cast<float>(plain[i] * lift);
    }
    const double dip = saturate(c.params[1] * scale);
    if (dip <= 0) return plain;
    const double hold = std::min(c.params[3] * scale, 1.0) * 0.35;
    const double outPoint = std::max(0.5 - hold / 2, 0.001);
    const double inPoint = std::min(0.5 + hold / 2, 0.999);
    const double wOut = 1 - ease(saturate(p / outPoint));
    const double wIn = ease(saturate((p - inPoint) / (1 - inPoint)));
    const double wDip = saturate(1 - wOut - wIn);
    const double coverage = a[3] + (b[3] - a[3]) * ease(p);
    const double grey = saturate(c.params[2]);
    Rgba result;
    for (int i = 0; i < 4; ++i) {
        const double dipColor = i == 3 ? coverage : grey * coverage;
        const double dipped = a[i] * wOut + b[i] * wIn + dipColor * wDip;
        result[i] = static_cast<float>(plain[i] + (dipped - plain[i]) * dip);
    }
    return result;
}

// Designs whose samples all fall on the pixel: a linear "wipe" without a border, "safeCircle" and
// "thresholdShift", for one pixel at (u, v) whose pictures read `outgoing` and `incoming` there.
enum class EdgeDesign { Wipe, SafeCircle, ThresholdShift };

inline Rgba ReferenceEdgeDesign(EdgeDesign design, const Rgba& outgoing, const Rgba& incoming, double u,
                                double v, const gfx::TransitionShaderConstants& c) {
    constexpr double kPi = 3.14159265358979323846;
    const auto saturate = [](double x) { return std::clamp(x, 0.0, 1.0); };
    const auto smoothstep = [&](double e0, double e1, double x) {
        const double t = saturate((x - e0) / (e1 - e0));
        return t * t * (3 - 2 * t);
    };
    const Rgba none = {0, 0, 0, 0};
    const Rgba a = c.hasOutgoing > 0.5f ? outgoing : none;
    const Rgba b = c.hasIncoming > 0.5f ? incoming : none;
    const bool paired = c.hasOutgoing > 0.5f && c.hasIncoming > 0.5f;
    const double p = saturate(c.progress);
    const double bell = std::max(std::sin(p * kPi), 0.0);
    const double aspect = c.aspect;
    const double axisX = aspect >= 1 ? aspect : 1.0;
    const double axisY = aspect >= 1 ? 1.0 : 1.0 / std::max(aspect, 0.0001);
    const double cx = (u - 0.5) * axisX;
    const double cy = (v - 0.5) * axisY;
    const auto blend = [](const Rgba& x, const Rgba& y, double w) {
        Rgba r;
        for (int i = 0; i < 4; ++i) r[i] = static_cast<float>(x[i] + (y[i] - x[i]) * w);
        return r;
    };
    if (design == EdgeDesign::Wipe) {
        const double e = p * p * (3 - 2 * p);
        const double dx = std::cos(c.params[1]);
        const double dy = -std::sin(c.params[1]);
        const double soft = std::max<double>(c.params[2], 0.5 / std::min(c.outputWidth, c.outputHeight));
        const double reach = 0.5 * (std::abs(dx) * axisX + std::abs(dy) * axisY) + soft;
        const double d = cx * dx + cy * dy - (-reach + 2 * reach * e);
        return blend(a, b, 1 - smoothstep(-soft, soft, d));
    }
    if (design == EdgeDesign::SafeCircle) {
        const double soft = std::max(c.params[0] * 0.002, 0.5 / c.outputHeight);
        const double radius = std::abs(p - 0.5) * 2 * std::max(aspect, 1.0) - 0.07 * bell;
        const double open = 1 - smoothstep(radius - soft, radius + soft, std::hypot(cx, cy));
        const Rgba& picture = paired ? (p < 0.5 ? a : b) : (c.hasOutgoing > 0.5f ? a : b);
        return blend(none, picture, open);
    }
    const double edge = 1.04 - 1.08 * p;
    const double width = std::max(c.params[0] / 3840.0, 0.5 / c.outputWidth);
    Rgba color = blend(a, b, smoothstep(edge - width, edge + width, u));
    const double d = std::abs(u - edge) / width;
    const double ink[3] = {220, 230, 210};
    for (int i = 0; i < 3; ++i) {
        const double light = std::pow(ink[i] / 255, 2.2) * std::exp(-d) * bell + std::exp(-4 * d) * bell;
        color[i] = static_cast<float>(color[i] + light * color[3]);
    }
    return color;
}

}  // namespace kvr::testing
