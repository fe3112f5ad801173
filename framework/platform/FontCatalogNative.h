#pragma once

// The platform half of the font catalogue, called by its portable half; not for other callers.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vy::platform::fontnative {

// Both run under the catalogue lock.
std::vector<std::wstring> EnumerateInstalledFontFamilies();
std::vector<std::wstring> EnumerateMappedFontFamilies();
std::vector<std::wstring> EnumerateEmbeddedFontFamilies();
void RebuildMappedFontCollectionNative(const std::vector<std::filesystem::path>& files);
void* MappedFontCollectionNativeHandle();
// Returns the raw pieces for MappedFontFace; both null when no family matches.
bool CreateMappedFontFaceNativeHandle(std::wstring_view family, float size, void** fontMap,
                                      void** description);
// Checks (at most about once a second) whether the system's fonts changed.
void PollFontChanges();

}  // namespace vy::platform::fontnative
