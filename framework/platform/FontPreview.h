#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vy::platform {

// A text sample drawn in its own font: rows top to bottom, each pixel premultiplied B, G, R, A.
struct FontPreviewBitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    bool legible = true;
};

// One line of text in the family, pixelHeight tall and at most 2048 pixels wide, on a transparent
// background; color is 0xAARRGGBB. Empty when nothing can be drawn.
std::optional<FontPreviewBitmap> RasterizeFontPreview(const std::wstring& family, const std::wstring& text,
                                                      float pixelHeight, uint32_t color);

// Whether a carried family ("Urbanist", "Satoshi", "Silkscreen", the DOS families, "JetBrains Mono")
// has a glyph for every character of the text; tabs and line breaks are ignored. The first character
// without one goes to firstMissing (0 otherwise). False for any other family.
bool EmbeddedFontSupportsText(std::wstring_view family, std::wstring_view text,
                              uint32_t* firstMissing = nullptr);

}  // namespace vy::platform
