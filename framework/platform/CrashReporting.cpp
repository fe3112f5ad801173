#include "framework/platform/CrashReporting.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

#include "framework/base/AppInfo.h"
#include "framework/base/Text.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/CrashReportingState.h"
#include "framework/platform/SystemSnapshot.h"

namespace vy::platform {
namespace {

constexpr size_t kMaxSections = 8;
constexpr size_t kMaxSectionLines = 80;
constexpr size_t kMaxLineLength = 400;

bool EnvEquals(const std::string& name, const char* expected) {
    const char* value = std::getenv(name.c_str());
    return value && std::string_view(value) == expected;
}

}  // namespace

namespace crash {

State& GetState() {
    static State state;
    return state;
}

std::wstring AppPrefix() {
    std::wstring prefix = vy::GetAppInfo().shortName;
    for (wchar_t& c : prefix) {
        if (c >= 0 && c < 128) c = static_cast<wchar_t>(std::toupper(static_cast<int>(c)));
    }
    return prefix;
}

uint64_t InstallingThreadId() {
    return GetState().installingThreadId.load(std::memory_order_relaxed);
}

const CrashAttachmentProvider& AttachmentProvider() {
    return GetState().attachmentProvider;
}

const CrashReportSectionProvider& ReportSectionProvider() {
    return GetState().sectionProvider;
}

void PlatformCollectAttachments(std::vector<CrashAttachment>* out) {
    *out = AttachmentProvider()();
}

void PlatformCollectReportSections(std::vector<CrashReportSection>* out) {
    *out = ReportSectionProvider()();
}

}  // namespace crash

void ConfigureCrashReporting(CrashReportingConfig config) {
    if (config.productName.empty()) config.productName = vy::GetAppInfo().displayName;
    if (config.reportDirectory.empty() || config.logPath.empty()) {
        if (const std::optional<AppPaths> paths = ResolveAppPaths()) {
            if (config.reportDirectory.empty()) config.reportDirectory = paths->dataDirectory / "Crashes";
            if (config.logPath.empty()) config.logPath = paths->logFile;
        }
    }
    if (config.reportDirectory.empty()) {
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        config.reportDirectory = (ec ? std::filesystem::path() : temp) / "Vyntrel" / "Crashes";
    }
    if (config.showDialog) {
        if (EnvEquals(vy::ToUtf8(crash::AppPrefix()) + "_UI_TEST_MODE", "1") ||
            EnvEquals("VY_CRASH_DIALOG", "0")) {
            config.showDialog = false;
        }
    }
    // Taken before the lock: it reads files and the display.
    std::wstring systemText = FormatSystemSnapshot(CollectSystemSnapshot());

    crash::State& state = crash::GetState();
    std::lock_guard lock(state.mutex);
    if (!state.configured) {
        state.startTime = crash::WallNow();
        state.startSteady = std::chrono::steady_clock::now();
    }
    state.config = std::move(config);
    state.systemText = std::move(systemText);
    state.configured = true;
    state.installingThreadId.store(crash::CurrentThreadIdentifier(), std::memory_order_relaxed);
}

bool CrashReportingInstalled() {
    crash::State& state = crash::GetState();
    std::lock_guard lock(state.mutex);
    return state.installed;
}

const CrashReportingConfig& CrashReportingConfiguration() {
    return crash::GetState().config;
}

std::filesystem::path CrashReportDirectory() {
    return crash::GetState().config.reportDirectory;
}

void SetCrashReportFact(std::wstring_view key, std::wstring_view value) {
    crash::State& state = crash::GetState();
    std::lock_guard lock(state.mutex);
    for (auto& fact : state.facts) {
        if (fact.first == key) {
            fact.second = value;
            return;
        }
    }
    if (state.facts.size() < crash::kMaxFacts) state.facts.emplace_back(key, value);
}

std::vector<std::pair<std::wstring, std::wstring>> CrashReportFacts() {
    crash::State& state = crash::GetState();
    std::lock_guard lock(state.mutex);
    return state.facts;
}

void NoteDiagnostic(std::wstring_view line) {
    crash::State& state = crash::GetState();
    std::lock_guard lock(state.mutex);
    state.notes.emplace_back(line);
    while (state.notes.size() > crash::kMaxNotes) state.notes.pop_front();
}

std::vector<std::wstring> RecentDiagnostics() {
    crash::State& state = crash::GetState();
    std::lock_guard lock(state.mutex);
    return std::vector<std::wstring>(state.notes.begin(), state.notes.end());
}

void SetCrashAttachmentProvider(CrashAttachmentProvider provider) {
    crash::State& state = crash::GetState();
    std::lock_guard lock(state.mutex);
    state.attachmentProvider = std::move(provider);
}

void SetCrashReportSectionProvider(CrashReportSectionProvider provider) {
    crash::State& state = crash::GetState();
    std::lock_guard lock(state.mutex);
    state.sectionProvider = std::move(provider);
}

std::vector<CrashReportSection> CrashReportSections() {
    std::vector<CrashReportSection> sections;
    if (!crash::ReportSectionProvider()) return sections;
    crash::PlatformCollectReportSections(&sections);
    if (sections.size() > kMaxSections) sections.resize(kMaxSections);
    for (CrashReportSection& section : sections) {
        if (section.lines.size() > kMaxSectionLines) {
            const size_t dropped = section.lines.size() - kMaxSectionLines;
            section.lines.resize(kMaxSectionLines);
            section.lines.push_back(L"(" + std::to_wstring(dropped) + L" more lines not shown)");
        }
        for (std::wstring& line : section.lines) {
            if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
        }
    }
    return sections;
}

std::vector<CrashAttachment> CollectCrashAttachments() {
    std::vector<CrashAttachment> attachments;
    if (crash::AttachmentProvider()) crash::PlatformCollectAttachments(&attachments);
    return attachments;
}

}  // namespace vy::platform
