#include "framework/look/LookMath.h"

#include <algorithm>

namespace vy::look {
namespace {

float HueChannel(float h, float k) {
    return Sat(std::abs(Frac(h + k) * 6.0f - 3.0f) - 1.0f);
}

float SoftLightChannel(float base, float blend) {
    if (blend < 0.5f) return base - (1.0f - 2.0f * blend) * base * (1.0f - base);
    const float d =
        base < 0.25f ? ((16.0f * base - 12.0f) * base + 4.0f) * base : std::sqrt(std::max(base, 0.0f));
    return base + (2.0f * blend - 1.0f) * (d - base);
}

}  // namespace

float Luma(const LookColor& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

LookColor HueColor(float degrees) {
    const float h = Frac(degrees / 360.0f);
    return {HueChannel(h, 1.0f), HueChannel(h, 2.0f / 3.0f), HueChannel(h, 1.0f / 3.0f)};
}

LookColor HsvToRgb(float h, float s, float v) {
    return {v * Lerp(1.0f, HueChannel(h, 1.0f), s), v * Lerp(1.0f, HueChannel(h, 2.0f / 3.0f), s),
            v * Lerp(1.0f, HueChannel(h, 1.0f / 3.0f), s)};
}

LookColor RgbToHsv(const LookColor& c) {
    const float mx = std::max({c.r, c.g, c.b});
    const float d = mx - std::min({c.r, c.g, c.b});
    float h = 0.0f;
    if (d > 1e-10f) {
        if (c.r == mx)
            h = Frac((c.g - c.b) / d / 6.0f);
        else if (c.g == mx)
            h = ((c.b - c.r) / d + 2.0f) / 6.0f;
        else
            h = ((c.r - c.g) / d + 4.0f) / 6.0f;
    }
    const float s = mx <= 1e-10f ? 0.0f : d / mx;
    return {h, s, mx};
}

LookColor SoftLight(const LookColor& base, const LookColor& blend) {
    return {SoftLightChannel(base.r, blend.r), SoftLightChannel(base.g, blend.g),
            SoftLightChannel(base.b, blend.b)};
}

float LinearToLogC(float x) {
    const float v = std::max(x, 0.0f);
    return v > 0.010591f ? 0.247190f * std::log10(5.555556f * v + 0.052272f) + 0.385537f
                         : 5.367655f * v + 0.092809f;
}

float LogCToLinear(float t) {
    if (t > 0.149658f) return (std::exp2((t - 0.385537f) / 0.247190f * 3.321928f) - 0.052272f) / 5.555556f;
    return (t - 0.092809f) / 5.367655f;
}

float LookSkinWeight(const LookColor& c) {
    const LookColor hsv = RgbToHsv({Sat(c.r), Sat(c.g), Sat(c.b)});
    const float distance = std::abs(Frac(hsv.r - 0.07f + 0.5f) - 0.5f) * 2.0f;
    return (1.0f - Smoothstep(0.06f, 0.22f, distance)) * Smoothstep(0.10f, 0.30f, hsv.g);
}

}  // namespace vy::look
