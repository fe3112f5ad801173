#pragma once

#include <vector>

#include "framework/core/Theme.h"

namespace vy {

// The factory themes the registry does not keep to itself; each returns exactly the registered values.
Theme MakeMachiTheme();
Theme MakeBlackTheme();
Theme MakePurpleStudioTheme();
Theme MakePrismTheme();
Theme MakeRainbowTheme();
Theme MakeEmoTheme();
Theme MakeCreamyTheme();
Theme MakeWin31Theme();
Theme MakeWin31MidnightTheme();
Theme MakeWin31HotdogTheme();
Theme MakeMacintoshTheme();
Theme MakeMacintoshDarkTheme();

namespace detail {

// The sixteen factory themes in registry order.
std::vector<NamedTheme> FactoryThemeEntries();

}  // namespace detail

}  // namespace vy
