#pragma once

#include "editor/project/MediaItem.h"
#include "framework/platform/Json.h"

namespace kvr::project {

// A colour description as five members of `object` named by the prefix and "Matrix", "Range", "Transfer",
// "Primaries" (tokens) and "BitDepth" (a depth of 0 written as 8). Media records and render settings
// both keep their colour this way.
void WriteColorInfo(vy::platform::Json& object, const char* prefix, const ColorInfo& info);
// A missing token reads as "auto" and an unknown one keeps the member; the depth defaults to the current
// one (8 for 0) and is held to 1..16.
void ReadColorInfo(const vy::platform::Json& object, const char* prefix, ColorInfo& info);

}  // namespace kvr::project
