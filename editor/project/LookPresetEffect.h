#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/Effect.h"

namespace kvr::project {

// A look effect set to the built-in preset with exactly that display name (values clamped to their ranges,
// everything else at its default), or nothing when no preset has the name.
std::optional<Effect> MakeLookPresetEffect(std::wstring_view name, std::uint64_t id);
// The stored key of a preset: its UTF-8 name with spaces as "_" and ASCII letters lower-cased; empty for an
// index outside the catalogue.
std::string LookPresetKey(int index);
// The first preset whose key equals the text byte for byte, or -1.
int LookPresetIndexFromKey(std::string_view key);
// Puts the look in place of every look on the list, at the end of the pixel effects. It takes the id and mask
// of the first look it replaces and is always enabled; its parameters are left as they are.
void ReplaceClipLook(std::vector<Effect>& effects, Effect look);
// The first preset the effect carries unchanged (no keys, every value exact), or -1.
int MatchLookPreset(const Effect& effect);

}  // namespace kvr::project
