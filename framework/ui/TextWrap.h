#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/ui/FontFamily.h"

namespace vy::ui {

// Breaks a text into lines no wider than maxWidth as MeasureUiText measures them; the text itself is
// not translated, `translate` only tells the measurer whether to measure its translation. A width of
// 0 or less gives the whole text as one line; a word wider than the width is split between characters.
std::vector<std::wstring> WrapUiText(std::wstring_view text, float size, float maxWidth, bool bold,
                                     FontFamily family, bool translate);

}  // namespace vy::ui
