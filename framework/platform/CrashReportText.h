#pragma once

#include <filesystem>
#include <string>

#include "framework/platform/CrashReporting.h"

namespace vy::platform {

// The plain-text crash report for the failure, about to be written to reportPath. Never waits
// for a lock: facts and notes held elsewhere are replaced by notices.
std::wstring ComposeCrashReport(const CrashDetails& details, const std::filesystem::path& reportPath);

}  // namespace vy::platform
