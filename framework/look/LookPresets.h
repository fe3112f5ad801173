#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/look/LookParams.h"

namespace vy::look {

// The 171 built-in looks in gallery order; built once on first use, read-only afterwards. A preset's index is
// its identifier throughout the editor.
const std::vector<LookPreset>& LookPresetCatalog();
// Index of the first preset named exactly so (case-sensitive), or -1; the empty name finds nothing.
std::int32_t FindLookPreset(std::wstring_view name);
// The distinct categories in order of first appearance; the views point into the catalogue.
std::vector<std::wstring_view> LookCategories();

}  // namespace vy::look
