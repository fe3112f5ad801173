#pragma once

#include <cmath>

namespace vy::look {

// A colour triple between look functions: straight linear-light RGB.
struct LookColor {
    float r = 0;
    float g = 0;
    float b = 0;

    bool operator==(const LookColor&) const = default;
};

// The notation every look section shares, in 32-bit float. Sat maps NaN to 0, so a bad coordinate reads the
// edge instead of reaching an integer conversion.
inline float Sat(float x) {
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}
inline float Frac(float x) {
    return x - std::floor(x);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline LookColor Lerp(const LookColor& a, const LookColor& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)};
}
// 0 where a equals b.
inline float Smoothstep(float a, float b, float x) {
    if (a == b) return 0.0f;
    const float t = Sat((x - a) / (b - a));
    return t * t * (3.0f - 2.0f * t);
}

// Rec.709 luma.
float Luma(const LookColor& c);
// The fully saturated colour of a hue in degrees.
LookColor HueColor(float degrees);
// Hue as a fraction of a turn.
LookColor HsvToRgb(float h, float s, float v);
// Hue (0..1), saturation and value; grey gives hue 0 and saturation 0.
LookColor RgbToHsv(const LookColor& c);
LookColor SoftLight(const LookColor& base, const LookColor& blend);
// ARRI LogC at EI 800.
float LinearToLogC(float x);
float LogCToLinear(float t);
// How much a pixel reads as skin, from the untouched pass input.
float LookSkinWeight(const LookColor& c);

}  // namespace vy::look
