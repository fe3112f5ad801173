#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vy {

// Non-premultiplied sRGB, nominally 0 to 1; stored as "r", "g", "b", "a".
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    // t is not clamped.
    Color Lerp(const Color& other, float t) const;

    bool operator==(const Color&) const = default;
};

struct Hsv {
    float hue = 0.0f;  // degrees
    float saturation = 0.0f;
    float value = 0.0f;
    float alpha = 1.0f;

    bool operator==(const Hsv&) const = default;
};

// The fixed label palette (media and marker labels, swatches, scope channels); it does not follow the theme.
enum class Swatch : int32_t {
    None = 0,
    Red = 1,
    Orange = 2,
    Yellow = 3,
    Green = 4,
    Teal = 5,
    Blue = 6,
    Purple = 7,
    Magenta = 8,
    Gray = 9,
};

Color HsvToRgb(const Hsv& hsv);
Hsv RgbToHsv(const Color& color);

// Out of range gives transparent black.
Color SwatchColor(Swatch swatch);
Color SwatchColor(int swatch);
// Translated; out of range gives the translated "None".
std::wstring SwatchName(Swatch swatch);
std::wstring SwatchName(int swatch);

// "#RRGGBB" when opaque, else "#RRGGBBAA"; channels are clamped.
std::wstring ColorToHex(const Color& color);
// Accepts 3, 4, 6 or 8 hex digits with an optional '#' and surrounding white space; a refused text leaves
// *out untouched.
bool ColorFromHex(std::wstring_view text, Color* out);

// Relative luminance of the linearized channels (alpha ignored), and the contrast ratio of two colours,
// (lighter + 0.05) / (darker + 0.05), in single precision.
float RelativeLuminance(const Color& color);
float ContrastRatio(const Color& first, const Color& second);

// The candidate with the higher contrast ratio against the background; a tie gives the first.
const Color& ReadableOn(const Color& background, const Color& first, const Color& second);
// As ReadableOn when that reaches a contrast of 4.5, else black or white by the background's luminance.
Color ReadableInkOn(const Color& background, const Color& first, const Color& second);

}  // namespace vy
