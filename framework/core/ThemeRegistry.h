#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "framework/base/ThemeSelection.h"
#include "framework/core/Theme.h"

// Process-wide theme state. Interface thread only: nothing here takes a lock, and worker code copies
// the theme values it needs before it starts.
namespace vy {

inline constexpr std::string_view kMachiThemeId = "machi";
inline constexpr std::string_view kBlackThemeId = "black";
inline constexpr std::string_view kPurpleStudioThemeId = "purple-studio";
inline constexpr std::string_view kPrismThemeId = "prism";
inline constexpr std::string_view kRainbowThemeId = "rainbow";
inline constexpr std::string_view kEmoThemeId = "emo";
inline constexpr std::string_view kCreamyThemeId = "creamy";
inline constexpr std::string_view kWin31ThemeId = "win31";
inline constexpr std::string_view kWin31MidnightThemeId = "win31-midnight";
inline constexpr std::string_view kWin31HotdogThemeId = "win31-hotdog";
inline constexpr std::string_view kMacintoshThemeId = "macintosh";
inline constexpr std::string_view kMacintoshDarkThemeId = "macintosh-dark";
inline constexpr std::string_view kThemeAccentPresetId = "preset";

// The active theme: scaled by the interface scale and adjusted for system high contrast.
const Theme& GetTheme();
// The theme last applied, unscaled.
const Theme& BaseTheme();
// Grows by one on every change notification; caches of theme-derived layout compare against it.
uint64_t ThemeGeneration();

std::span<const NamedTheme> RegisteredThemes();
// Appends, or replaces the entry with the same id in place; false for an empty id or name.
bool RegisterTheme(NamedTheme entry);
// False for an unknown id. Selecting another theme resets the accent to "preset".
bool SelectTheme(std::string_view id);
// "default" for an empty id, else the id unchanged.
std::string FactoryThemeId(std::string_view id);
// Applies a theme that is not registered; the selected theme id becomes empty.
void SetBaseTheme(const Theme& theme);
bool SelectedWindowChrome();

// Returns an id above 0, never reused in the run; an empty callback registers nothing and gives 0.
int AddThemeObserver(std::function<void()> callback);
void RemoveThemeObserver(int id);

// Replace the default "Urbanist" and "SF Mono" families only; an empty family clears its override.
void SetApplicationFontFamilies(std::wstring_view ui, std::wstring_view mono);
std::wstring_view ApplicationUiFontFamily();
std::wstring_view ApplicationMonoFontFamily();

void SetBareDockTabStrip(bool bare);
bool BareDockTabStripPreference();
void SetDockGutters(bool gutters);
bool DockGuttersPreference();

bool RunningOnOmarchy();

}  // namespace vy
