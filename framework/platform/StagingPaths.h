#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vy::platform {

// 8 lowercase hexadecimal characters, fixed for the life of the process; part of every staging and
// temporary name this process makes, so that later runs can recognise the leftovers.
const std::wstring& StagingFileToken();
int64_t CurrentProcessId();

// "/a/b.json" + ".bak" -> "/a/b.json.bak".
std::filesystem::path PathWithSuffix(const std::filesystem::path& path, std::wstring_view suffix);
// "/a/report.json" + ".tmp-x" -> "/a/report.tmp-x.json"; without an extension as PathWithSuffix.
std::filesystem::path PathWithStemSuffix(const std::filesystem::path& path, std::wstring_view suffix);

// Where new content of the destination is written before it is published; empty for an empty
// destination. The same for every call within one process.
std::filesystem::path StagingPathFor(const std::filesystem::path& destination);
// Where the destination's previous version is kept.
std::filesystem::path BackupPathFor(const std::filesystem::path& destination);

// A fresh name in the folder of the given path, unique within this process.
std::filesystem::path ProcessUniqueSiblingPath(const std::filesystem::path& path, std::wstring_view base,
                                               std::wstring_view extension);
// A folder under the system temporary folder named for this process; not created.
std::filesystem::path ProcessUniqueTempDirectory(std::wstring_view prefix);

// Recognises the sibling staging form of the destination, whichever process made it.
bool IsStagingPathFor(const std::filesystem::path& candidate, const std::filesystem::path& destination);
// Removes leftover sibling staging files of the destination; returns how many are gone.
size_t RemoveStagingFilesFor(const std::filesystem::path& destination);

}  // namespace vy::platform
