#pragma once

#include <string_view>

#include "framework/core/Geometry.h"
#include "framework/ui/FontFamily.h"

namespace vy::ui {

// The laid-out size of a text in interface units, usable before any renderer exists. A size of 0 or
// less takes the theme's size for the family; maxWidth is clamped to 1..1,000,000 and widths from
// 100,000 up measure one line. Results are cached per theme generation. Interface thread only.
vy::Size MeasureUiText(std::wstring_view text, float size, bool bold, float maxWidth, FontFamily family,
                       bool translate, bool italic);

namespace detail {

// The text engine's answer for already resolved arguments; empty when the text cannot be laid out.
struct MeasureRequest {
    std::wstring_view text;
    float size = 0;
    bool bold = false;
    bool italic = false;
    FontFamily family = kInterfaceFontFamily;
    float maxWidth = 0;
};
bool MeasureWithTextEngine(const MeasureRequest& request, vy::Size* out);

// Measurements made by the text engine since the process started; cache hits do not count.
uint64_t TextEngineMeasureCountForTesting();

}  // namespace detail

}  // namespace vy::ui
