#include "framework/platform/CrashReportText.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/base/AppInfo.h"
#include "framework/base/UiText.h"
#include "framework/platform/CrashReportingState.h"
#include "testing/ScopedAppInfo.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::testing::ScopedEnv;
using kvr::testing::TempDir;
using vy::platform::CrashDetails;

void Configure(const TempDir& dir, std::wstring version = L"7.1.0.0",
               std::wstring buildDate = L"Nov 16 2026 09:05:07",
               std::wstring help = L"https://help.example/kvr") {
    vy::platform::CrashReportingConfig config;
    config.version = std::move(version);
    config.buildDate = std::move(buildDate);
    config.helpUrl = std::move(help);
    config.reportDirectory = dir / "data" / "Crashes";
    config.logPath = dir / "data" / "startup.log";
    vy::platform::ConfigureCrashReporting(config);
}

bool HasLine(const std::wstring& report, std::wstring_view line) {
    return report.find(L"\n" + std::wstring(line) + L"\n") != std::wstring::npos;
}

CrashDetails SampleDetails() {
    CrashDetails details;
    details.kind = L"SIGSEGV";
    details.location = L"kvr::Render + 12";
    for (int i = 0; i < 11; ++i) details.frames.push_back(L"frame" + std::to_wstring(i));
    details.modules = {L"kvr build-id 0011"};
    details.threadId = 4242;
    details.onUiThread = true;
    details.companionFiles = {"/tmp/r.dmp", "/tmp/r.DMP"};
    return details;
}

TEST(CrashReportText, ACrashReportHasEverySectionInOrder) {
    kvr::testing::ScopedAppInfo appInfo;
    TempDir dir;
    ScopedEnv data("KVR_DATA_DIR", "/tmp/x");
    ScopedEnv visual("VYI_PAINT_SUPPRESS", "1");
    ScopedEnv nonce("VY_LINK_NONCE", "secret");
    ScopedEnv dialog("VY_CRASH_DIALOG", "0");
    Configure(dir);
    vy::platform::SetCrashReportFact(L"FFmpeg", L"5.1");
    vy::platform::SetCrashReportFact(L"Empty", L"");
    vy::platform::SetCrashReportFact(L"GPU", L"llvmpipe");
    vy::platform::NoteDiagnostic(L"KVR starting");
    vy::platform::SetCrashReportSectionProvider([] {
        return std::vector<vy::platform::CrashReportSection>{
            {L"", {L"hidden"}}, {L"Project", {L"cut.kvrproj", L"3 sequences"}}, {L"Playback", {}}};
    });

    const fs::path reportPath = dir / "data" / "Crashes" / "kvr-crash-20260101-000000.log";
    const std::wstring r = vy::platform::ComposeCrashReport(SampleDetails(), reportPath);

    EXPECT_EQ(r.substr(0, 42), L"Vyntrel crash report\n====================\n");
    EXPECT_TRUE(HasLine(r, L"Product: Vyntrel 7.1.0.0"));
    EXPECT_NE(r.find(L"\nBuild: Nov 16 2026 09:05:07 (Release, "), std::wstring::npos);
    EXPECT_NE(r.find(L"\nFramework: built "), std::wstring::npos);
    EXPECT_TRUE(HasLine(r, L"Platform: Linux"));
    EXPECT_NE(r.find(L"\nSession: started "), std::wstring::npos);
    EXPECT_NE(r.find(L", crashed "), std::wstring::npos);
    EXPECT_NE(r.find(L" (uptime 0:00:0"), std::wstring::npos);
    EXPECT_NE(r.find(L" (PID " + std::to_wstring(::getpid()) + L"), thread 4242 (UI thread)\n"),
              std::wstring::npos);
    EXPECT_TRUE(HasLine(r, L"Report: " + reportPath.wstring()));
    EXPECT_TRUE(HasLine(r, L"Minidump: /tmp/r.dmp"));
    EXPECT_TRUE(HasLine(r, L"Companion: /tmp/r.DMP"));
    EXPECT_TRUE(HasLine(r, L"Log: " + (dir / "data" / "startup.log").wstring()));
    EXPECT_NE(r.find(L"\n\nException\n  Kind: SIGSEGV\n  Location: kvr::Render + 12\n\nStack\n"),
              std::wstring::npos);
    EXPECT_NE(r.find(L"\n   0  frame0\n"), std::wstring::npos);
    EXPECT_NE(r.find(L"\n  10  frame10\n"), std::wstring::npos);
    EXPECT_NE(r.find(L"\n\nModules\n  kvr build-id 0011\n\nSystem\n  OS: Linux"), std::wstring::npos);
    EXPECT_TRUE(HasLine(r, L"  Data directory: " + (dir / "data").wstring()));
    EXPECT_TRUE(HasLine(r, L"  Settings: " + (dir / "data" / "settings.json").wstring()));
    EXPECT_NE(r.find(L"\n  UI language: en (requested auto), system "), std::wstring::npos);
    EXPECT_TRUE(HasLine(r, L"  Theme: default"));
    EXPECT_NE(r.find(L"\n  Command line: "), std::wstring::npos);
    EXPECT_TRUE(HasLine(r, L"  Environment: KVR_DATA_DIR=/tmp/x"));
    EXPECT_TRUE(HasLine(r, L"  Environment: VY_CRASH_DIALOG=0"));
    EXPECT_EQ(r.find(L"VYI_PAINT_SUPPRESS"), std::wstring::npos);
    EXPECT_EQ(r.find(L"secret"), std::wstring::npos);
    EXPECT_NE(r.find(L"\n  FFmpeg: 5.1\n  GPU: llvmpipe\n"), std::wstring::npos);
    EXPECT_EQ(r.find(L"Empty"), std::wstring::npos);
    EXPECT_EQ(r.find(L"hidden"), std::wstring::npos);
    EXPECT_NE(
        r.find(L"\n\nProject\n  cut.kvrproj\n  3 sequences\n\nPlayback\n  (nothing to report)\n\nRecent log\n"
               L"  KVR starting\n\nGet help: https://help.example/kvr\n"),
        std::wstring::npos);
    EXPECT_TRUE(r.ends_with(L"Get help: https://help.example/kvr\n"));
    EXPECT_EQ(r.find(L'\r'), std::wstring::npos);
}

TEST(CrashReportText, TheDiagnosticsVariantLeavesOutTheFailure) {
    kvr::testing::ScopedAppInfo appInfo;
    TempDir dir;
    Configure(dir, L"", L"", L"");
    const std::wstring r = vy::platform::crash::ComposeReport(SampleDetails(), dir / "r.log", true);
    EXPECT_EQ(r.substr(0, 54), L"Vyntrel diagnostics report\n==========================\n");
    EXPECT_TRUE(HasLine(r, L"Product: Vyntrel"));
    EXPECT_NE(r.find(L"\nBuild: (Release, "), std::wstring::npos);
    EXPECT_NE(r.find(L", captured "), std::wstring::npos);
    EXPECT_EQ(r.find(L"\nReport: "), std::wstring::npos);
    EXPECT_EQ(r.find(L"\nException\n"), std::wstring::npos);
    EXPECT_EQ(r.find(L"\nStack\n"), std::wstring::npos);
    EXPECT_EQ(r.find(L"\nModules\n"), std::wstring::npos);
    EXPECT_TRUE(HasLine(r, L"Minidump: /tmp/r.dmp"));
    // No notes: the diagnostics variant never reads the log file.
    fs::create_directories(dir / "data");
    kvr::testing::WriteFileBytes(dir / "data" / "startup.log", "[1] from the file\n");
    EXPECT_TRUE(
        vy::platform::crash::ComposeReport({}, {}, true).ends_with(L"\n\nRecent log\n  (nothing logged)\n"));
}

TEST(CrashReportText, BeforeConfigurationTheReportSaysCrashedAndHasNoDataFolder) {
    kvr::testing::ScopedAppInfo appInfo;
    const std::wstring r = vy::platform::ComposeCrashReport({}, {});
    EXPECT_EQ(r.substr(0, 21), L"Vyntrel crash report\n");
    EXPECT_NE(r.find(L"\nCrashed: "), std::wstring::npos);
    EXPECT_EQ(r.find(L"\nSession: "), std::wstring::npos);
    EXPECT_EQ(r.find(L"Data directory"), std::wstring::npos);
    EXPECT_TRUE(HasLine(r, L"  Settings: settings.json"));
    EXPECT_TRUE(HasLine(r, L"System\n  (not collected)"));
    EXPECT_NE(r.find(L"\n\nException\n\nStack\n  (no frames captured)\n\nSystem\n"), std::wstring::npos);
    EXPECT_EQ(r.find(L"\nLog: "), std::wstring::npos);
    EXPECT_EQ(r.find(L"Modules"), std::wstring::npos);
    EXPECT_TRUE(r.ends_with(L"\n\nRecent log\n  (nothing logged)\n"));
}

TEST(CrashReportText, UptimeCountsWholeHoursPastADay) {
    TempDir dir;
    Configure(dir);
    auto& state = vy::platform::crash::GetState();
    state.startSteady =
        std::chrono::steady_clock::now() - (std::chrono::hours(26) + std::chrono::minutes(3) +
                                            std::chrono::seconds(9) + std::chrono::milliseconds(10));
    const std::wstring r = vy::platform::ComposeCrashReport({}, {});
    EXPECT_NE(r.find(L" (uptime 26:03:09)\n"), std::wstring::npos) << r.substr(0, 400);
}

TEST(CrashReportText, ARequestedLanguageEqualToTheEffectiveOneAddsNothing) {
    vy::SetUiLanguage(L"de");
    ScopedEnv language("LANGUAGE", "fr");
    const std::wstring r = vy::platform::ComposeCrashReport({}, {});
    EXPECT_TRUE(HasLine(r, L"  UI language: de, system fr"));
}

TEST(CrashReportText, WithoutNotesTheCrashReportShowsTheLogTail) {
    TempDir dir;
    Configure(dir, L"1", L"", L"");
    fs::create_directories(dir / "data");
    kvr::testing::WriteFileBytes(dir / "data" / "startup.log", "a\n\nb\n");
    EXPECT_TRUE(vy::platform::ComposeCrashReport({}, {}).ends_with(L"\n\nRecent log\n  a\n  \n  b\n"));
    kvr::testing::WriteFileBytes(dir / "data" / "startup.log", "");
    EXPECT_TRUE(vy::platform::ComposeCrashReport({}, {}).ends_with(L"\n\nRecent log\n  (nothing logged)\n"));
}

TEST(CrashReportText, AHeldLockGivesNoticesInsteadOfWaiting) {
    TempDir dir;
    Configure(dir, L"1", L"", L"");
    fs::create_directories(dir / "data");
    kvr::testing::WriteFileBytes(dir / "data" / "startup.log", "[5] from the file\n");
    vy::platform::SetCrashReportFact(L"FFmpeg", L"5.1");
    vy::platform::NoteDiagnostic(L"from the notes");

    auto& state = vy::platform::crash::GetState();
    std::mutex gate;
    std::condition_variable changed;
    bool held = false;
    bool done = false;
    std::thread holder([&] {
        std::lock_guard hold(state.mutex);
        std::unique_lock lock(gate);
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
    });
    {
        std::unique_lock lock(gate);
        changed.wait(lock, [&] { return held; });
    }
    const std::wstring crash = vy::platform::ComposeCrashReport({}, {});
    const std::wstring diagnostics = vy::platform::crash::ComposeReport({}, {}, true);
    {
        std::lock_guard lock(gate);
        done = true;
    }
    changed.notify_all();
    holder.join();

    EXPECT_TRUE(HasLine(crash, L"  (facts unavailable: the lock was held at the time of the crash)"));
    EXPECT_EQ(crash.find(L"FFmpeg"), std::wstring::npos);
    EXPECT_TRUE(crash.ends_with(L"\n\nRecent log\n  [5] from the file\n"));
    EXPECT_TRUE(diagnostics.ends_with(L"\n\nRecent log\n  (nothing logged)\n"));
}

}  // namespace
