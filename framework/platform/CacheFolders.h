#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>

namespace vy::platform {

// Optional callbacks; an empty function counts as absent.
using CacheFileTest = std::function<bool(const std::filesystem::path&)>;
using CacheCancel = std::function<bool()>;

// The files directly inside a cache folder (subfolders are neither counted nor entered), narrowed to
// an extension such as ".fstrip" (dot included, case-sensitive; empty means every file) and to what
// the filter accepts. Missing or unreadable folders give empty results; nothing throws.

// Total bytes and number of files.
std::pair<uint64_t, uint64_t> MeasureCacheDirectory(const std::filesystem::path& folder,
                                                    std::wstring_view extension = {},
                                                    const CacheFileTest& filter = {},
                                                    const CacheCancel& cancel = {});
// Deletes the oldest files until the total fits the budget (0 means no limit); files for which keep
// answers true stay but still count. Returns the total afterwards.
uint64_t SweepCacheDirectory(const std::filesystem::path& folder, uint64_t budget,
                             std::wstring_view extension = {}, const CacheFileTest& keep = {},
                             const CacheFileTest& filter = {});
// Deletes every matching file; returns the bytes deleted.
uint64_t ClearCacheDirectory(const std::filesystem::path& folder, std::wstring_view extension = {},
                             const CacheFileTest& filter = {}, const CacheCancel& cancel = {});

// System, trash and thumbnail folders and application packages, by name alone.
bool IsMediaScanExcludedDirectory(const std::filesystem::path& folder);
// Whether a file found under root lies inside an excluded folder below root.
bool MediaScanExcludesPath(const std::filesystem::path& root, const std::filesystem::path& file);

}  // namespace vy::platform
