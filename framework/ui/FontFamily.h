#pragma once

#include <cstdint>

namespace vy::ui {

// 0 the theme's interface family, 1 its monospaced family; higher handles name document families.
using FontFamily = uint16_t;

inline constexpr FontFamily kInterfaceFontFamily = 0;
inline constexpr FontFamily kMonoFontFamily = 1;

}  // namespace vy::ui
