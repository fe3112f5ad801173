#include "framework/platform/CrashReporting.h"

#include <gtest/gtest.h>

#include <thread>

#include "framework/base/AppInfo.h"
#include "framework/platform/CrashReportingState.h"
#include "testing/ScopedAppInfo.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::testing::ScopedEnv;
using kvr::testing::TempDir;
using vy::platform::CrashReportingConfig;
using vy::platform::CrashReportSection;

TEST(CrashReporting, AnEmptyConfigurationIsCompletedFromTheApplication) {
    kvr::testing::ScopedAppInfo appInfo;
    TempDir data;
    ScopedEnv dataDir("KVR_DATA_DIR", data.path().string());
    ScopedEnv uiTest("KVR_UI_TEST_MODE", std::nullopt);
    ScopedEnv dialog("VY_CRASH_DIALOG", std::nullopt);
    EXPECT_FALSE(vy::platform::CrashReportingInstalled());
    vy::platform::ConfigureCrashReporting({});
    const CrashReportingConfig& config = vy::platform::CrashReportingConfiguration();
    EXPECT_EQ(config.productName, L"Vyntrel");
    EXPECT_EQ(config.reportDirectory, data.path() / "Crashes");
    EXPECT_EQ(config.logPath, data.path() / "startup.log");
    EXPECT_TRUE(config.showDialog);
    EXPECT_EQ(config.maxReports, 10u);
    EXPECT_EQ(vy::platform::CrashReportDirectory(), data.path() / "Crashes");
    EXPECT_FALSE(vy::platform::CrashReportingInstalled());
    EXPECT_NE(vy::platform::crash::GetState().systemText.find(L"  OS: Linux"), std::wstring::npos);
    EXPECT_EQ(vy::platform::crash::InstallingThreadId(), vy::platform::crash::CurrentThreadIdentifier());
}

TEST(CrashReporting, WithoutApplicationFoldersReportsGoToTheTemporaryFolder) {
    kvr::testing::ScopedAppInfo appInfo;
    TempDir temp;
    kvr::testing::WriteFileBytes(temp / "file", "x");
    // A data folder below a plain file cannot be created.
    ScopedEnv dataDir("KVR_DATA_DIR", (temp / "file" / "data").string());
    ScopedEnv tmp("TMPDIR", temp.path().string());
    CrashReportingConfig config;
    config.productName = L"Tool";
    vy::platform::ConfigureCrashReporting(config);
    EXPECT_EQ(vy::platform::CrashReportingConfiguration().reportDirectory,
              temp.path() / "Vyntrel" / "Crashes");
    EXPECT_TRUE(vy::platform::CrashReportingConfiguration().logPath.empty());
    EXPECT_EQ(vy::platform::CrashReportingConfiguration().productName, L"Tool");
}

TEST(CrashReporting, OnlyTheExactSwitchValuesTurnTheDialogOff) {
    kvr::testing::ScopedAppInfo appInfo;
    struct Case {
        const char* label;
        std::optional<std::string> uiTest, dialog;
        bool configured, expected;
    };
    const Case cases[] = {
        {"no variables", {}, {}, true, true},
        {"ui test mode 1", "1", {}, true, false},
        {"crash dialog 0", {}, "0", true, false},
        {"crash dialog 1", {}, "1", true, true},
        {"crash dialog 00", {}, "00", true, true},
        {"ui test mode true", "true", {}, true, true},
        {"already off stays off", {}, "1", false, false},
    };
    TempDir data;
    ScopedEnv dataDir("KVR_DATA_DIR", data.path().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedEnv uiTest("KVR_UI_TEST_MODE", c.uiTest);
        ScopedEnv dialog("VY_CRASH_DIALOG", c.dialog);
        CrashReportingConfig config;
        config.showDialog = c.configured;
        vy::platform::ConfigureCrashReporting(config);
        EXPECT_EQ(vy::platform::CrashReportingConfiguration().showDialog, c.expected);
    }
}

TEST(CrashReporting, ReconfigurationKeepsTheStartOfTheRun) {
    TempDir data;
    CrashReportingConfig config;
    config.reportDirectory = data / "a";
    config.logPath = data / "log";
    vy::platform::ConfigureCrashReporting(config);
    const auto started = vy::platform::crash::GetState().startTime;
    std::thread([&] {
        config.reportDirectory = data / "b";
        vy::platform::ConfigureCrashReporting(config);
    }).join();
    EXPECT_EQ(vy::platform::CrashReportDirectory(), data / "b");
    EXPECT_EQ(vy::platform::crash::GetState().startTime, started);
    EXPECT_NE(vy::platform::crash::InstallingThreadId(), vy::platform::crash::CurrentThreadIdentifier());
}

TEST(CrashReporting, FactsAreReplacedInPlaceAndCappedAtThirtyTwo) {
    vy::platform::SetCrashReportFact(L"FFmpeg", L"a");
    vy::platform::SetCrashReportFact(L"GPU", L"x");
    vy::platform::SetCrashReportFact(L"FFmpeg", L"b");
    auto facts = vy::platform::CrashReportFacts();
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_EQ(facts[0], std::make_pair(std::wstring(L"FFmpeg"), std::wstring(L"b")));

    for (int i = 0; i < 40; ++i) vy::platform::SetCrashReportFact(L"key" + std::to_wstring(i), L"v");
    facts = vy::platform::CrashReportFacts();
    ASSERT_EQ(facts.size(), 32u);
    EXPECT_EQ(facts.back().first, L"key29");
    vy::platform::SetCrashReportFact(L"key39", L"dropped");
    vy::platform::SetCrashReportFact(L"GPU", L"still updated");
    facts = vy::platform::CrashReportFacts();
    EXPECT_EQ(facts.size(), 32u);
    EXPECT_EQ(facts[1].second, L"still updated");
}

TEST(CrashReporting, NotesKeepTheFortyEightMostRecentLines) {
    for (int i = 1; i <= 50; ++i) vy::platform::NoteDiagnostic(L"note " + std::to_wstring(i));
    const std::vector<std::wstring> notes = vy::platform::RecentDiagnostics();
    ASSERT_EQ(notes.size(), 48u);
    EXPECT_EQ(notes.front(), L"note 3");
    EXPECT_EQ(notes.back(), L"note 50");
}

TEST(CrashReporting, NotesFromManyThreadsAreAllCounted) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i) vy::platform::NoteDiagnostic(L"line");
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(vy::platform::RecentDiagnostics().size(), 48u);
}

TEST(CrashReporting, SectionsAreCappedInNumberLinesAndWidth) {
    EXPECT_TRUE(vy::platform::CrashReportSections().empty());
    vy::platform::SetCrashReportSectionProvider([] {
        std::vector<CrashReportSection> sections(10);
        sections[0].title = std::wstring(500, L't');
        sections[0].lines.assign(85, L"line");
        sections[1].lines = {std::wstring(1000, L'x')};
        return sections;
    });
    const std::vector<CrashReportSection> sections = vy::platform::CrashReportSections();
    ASSERT_EQ(sections.size(), 8u);
    EXPECT_EQ(sections[0].title.size(), 500u);
    ASSERT_EQ(sections[0].lines.size(), 81u);
    EXPECT_EQ(sections[0].lines[79], L"line");
    EXPECT_EQ(sections[0].lines[80], L"(5 more lines not shown)");
    EXPECT_EQ(sections[1].lines[0].size(), 400u);

    vy::platform::SetCrashReportSectionProvider({});
    EXPECT_TRUE(vy::platform::CrashReportSections().empty());
}

TEST(CrashReporting, AttachmentsComeFromTheProviderUnchanged) {
    EXPECT_TRUE(vy::platform::CollectCrashAttachments().empty());
    vy::platform::SetCrashAttachmentProvider([] {
        return std::vector<vy::platform::CrashAttachment>{{"project.json", std::string("{\0}", 3)}};
    });
    const auto attachments = vy::platform::CollectCrashAttachments();
    ASSERT_EQ(attachments.size(), 1u);
    EXPECT_EQ(attachments[0].data, std::string("{\0}", 3));
}

}  // namespace
