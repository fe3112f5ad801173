#include "framework/platform/CrashReportText.h"

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cwchar>
#include <mutex>
#include <string>
#include <string_view>

#include "framework/base/AppInfo.h"
#include "framework/base/Text.h"
#include "framework/base/ThemeSelection.h"
#include "framework/base/UiText.h"
#include "framework/platform/CrashReportFiles.h"
#include "framework/platform/CrashReportingState.h"
#include "framework/platform/SystemLanguage.h"

extern char** environ;

namespace vy::platform {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLogTailBytes = 6144;

#ifdef NDEBUG
constexpr const wchar_t* kBuildConfiguration = L"Release";
#else
constexpr const wchar_t* kBuildConfiguration = L"Debug";
#endif

void HeaderLine(std::wstring& out, std::wstring_view label, std::wstring_view value) {
    if (value.empty()) return;
    out += label;
    out += L": ";
    out += value;
    out += L'\n';
}

void Line(std::wstring& out, std::wstring_view label, std::wstring_view value) {
    if (value.empty()) return;
    out += L"  ";
    HeaderLine(out, label, value);
}

void IndentedLine(std::wstring& out, std::wstring_view text) {
    out += L"  ";
    out += text;
    out += L'\n';
}

void Section(std::wstring& out, std::wstring_view heading) {
    out += L'\n';
    out += heading;
    out += L'\n';
}

std::wstring FormatLocalTime(crash::WallInstant instant) {
    return crash::FormatLocal(instant, L"%04d-%02d-%02d %02d:%02d:%02d");
}

std::wstring CompilerText() {
    wchar_t buffer[64];
#if defined(__clang__)
    const int length = std::swprintf(buffer, std::size(buffer), L"clang %d.%d.%d", __clang_major__,
                                     __clang_minor__, __clang_patchlevel__);
#elif defined(__GNUC__)
    const int length = std::swprintf(buffer, std::size(buffer), L"gcc %d.%d.%d", __GNUC__, __GNUC_MINOR__,
                                     __GNUC_PATCHLEVEL__);
#else
    const int length = std::swprintf(buffer, std::size(buffer), L"unknown compiler");
#endif
    return length < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(length));
}

// Read into a fixed buffer: the crash path should not need the heap for it.
std::string ExecutablePath() {
    char buffer[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

std::wstring CommandLine() {
    FILE* file = std::fopen("/proc/self/cmdline", "rb");
    if (!file) return {};
    std::string bytes;
    char chunk[1024];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    for (char& c : bytes) {
        if (c == '\0') c = ' ';
    }
    return vy::ToWide(bytes);
}

std::wstring FormatUptime(std::chrono::nanoseconds elapsed) {
    const long long total = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    wchar_t buffer[32];
    const int length = std::swprintf(buffer, std::size(buffer), L"%lld:%02lld:%02lld", total / 3600,
                                     (total / 60) % 60, total % 60);
    return length < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(length));
}

void AppendEnvironment(std::wstring& out) {
    const std::string own = vy::ToUtf8(crash::AppPrefix()) + "_";
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with(own) && !text.starts_with("VY_")) continue;
        // The link nonce authenticates automation clients; a report may be shared.
        if (text.starts_with("VY_LINK_NONCE=")) continue;
        Line(out, L"Environment", vy::ToWide(text));
    }
}

}  // namespace

namespace crash {

std::wstring ComposeReport(const CrashDetails& details, const fs::path& reportPath, bool diagnostics) {
    const auto now = crash::WallNow();
    State& state = GetState();
    const CrashReportingConfig& config = state.config;
    std::wstring out;
    out.reserve(16384);

    const std::wstring product =
        config.productName.empty() ? vy::GetAppInfo().displayName : config.productName;
    const std::wstring title = product + (diagnostics ? L" diagnostics report" : L" crash report");
    out += title;
    out += L'\n';
    out.append(title.size(), L'=');
    out += L'\n';

    HeaderLine(out, L"Product", config.version.empty() ? product : product + L" " + config.version);
    std::wstring build;
    if (!config.buildDate.empty()) build = config.buildDate + L" ";
    build += L"(" + std::wstring(kBuildConfiguration) + L", " + CompilerText() + L")";
    HeaderLine(out, L"Build", build);
    HeaderLine(out, L"Framework", L"built " + vy::ToWide(__DATE__ " " __TIME__));
    HeaderLine(out, L"Platform", L"Linux");

    if (state.configured) {
        const std::wstring session =
            L"started " + FormatLocalTime(state.startTime) + (diagnostics ? L", captured " : L", crashed ") +
            FormatLocalTime(now) + L" (uptime " +
            FormatUptime(std::chrono::steady_clock::now() - state.startSteady) + L")";
        HeaderLine(out, L"Session", session);
    } else {
        HeaderLine(out, diagnostics ? L"Captured" : L"Crashed", FormatLocalTime(now));
    }

    const std::string executable = ExecutablePath();
    std::wstring process = vy::ToWide(fs::path(executable).filename().string());
    process += L" (PID " + std::to_wstring(static_cast<unsigned long long>(::getpid())) + L"), thread " +
               std::to_wstring(static_cast<unsigned long long>(details.threadId));
    if (details.onUiThread) process += L" (UI thread)";
    HeaderLine(out, L"Process", process);

    if (!diagnostics) HeaderLine(out, L"Report", vy::ToWide(reportPath.string()));
    for (const fs::path& companion : details.companionFiles) {
        HeaderLine(out, companion.extension() == ".dmp" ? L"Minidump" : L"Companion",
                   vy::ToWide(companion.string()));
    }
    HeaderLine(out, L"Log", vy::ToWide(config.logPath.string()));

    if (!diagnostics) {
        Section(out, L"Exception");
        Line(out, L"Kind", details.kind);
        Line(out, L"Details", details.details);
        Line(out, L"Location", details.location);
        Section(out, L"Stack");
        if (details.frames.empty()) IndentedLine(out, L"(no frames captured)");
        for (size_t i = 0; i < details.frames.size(); ++i) {
            wchar_t number[16];
            std::swprintf(number, std::size(number), L"%2zu", i);
            out += L"  ";
            out += number;
            out += L"  ";
            out += details.frames[i];
            out += L'\n';
        }
        if (!details.modules.empty()) {
            Section(out, L"Modules");
            for (const std::wstring& module : details.modules) IndentedLine(out, module);
        }
    }

    Section(out, L"System");
    if (state.systemText.empty()) {
        IndentedLine(out, L"(not collected)");
    } else {
        out += state.systemText;
    }

    Section(out, L"Configuration");
    Line(out, L"Executable", vy::ToWide(executable));
    const fs::path dataDirectory = config.reportDirectory.parent_path();
    Line(out, L"Data directory", vy::ToWide(dataDirectory.string()));
    Line(out, L"Settings",
         vy::ToWide((dataDirectory / vy::ToUtf8(vy::GetAppInfo().settingsFileName)).string()));
    std::wstring language = vy::EffectiveUiLanguage();
    const std::wstring& requested = vy::RequestedUiLanguage();
    if (!requested.empty() && requested != language) language += L" (requested " + requested + L")";
    if (const std::wstring system = SystemLanguageCode(); !system.empty()) language += L", system " + system;
    Line(out, L"UI language", language);
    Line(out, L"Theme", vy::ToWide(vy::SelectedThemeId()));
    Line(out, L"Command line", CommandLine());
    AppendEnvironment(out);
    if (state.mutex.try_lock()) {
        for (const auto& [key, value] : state.facts) Line(out, key, value);
        state.mutex.unlock();
    } else {
        IndentedLine(out, L"(facts unavailable: the lock was held at the time of the crash)");
    }

    for (const CrashReportSection& section : CrashReportSections()) {
        if (section.title.empty()) continue;
        Section(out, section.title);
        if (section.lines.empty()) IndentedLine(out, L"(nothing to report)");
        for (const std::wstring& line : section.lines) IndentedLine(out, line);
    }

    Section(out, L"Recent log");
    bool wroteNotes = false;
    if (state.mutex.try_lock()) {
        for (const std::wstring& note : state.notes) IndentedLine(out, note);
        wroteNotes = !state.notes.empty();
        state.mutex.unlock();
    }
    if (!wroteNotes) {
        const std::wstring tail = diagnostics ? std::wstring() : ReadLogTail(config.logPath, kLogTailBytes);
        if (tail.empty()) {
            IndentedLine(out, L"(nothing logged)");
        } else {
            size_t start = 0;
            while (true) {
                const size_t end = tail.find(L'\n', start);
                IndentedLine(out, std::wstring_view(tail).substr(start, end - start));
                if (end == std::wstring::npos) break;
                start = end + 1;
            }
        }
    }

    if (!config.helpUrl.empty()) {
        out += L"\nGet help: ";
        out += config.helpUrl;
        out += L'\n';
    }
    return out;
}

}  // namespace crash

std::wstring ComposeCrashReport(const CrashDetails& details, const fs::path& reportPath) {
    return crash::ComposeReport(details, reportPath, false);
}

}  // namespace vy::platform
