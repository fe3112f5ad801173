#pragma once

#include <string>

namespace vy {

// Identifier of the selected theme ("default" until another is selected).
const std::string& SelectedThemeId();
void SetSelectedThemeId(std::string id);

}  // namespace vy
