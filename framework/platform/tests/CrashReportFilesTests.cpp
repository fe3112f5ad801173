#include "framework/platform/CrashReportFiles.h"

#include <gtest/gtest.h>

#include <ctime>

#include "framework/base/Text.h"
#include "framework/platform/CrashReporting.h"
#include "framework/platform/CrashReportingState.h"
#include "testing/ScopedAppInfo.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::testing::TempDir;

void Configure(const TempDir& dir) {
    vy::platform::CrashReportingConfig config;
    config.reportDirectory = dir / "Crashes";
    config.logPath = dir / "startup.log";
    vy::platform::ConfigureCrashReporting(config);
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CrashReportFiles, StampIsTheLocalTimeInFifteenCharacters) {
    std::tm parts{};
    parts.tm_year = 2026 - 1900;
    parts.tm_mon = 0;
    parts.tm_mday = 5;
    parts.tm_hour = 7;
    parts.tm_min = 3;
    parts.tm_sec = 9;
    parts.tm_isdst = -1;
    const auto instant = std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::system_clock::from_time_t(std::mktime(&parts)) + std::chrono::milliseconds(999));
    EXPECT_EQ(vy::platform::crash::FormatStamp(instant), L"20260105-070309");
}

TEST(CrashReportFiles, ReportPathIsFixedForTheProcessAndNamedAfterTheShortName) {
    kvr::testing::ScopedAppInfo appInfo;
    TempDir dir;
    Configure(dir);
    const fs::path report = vy::platform::NextCrashReportPath(L"log");
    EXPECT_EQ(report.parent_path(), dir / "Crashes");
    const std::string name = report.filename().string();
    ASSERT_EQ(name.size(), std::string("kvr-crash-20260105-070309.log").size()) << name;
    EXPECT_EQ(name.substr(0, 10), "kvr-crash-");
    EXPECT_EQ(name.find_first_not_of("0123456789", 10), 18u);
    EXPECT_EQ(name.find_first_not_of("0123456789", 19), 25u);
    EXPECT_EQ(name.substr(25), ".log");
    EXPECT_EQ(vy::platform::NextCrashReportPath(L"zip"), fs::path(report).replace_extension(".zip"));
}

TEST(CrashReportFiles, ReportsAreWrittenAsUtf8IntoAFolderMadeOnDemand) {
    TempDir dir;
    const fs::path report = dir / "new" / "deeper" / "kvr-crash-1.log";
    ASSERT_TRUE(vy::platform::WriteCrashReportFile(report, L"caf\u00e9\nline\n"));
    EXPECT_EQ(kvr::testing::ReadFileBytes(report), "caf\xC3\xA9\nline\n");
    ASSERT_TRUE(vy::platform::WriteCrashReportFile(report, L"short"));
    EXPECT_EQ(kvr::testing::ReadFileBytes(report), "short");
    kvr::testing::WriteFileBytes(dir / "plain", "x");
    EXPECT_FALSE(vy::platform::WriteCrashReportFile(dir / "plain" / "r.log", L"text"));
}

TEST(CrashReportFiles, ShortWritesAreFailures) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    EXPECT_FALSE(vy::platform::WriteCrashReportFile("/dev/full", std::wstring(100000, L'x')));
}

TEST(CrashReportFiles, PruningDeletesWholeStemsOldestFirst) {
    TempDir dir;
    for (int i = 1; i <= 12; ++i) {
        char stem[64];
        std::snprintf(stem, sizeof stem, "kvr-crash-202601%02d-120000", i);
        kvr::testing::WriteFileBytes(dir / (std::string(stem) + ".log"), "r");
    }
    kvr::testing::WriteFileBytes(dir / "kvr-crash-20260101-120000.zip", "z");
    kvr::testing::WriteFileBytes(dir / "notes.txt", "keep");
    kvr::testing::WriteFileBytes(dir / "KVR-diagnostics-20260101-000000.zip", "keep");
    kvr::testing::WriteFileBytes(dir / "old-crash-x.txt", "last to go");
    fs::create_directory(dir / "dir-crash-folder");

    // Twelve report stems and old-crash-x: keeping eleven loses the two oldest stems, three files.
    EXPECT_EQ(vy::platform::PruneCrashReports(dir.path(), 11), 3u);
    const std::vector<std::string> left = Names(dir.path());
    EXPECT_EQ(std::count(left.begin(), left.end(), "kvr-crash-20260101-120000.log"), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), "kvr-crash-20260101-120000.zip"), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), "kvr-crash-20260102-120000.log"), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), "kvr-crash-20260103-120000.log"), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), "old-crash-x.txt"), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), "notes.txt"), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), "dir-crash-folder"), 1);
    EXPECT_EQ(left.size(), 14u);

    EXPECT_EQ(vy::platform::PruneCrashReports(dir.path(), 11), 0u);
    EXPECT_EQ(vy::platform::PruneCrashReports(dir.path(), 0), 11u);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"KVR-diagnostics-20260101-000000.zip",
                                                           "dir-crash-folder", "notes.txt"}));
    EXPECT_EQ(vy::platform::PruneCrashReports(dir / "missing", 0), 0u);
}

TEST(CrashReportFiles, LogTailDropsThePartialFirstLine) {
    TempDir dir;
    std::string log;
    for (int i = 0; log.size() < 10000; ++i) log += "line " + std::to_string(i) + " of the startup log\n";
    log.resize(10000);
    kvr::testing::WriteFileBytes(dir / "big.log", log);
    const std::wstring tail = vy::platform::ReadLogTail(dir / "big.log", 6144);
    std::string expected = log.substr(log.size() - 6144);
    expected.erase(0, expected.find('\n') + 1);
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(tail, vy::ToWide(expected));

    kvr::testing::WriteFileBytes(dir / "small.log", std::string(99, 'a') + "\n");
    EXPECT_EQ(vy::platform::ReadLogTail(dir / "small.log", 6144), std::wstring(99, L'a'));

    kvr::testing::WriteFileBytes(dir / "crlf.log", "a\r\nb\r\n\n");
    EXPECT_EQ(vy::platform::ReadLogTail(dir / "crlf.log", 6144), L"a\nb");

    kvr::testing::WriteFileBytes(dir / "oneline.log", "0123456789");
    EXPECT_EQ(vy::platform::ReadLogTail(dir / "oneline.log", 4), L"6789");

    kvr::testing::WriteFileBytes(dir / "empty.log", "");
    EXPECT_EQ(vy::platform::ReadLogTail(dir / "empty.log", 6144), L"");
    EXPECT_EQ(vy::platform::ReadLogTail(dir / "missing.log", 6144), L"");
    EXPECT_EQ(vy::platform::ReadLogTail(dir / "small.log", 0), L"");
    EXPECT_EQ(vy::platform::ReadLogTail(fs::path(), 10), L"");
}

}  // namespace
