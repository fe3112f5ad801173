#include "framework/platform/CrashArchives.h"

#include <gtest/gtest.h>

#include <atomic>

#include "framework/platform/Zip.h"
#include "testing/ScopedAppInfo.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::testing::TempDir;
using vy::platform::CrashAttachment;
using vy::platform::DiagnosticsSnapshot;

std::vector<std::string> EntryNames(const fs::path& archive) {
    std::vector<std::string> names;
    for (const auto& info : vy::platform::ListZipEntries(archive)) names.push_back(info.name);
    return names;
}

std::string Entry(const fs::path& archive, std::string_view name) {
    const auto data = vy::platform::ReadZipEntry(archive, name);
    return data ? std::string(data->begin(), data->end()) : "(missing)";
}

void ConfigureLog(const fs::path& log) {
    vy::platform::CrashReportingConfig config;
    config.reportDirectory = log.parent_path() / "Crashes";
    config.logPath = log;
    vy::platform::ConfigureCrashReporting(config);
}

TEST(CrashArchives, ArchiveNamesFollowTheReportAndTheShortName) {
    EXPECT_EQ(vy::platform::CrashArchiveFileName("/r/kvr-crash-20260101-101010.log"),
              L"kvr-crash-20260101-101010.zip");
    EXPECT_EQ(vy::platform::CrashArchiveFileName(""), L"crash.zip");
    kvr::testing::ScopedAppInfo appInfo;
    const std::wstring name = vy::platform::DiagnosticsArchiveFileName();
    ASSERT_EQ(name.size(), std::wstring(L"KVR-diagnostics-20260101-101010.zip").size());
    EXPECT_TRUE(name.starts_with(L"KVR-diagnostics-"));
    EXPECT_TRUE(name.ends_with(L".zip"));
}

TEST(CrashArchives, ACrashArchiveHoldsTheReportCompanionsLogEarlierReportsAndAttachments) {
    TempDir dir;
    const fs::path crashes = dir / "Crashes";
    fs::create_directories(crashes);
    kvr::testing::WriteFileBytes(crashes / "kvr-crash-A.log", "report A");
    kvr::testing::WriteFileBytes(crashes / "kvr-crash-A.dmp", "dump A");
    kvr::testing::WriteFileBytes(crashes / "kvr-crash-A.zip", "old archive");
    kvr::testing::WriteFileBytes(crashes / "kvr-crash-B.log", "report B");
    kvr::testing::WriteFileBytes(crashes / "kvr-crash-B.txt", "not a report");
    kvr::testing::WriteFileBytes(crashes / "notes.log", "not a crash");
    std::string log(3 * 1048576, 'l');
    log.back() = 'E';
    kvr::testing::WriteFileBytes(dir / "startup.log", log);
    ConfigureLog(dir / "startup.log");
    vy::platform::SetCrashAttachmentProvider([] {
        return std::vector<CrashAttachment>{{"project.json", "{}"},
                                            {"", "skipped"},
                                            {"project.json", "{2}"},
                                            {"notes", "n1"},
                                            {"notes", "n2"}};
    });

    std::wstring error = L"untouched";
    const fs::path archive = dir / "out" / "kvr-crash-A.zip";
    fs::create_directories(archive.parent_path());
    ASSERT_TRUE(vy::platform::WriteCrashArchive(archive, crashes / "kvr-crash-A.log", &error));
    EXPECT_EQ(error, L"untouched");
    EXPECT_EQ(EntryNames(archive),
              (std::vector<std::string>{"kvr-crash-A/kvr-crash-A.log", "kvr-crash-A/kvr-crash-A.dmp",
                                        "kvr-crash-A/startup.log", "earlier/kvr-crash-B.log",
                                        "kvr-crash-A/project.json", "kvr-crash-A/project-2.json",
                                        "kvr-crash-A/notes", "kvr-crash-A/notes-2"}));
    EXPECT_EQ(Entry(archive, "kvr-crash-A/kvr-crash-A.log"), "report A");
    const std::string tail = Entry(archive, "kvr-crash-A/startup.log");
    EXPECT_EQ(tail.size(), 1048576u);
    EXPECT_EQ(tail.back(), 'E');
    EXPECT_EQ(Entry(archive, "kvr-crash-A/project-2.json"), "{2}");
}

TEST(CrashArchives, NothingToArchiveIsAnError) {
    TempDir dir;
    vy::platform::CrashReportingConfig config;
    config.reportDirectory = dir / "Crashes";
    vy::platform::ConfigureCrashReporting(config);
    std::wstring error;
    EXPECT_FALSE(vy::platform::WriteCrashArchive(dir / "a.zip", dir / "missing" / "kvr-crash-A.log", &error));
    EXPECT_EQ(error, L"nothing to archive");
    EXPECT_FALSE(fs::exists(dir / "a.zip"));

    kvr::testing::WriteFileBytes(dir / "kvr-crash-A.log", "r");
    EXPECT_FALSE(
        vy::platform::WriteCrashArchive(dir / "no-folder" / "a.zip", dir / "kvr-crash-A.log", &error));
    EXPECT_EQ(error, L"the archive could not be written");
    EXPECT_FALSE(
        vy::platform::WriteCrashArchive(dir / "no-folder" / "a.zip", dir / "kvr-crash-A.log", nullptr));
}

TEST(CrashArchives, ADiagnosticsPackageHoldsTheReportReadmeLogNewestReportsAndProjectFiles) {
    TempDir dir;
    const fs::path crashes = dir / "Crashes";
    fs::create_directories(crashes);
    for (int i = 1; i <= 12; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "kvr-crash-202601%02d-000000.log", i);
        kvr::testing::WriteFileBytes(crashes / name, name);
    }
    kvr::testing::WriteFileBytes(crashes / "notes.log", "no");
    kvr::testing::WriteFileBytes(dir / "app.log", "log line\n");
    DiagnosticsSnapshot snapshot{L"report \u00e9", dir / "app.log", crashes};

    const fs::path archive = dir / "KVR-diagnostics.zip";
    std::wstring error = L"stale";
    ASSERT_TRUE(vy::platform::WriteDiagnosticsArchive(archive, snapshot,
                                                      {{"cut.kvrproj", "{}"}, {".hidden", "h"}}, &error, {}));
    EXPECT_EQ(error, L"");
    std::vector<std::string> expected = {"diagnostics.txt", "README.txt", "logs/startup.log"};
    for (int i = 12; i >= 3; --i) {
        char name[64];
        std::snprintf(name, sizeof name, "earlier/kvr-crash-202601%02d-000000.log", i);
        expected.push_back(name);
    }
    expected.push_back("project/cut.kvrproj");
    expected.push_back("project/.hidden");
    EXPECT_EQ(EntryNames(archive), expected);
    EXPECT_EQ(Entry(archive, "diagnostics.txt"), "report \xC3\xA9");
    EXPECT_EQ(Entry(archive, "README.txt").size(), 397u);
    EXPECT_EQ(Entry(archive, "logs/startup.log"), "log line\n");
}

TEST(CrashArchives, ADiagnosticsPackageWithoutOrWithAnUnreadableLog) {
    TempDir dir;
    std::wstring error;
    ASSERT_TRUE(
        vy::platform::WriteDiagnosticsArchive(dir / "a.zip", {L"r", {}, dir / "none"}, {}, &error, {}));
    EXPECT_EQ(EntryNames(dir / "a.zip"), (std::vector<std::string>{"diagnostics.txt", "README.txt"}));
    ASSERT_TRUE(vy::platform::WriteDiagnosticsArchive(dir / "b.zip", {L"r", dir / "missing.log", {}}, {},
                                                      &error, {}));
    EXPECT_EQ(Entry(dir / "b.zip", "logs/unavailable.txt"), "The application log could not be read.\n");
}

TEST(CrashArchives, DiagnosticsAttachmentsAreChecked) {
    TempDir dir;
    const DiagnosticsSnapshot snapshot{L"r", {}, {}};
    struct Case {
        const char* label;
        std::vector<CrashAttachment> attachments;
        const wchar_t* error;
    };
    const std::vector<Case> cases = {
        {"sub folder", {{"sub/file", "x"}}, L"An attachment has an invalid file name."},
        {"drive", {{"C:file", "x"}}, L"An attachment has an invalid file name."},
        {"backslash", {{"a\\b", "x"}}, L"An attachment has an invalid file name."},
        {"zero byte", {{std::string("a\0b", 3), "x"}}, L"An attachment has an invalid file name."},
        {"dot dot", {{"..", "x"}}, L"An attachment has an invalid file name."},
        {"empty", {{"", "x"}}, L"An attachment has an invalid file name."},
        {"same name", {{"a", "1"}, {"a", "2"}}, L"Two diagnostics attachments have the same file name."},
        {"too many", std::vector<CrashAttachment>(65, CrashAttachment{"x", ""}),
         L"Too many diagnostics attachments."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::wstring error;
        EXPECT_FALSE(
            vy::platform::WriteDiagnosticsArchive(dir / "a.zip", snapshot, c.attachments, &error, {}));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(fs::exists(dir / "a.zip"));
    }
    std::vector<CrashAttachment> sixtyFour;
    for (int i = 0; i < 64; ++i) sixtyFour.push_back({std::to_string(i) + ".json", "x"});
    EXPECT_TRUE(vy::platform::WriteDiagnosticsArchive(dir / "a.zip", snapshot, sixtyFour, nullptr, {}));
}

TEST(CrashArchives, TheDiagnosticsBudgetIsSixtyFourMebibytesOfData) {
    TempDir dir;
    std::wstring error;
    const std::wstring hugeReport(67108865, L'r');
    EXPECT_FALSE(vy::platform::WriteDiagnosticsArchive(dir / "a.zip", {hugeReport, {}, {}}, {}, &error, {}));
    EXPECT_EQ(error, L"The diagnostics report exceeds the 64 MB package limit.");

    // The report and README leave exactly room for an attachment of the rest.
    const size_t used = 1 + 397;
    EXPECT_TRUE(vy::platform::WriteDiagnosticsArchive(
        dir / "b.zip", {L"r", {}, {}}, {{"fill", std::string(67108864 - used, 'f')}}, &error, {}));
    EXPECT_FALSE(vy::platform::WriteDiagnosticsArchive(
        dir / "c.zip", {L"r", {}, {}}, {{"fill", std::string(67108864 - used + 1, 'f')}}, &error, {}));
    EXPECT_EQ(error, L"Project metadata exceeds the 64 MB package limit.");
}

TEST(CrashArchives, CancellationIsReportedAsCanceled) {
    TempDir dir;
    std::wstring error;
    EXPECT_FALSE(vy::platform::WriteDiagnosticsArchive(dir / "a.zip", {L"r", {}, {}}, {}, &error,
                                                       [] { return true; }));
    EXPECT_EQ(error, L"Diagnostics package canceled.");
    // Turning true only once the encoder runs still reads as a cancellation, not a disk problem.
    std::atomic<int> calls = 0;
    EXPECT_FALSE(vy::platform::WriteDiagnosticsArchive(dir / "a.zip", {L"r", {}, {}}, {{"a", "1"}}, &error,
                                                       [&] { return ++calls > 2; }));
    EXPECT_EQ(error, L"Diagnostics package canceled.");
    EXPECT_FALSE(fs::exists(dir / "a.zip"));
}

TEST(CrashArchives, AnUnwritableDestinationIsADiskProblem) {
    TempDir dir;
    std::wstring error;
    EXPECT_FALSE(
        vy::platform::WriteDiagnosticsArchive(dir / "missing" / "a.zip", {L"r", {}, {}}, {}, &error, {}));
    EXPECT_EQ(error, L"The ZIP could not be saved. Check the destination and available disk space.");
}

TEST(CrashArchives, OnlyTheFirst256FolderEntriesAreExamined) {
    TempDir dir;
    for (int i = 0; i < 300; ++i)
        kvr::testing::WriteFileBytes(dir / ("kvr-crash-" + std::to_string(1000 + i) + ".log"), "r");
    std::vector<std::string> firstListed;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        firstListed.push_back(entry.path().filename().string());
    firstListed.resize(256);
    std::sort(firstListed.rbegin(), firstListed.rend());
    firstListed.resize(10);

    ASSERT_TRUE(
        vy::platform::WriteDiagnosticsArchive(dir / "a.zip.out", {L"r", {}, dir.path()}, {}, nullptr, {}));
    std::vector<std::string> names = EntryNames(dir / "a.zip.out");
    names.erase(names.begin(), names.begin() + 2);
    for (std::string& name : firstListed) name = "earlier/" + name;
    EXPECT_EQ(names, firstListed);
}

TEST(CrashArchives, ASnapshotCarriesTheDiagnosticsReportAndTheConfiguredPaths) {
    TempDir dir;
    ConfigureLog(dir / "startup.log");
    const DiagnosticsSnapshot snapshot = vy::platform::CaptureDiagnosticsSnapshot();
    EXPECT_NE(snapshot.report.find(L" diagnostics report\n"), std::wstring::npos);
    EXPECT_NE(snapshot.report.find(L" (UI thread)\n"), std::wstring::npos);
    EXPECT_EQ(snapshot.logPath, dir / "startup.log");
    EXPECT_EQ(snapshot.reportDirectory, dir / "Crashes");
}

}  // namespace
