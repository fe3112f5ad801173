#include "framework/core/Color.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <iterator>

#include "framework/base/UiText.h"

namespace vy {
namespace {

struct SwatchEntry {
    const wchar_t* name;
    uint32_t rgb;
};

constexpr SwatchEntry kSwatches[] = {
    {L"None", 0},           {L"Red", 0xE5484D},  {L"Orange", 0xF76B15}, {L"Yellow", 0xFFC53D},
    {L"Green", 0x46A758},   {L"Teal", 0x00A2C7}, {L"Blue", 0x3E63DD},   {L"Purple", 0x8E4EC6},
    {L"Magenta", 0xD6409F}, {L"Gray", 0x8D8D8D},
};

bool InSwatchRange(int swatch) {
    return swatch >= 0 && swatch < static_cast<int>(std::size(kSwatches));
}

float Linearized(float c) {
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

unsigned ChannelByte(float c) {
    return static_cast<unsigned>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

float RelativeLuminance(const Color& c) {
    return 0.2126f * Linearized(c.r) + 0.7152f * Linearized(c.g) + 0.0722f * Linearized(c.b);
}

float ContrastRatio(const Color& x, const Color& y) {
    const float lx = RelativeLuminance(x);
    const float ly = RelativeLuminance(y);
    return (std::max(lx, ly) + 0.05f) / (std::min(lx, ly) + 0.05f);
}

Color Color::Lerp(const Color& other, float t) const {
    return {std::fma(other.r - r, t, r), std::fma(other.g - g, t, g), std::fma(other.b - b, t, b),
            std::fma(other.a - a, t, a)};
}

Color HsvToRgb(const Hsv& hsv) {
    const float h = std::fmod(std::fmod(hsv.hue, 360.0f) + 360.0f, 360.0f);
    const float s = std::clamp(hsv.saturation, 0.0f, 1.0f);
    const float v = std::clamp(hsv.value, 0.0f, 1.0f);
    const float c = v * s;
    const float x = c * (1.0f - std::fabs(h / 60.0f - 2.0f * std::trunc(h / 120.0f) - 1.0f));
    const float m = v - c;
    float r = c, g = 0.0f, b = x;
    if (h < 60.0f) {
        r = c, g = x, b = 0.0f;
    } else if (h < 120.0f) {
        r = x, g = c, b = 0.0f;
    } else if (h < 180.0f) {
        r = 0.0f, g = c, b = x;
    } else if (h < 240.0f) {
        r = 0.0f, g = x, b = c;
    } else if (h < 300.0f) {
        r = x, g = 0.0f, b = c;
    }
    return {r + m, g + m, b + m, hsv.alpha};
}

Hsv RgbToHsv(const Color& color) {
    const float max = std::max({color.r, color.g, color.b});
    const float min = std::min({color.r, color.g, color.b});
    const float d = max - min;
    float hue = 0.0f;
    if (d > 1e-6f) {
        if (color.r == max) {
            hue = 60.0f * std::fmod((color.g - color.b) / d, 6.0f);
        } else if (color.g == max) {
            hue = 60.0f * ((color.b - color.r) / d + 2.0f);
        } else {
            hue = 60.0f * ((color.r - color.g) / d + 4.0f);
        }
        if (hue < 0.0f) hue += 360.0f;
    }
    return {hue, max == 0.0f ? 0.0f : d / max, max, color.a};
}

Color SwatchColor(Swatch swatch) {
    return SwatchColor(static_cast<int>(swatch));
}

Color SwatchColor(int swatch) {
    if (!InSwatchRange(swatch) || swatch == 0) return {0.0f, 0.0f, 0.0f, 0.0f};
    const uint32_t rgb = kSwatches[swatch].rgb;
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

std::wstring SwatchName(Swatch swatch) {
    return SwatchName(static_cast<int>(swatch));
}

std::wstring SwatchName(int swatch) {
    return TranslateUiText(kSwatches[InSwatchRange(swatch) ? swatch : 0].name);
}

std::wstring ColorToHex(const Color& color) {
    wchar_t buffer[16];
    if (color.a >= 1.0f) {
        std::swprintf(buffer, std::size(buffer), L"#%02X%02X%02X", ChannelByte(color.r), ChannelByte(color.g),
                      ChannelByte(color.b));
    } else {
        std::swprintf(buffer, std::size(buffer), L"#%02X%02X%02X%02X", ChannelByte(color.r),
                      ChannelByte(color.g), ChannelByte(color.b), ChannelByte(color.a));
    }
    return buffer;
}

bool ColorFromHex(std::wstring_view text, Color* out) {
    if (out == nullptr) return false;
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back()))) text.remove_suffix(1);
    if (text.empty()) return false;
    if (text.front() == L'#') text.remove_prefix(1);
    const size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    int digits[8] = {};
    for (size_t i = 0; i < n; ++i) {
        digits[i] = HexDigit(text[i]);
        if (digits[i] < 0) return false;
    }
    int bytes[4] = {0, 0, 0, 255};
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    for (size_t i = 0; i < channels; ++i) {
        bytes[i] = shortForm ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
    }
    *out = {static_cast<float>(bytes[0]) / 255.0f, static_cast<float>(bytes[1]) / 255.0f,
            static_cast<float>(bytes[2]) / 255.0f, static_cast<float>(bytes[3]) / 255.0f};
    return true;
}

const Color& ReadableOn(const Color& background, const Color& first, const Color& second) {
    return ContrastRatio(background, second) > ContrastRatio(background, first) ? second : first;
}

Color ReadableInkOn(const Color& background, const Color& first, const Color& second) {
    const Color& chosen = ReadableOn(background, first, second);
    if (ContrastRatio(background, chosen) >= 4.5f) return chosen;
    return RelativeLuminance(background) > 0.18f ? Color{0.0f, 0.0f, 0.0f, 1.0f}
                                                 : Color{1.0f, 1.0f, 1.0f, 1.0f};
}

}  // namespace vy
