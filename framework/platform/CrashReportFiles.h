#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vy::platform {

// report folder / "<short name>-crash-YYYYMMDD-HHMMSS.<extension>"; the stem is fixed at the
// first call of the process.
std::filesystem::path NextCrashReportPath(std::wstring_view extension);
// UTF-8, no byte-order mark; true only when every byte was written.
bool WriteCrashReportFile(const std::filesystem::path& path, std::wstring_view text);
// Keeps the newest `keep` stems among the files whose names contain "-crash-"; returns the
// number of files deleted.
uint64_t PruneCrashReports(const std::filesystem::path& folder, uint64_t keep);
// The last complete lines within maxBytes, without carriage returns or trailing line feeds.
std::wstring ReadLogTail(const std::filesystem::path& path, uint64_t maxBytes);

}  // namespace vy::platform
