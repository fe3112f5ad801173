#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/platform/CrashReporting.h"

namespace vy::platform {

// What a diagnostics package needs, captured at once so the package can be written later on
// another thread.
struct DiagnosticsSnapshot {
    std::wstring report;
    std::filesystem::path logPath;
    std::filesystem::path reportDirectory;
};

// "<report stem>.zip", or "crash.zip" for a report without a stem.
std::wstring CrashArchiveFileName(const std::filesystem::path& reportPath);
// The report, its companions, the log tail, earlier reports and the application's attachments.
bool WriteCrashArchive(const std::filesystem::path& archivePath, const std::filesystem::path& reportPath,
                       std::wstring* error);

// "<short name>-diagnostics-YYYYMMDD-HHMMSS.zip" in local time.
std::wstring DiagnosticsArchiveFileName();
DiagnosticsSnapshot CaptureDiagnosticsSnapshot();
// At most 64 MiB of entry data; cancelled is polled between steps and while encoding.
bool WriteDiagnosticsArchive(const std::filesystem::path& archivePath, const DiagnosticsSnapshot& snapshot,
                             std::vector<CrashAttachment> attachments, std::wstring* error,
                             const std::function<bool()>& cancelled);

}  // namespace vy::platform
