#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/Theme.h"

namespace vy {

struct ThemeAccentChoice {
    std::string_view id;
    std::wstring_view name;  // English, translated when shown
    Color color;
};

// The theme's own accent as "preset", then three alternatives fixed per theme id.
std::array<ThemeAccentChoice, 4> ThemeAccentChoicesFor(std::string_view themeId);
bool ThemeAccentKnown(std::string_view themeId, std::string_view accentId);
// Applies one of the selected theme's accent choices; false, changing nothing, for an unknown choice or
// when no registered theme is selected.
bool SelectThemeAccent(std::string_view accentId);
const std::string& SelectedThemeAccentId();
Color PlayingTabTitleColor(const Theme& theme, double t);

// The system's preferred text size, 0 to 11 from the smallest; 7 and up are accessibility sizes.
enum class TextSizeCategory : int32_t {};

inline constexpr float kMinUiScale = 0.75f;
inline constexpr float kMaxUiScale = 2.0f;
inline constexpr std::array<float, 8> kUiScaleSteps = {0.75f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f, 2.0f};

float UiScale();
// Limits to 0.75..2.0 (not-a-number gives 2.0) and rescales the active theme; notifies nobody.
void SetUiScale(float scale);
float SteppedUiScale(float scale, int steps);
std::wstring UiScaleLabel(float scale);
float UiScaleForTextSizeCategory(TextSizeCategory category);
bool IsAccessibilityTextSize(TextSizeCategory category);

// Stores the system's increase-contrast and motion settings, rebuilds the active theme and notifies.
void SetSystemAccessibilityState(bool highContrast, bool motionEnabled);
void RefreshSystemAccessibilitySettings();
bool SystemHighContrast();
bool SystemMotionEnabled();

namespace detail {

// The theme with its accent fields derived from the colour, as a non-preset accent choice applies them.
Theme ThemeWithAccent(const Theme& theme, const Color& accent);
// The active theme from the base theme: scaled, then with the high-contrast overrides when asked.
void ScaleTheme(const Theme& base, float scale, Theme& active);
void ApplyHighContrast(Theme& active);

}  // namespace detail

}  // namespace vy
