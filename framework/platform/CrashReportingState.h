#pragma once

// Shared by the crash-reporting sources only; not for other callers.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/platform/CrashReporting.h"

namespace vy::platform::crash {

using WallInstant = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

inline WallInstant WallNow() {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

inline constexpr size_t kMaxFacts = 32;
inline constexpr size_t kMaxNotes = 48;

struct State {
    std::mutex mutex;
    CrashReportingConfig config;
    bool configured = false;
    bool installed = false;
    WallInstant startTime;
    std::chrono::time_point<std::chrono::steady_clock, std::chrono::nanoseconds> startSteady;
    std::wstring systemText;
    std::vector<std::pair<std::wstring, std::wstring>> facts;
    std::deque<std::wstring> notes;
    CrashAttachmentProvider attachmentProvider;
    CrashReportSectionProvider sectionProvider;
    std::atomic<uint64_t> installingThreadId{0};
    std::atomic<uint64_t> crashingThreadId{0};
};

// Created on first use, lives until exit.
State& GetState();

// The short name in upper case: the prefix of the program's own environment variables.
std::wstring AppPrefix();

// The instant's whole seconds in local time, written with a format taking year, month (1 to 12),
// day, hour, minute and second.
std::wstring FormatLocal(WallInstant instant, const wchar_t* format);
// "YYYYMMDD-HHMMSS" in local time.
std::wstring FormatStamp(WallInstant instant);

// The report text; an empty path leaves out the Report line. The diagnostics variant drops the
// failure sections.
std::wstring ComposeReport(const CrashDetails& details, const std::filesystem::path& reportPath,
                           bool diagnostics);

}  // namespace vy::platform::crash
