#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vy::platform {

// What a program hands to crash reporting at start-up; empty fields are completed from the
// application information and folders.
struct CrashReportingConfig {
    std::wstring productName;
    std::wstring version;
    std::wstring buildDate;
    std::wstring helpUrl;
    std::filesystem::path reportDirectory;
    std::filesystem::path logPath;
    bool showDialog = true;
    uint64_t maxReports = 10;
};

struct CrashReportSection {
    std::wstring title;
    std::vector<std::wstring> lines;
};

// One failure, as the handlers describe it.
struct CrashDetails {
    std::wstring kind;
    std::wstring details;
    std::wstring location;
    std::vector<std::wstring> frames;  // innermost first
    std::vector<std::wstring> modules;
    uint64_t threadId = 0;
    bool onUiThread = false;
    std::vector<std::filesystem::path> companionFiles;
};

// A named block of bytes the application adds to crash and diagnostics archives.
struct CrashAttachment {
    std::string name;  // UTF-8 file name
    std::string data;
};

using CrashAttachmentProvider = std::function<std::vector<CrashAttachment>()>;
using CrashReportSectionProvider = std::function<std::vector<CrashReportSection>()>;

// Completes and stores the configuration; may be called again to replace it.
void ConfigureCrashReporting(CrashReportingConfig config);
bool CrashReportingInstalled();
// Read without locking: valid once the program configured crash reporting at start-up.
const CrashReportingConfig& CrashReportingConfiguration();
std::filesystem::path CrashReportDirectory();

// At most 32 facts; a new key beyond that is dropped, a known one still updated.
void SetCrashReportFact(std::wstring_view key, std::wstring_view value);
std::vector<std::pair<std::wstring, std::wstring>> CrashReportFacts();
// Keeps the 48 most recent lines.
void NoteDiagnostic(std::wstring_view line);
std::vector<std::wstring> RecentDiagnostics();

void SetCrashAttachmentProvider(CrashAttachmentProvider provider);
void SetCrashReportSectionProvider(CrashReportSectionProvider provider);
// Called while a crash is handled, so neither waits for a lock. Sections are capped: 8 sections,
// 80 lines each plus an overflow line, 400 characters a line.
std::vector<CrashReportSection> CrashReportSections();
std::vector<CrashAttachment> CollectCrashAttachments();

namespace crash {

uint64_t InstallingThreadId();
const CrashAttachmentProvider& AttachmentProvider();
const CrashReportSectionProvider& ReportSectionProvider();
// The point where foreign code is called during a crash.
void PlatformCollectAttachments(std::vector<CrashAttachment>* out);
void PlatformCollectReportSections(std::vector<CrashReportSection>* out);
// The system-wide id of the calling thread; 0 when it cannot be read.
uint64_t CurrentThreadIdentifier();

}  // namespace crash
}  // namespace vy::platform
