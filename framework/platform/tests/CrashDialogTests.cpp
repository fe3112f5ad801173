#include "framework/platform/CrashDialog.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <thread>

#include "framework/base/Text.h"
#include "framework/base/UiText.h"
#include "framework/platform/Clipboard.h"
#include "framework/platform/CrashReporting.h"
#include "framework/platform/Zip.h"
#include "framework/platform/tests/GtkDialogDriver.h"
#include "testing/AppFolders.h"
#include "testing/ScopedAppInfo.h"
#include "testing/TempDir.h"
#include "testing/XDisplay.h"

namespace {

namespace fs = std::filesystem;
using vy::platform::crash::DialogContent;

class CrashDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        vy::AppInfo info;
        info.shortName = L"KVR";
        info.displayName = L"Kelvaro";
        vy::SetAppInfo(info);
        vy::platform::CrashReportingConfig config;
        config.reportDirectory = folders_.root() / "Crashes";
        config.logPath = folders_.root() / "startup.log";
        config.helpUrl = help_;
        vy::platform::ConfigureCrashReporting(config);
        fs::create_directories(config.reportDirectory);
        report_ = config.reportDirectory / "kvr-crash-20260101-101010.log";
        kvr::testing::WriteFileBytes(report_, "the report");
    }
    DialogContent Content() { return vy::platform::crash::MakeDialogContent(L"the report \u00e9", report_); }

    std::wstring help_ = L"https://example.com/help";
    kvr::testing::ScopedAppFolders folders_;
    fs::path report_;
};

TEST_F(CrashDialogTest, ContentNamesTheProductAndCarriesTheReport) {
    const DialogContent content = Content();
    EXPECT_EQ(content.productName, L"Kelvaro");
    EXPECT_EQ(content.headline, L"Kelvaro has stopped because of an unexpected error.");
    EXPECT_EQ(content.message,
              L"A crash report was saved. Copy the details below and share them when you ask for help.");
    EXPECT_EQ(content.reportText, L"the report \u00e9");
    EXPECT_EQ(content.reportPath, report_);
    EXPECT_EQ(content.copyDetailsLabel, L"Copy Details");
    EXPECT_EQ(content.copiedLabel, L"Copied");
    EXPECT_EQ(content.copyLogsLabel, L"Copy Crash Logs");
    EXPECT_EQ(content.copyLogsFailedText, L"The crash logs could not be copied.");
    EXPECT_EQ(content.openFolderLabel, L"Open Report Folder");
    EXPECT_EQ(content.helpLabel, L"Join the Discord");
    EXPECT_EQ(content.helpUrl, help_);
    EXPECT_EQ(content.closeLabel, L"Close");
    EXPECT_EQ(content.saveLogsLabel, L"Save Crash Logs...");
    EXPECT_EQ(content.savedLabel, L"Saved");
    EXPECT_EQ(content.saveDialogTitle, L"Save Crash Logs");
    EXPECT_EQ(content.zipFilterName, L"Zip archive");
    EXPECT_EQ(content.saveFailedText, L"The crash logs could not be saved to {0}.");
}

TEST_F(CrashDialogTest, AnotherInterfaceLanguageTranslatesTheLabels) {
    static const vy::UiTranslation table[] = {
        {L"Close", L"uk", L"Schlie\u00dfen", L"es", L"fr", L"zh", L"ko", L"ja", L"ru", L"it", L"pl", L"nl",
         L"sv"},
        {L"{0} has stopped because of an unexpected error.", L"uk", L"{0} wurde unerwartet beendet.", L"es",
         L"fr", L"zh", L"ko", L"ja", L"ru", L"it", L"pl", L"nl", L"sv"},
    };
    vy::SetFrameworkUiTranslationsForTesting(table);
    vy::SetUiTranslationLookup(vy::LookupFrameworkUiText);
    vy::SetUiLanguage(L"de");
    const DialogContent content = Content();
    EXPECT_EQ(content.closeLabel, L"Schlie\u00dfen");
    EXPECT_EQ(content.headline, L"Kelvaro wurde unerwartet beendet.");
}

TEST_F(CrashDialogTest, StagedArchivesLieBesideTheReportUnderItsStem) {
    fs::path first;
    fs::path second;
    std::wstring error;
    ASSERT_TRUE(vy::platform::crash::StageCrashLogsArchive(Content(), &first, &error)) << vy::ToUtf8(error);
    ASSERT_TRUE(vy::platform::crash::StageCrashLogsArchive(Content(), &second, &error));
    EXPECT_EQ(first, report_.parent_path() / "kvr-crash-20260101-101010.zip");
    EXPECT_EQ(first, second);
    EXPECT_FALSE(vy::platform::ListZipEntries(first).empty());
}

TEST_F(CrashDialogTest, AReportWithoutAFolderIsStagedInTheTemporaryFolder) {
    DialogContent content = Content();
    content.reportPath = "kvr-crash-x.log";
    fs::path staged;
    std::wstring error;
    vy::platform::crash::StageCrashLogsArchive(content, &staged, &error);
    EXPECT_EQ(staged, fs::temp_directory_path() / "kvr-crash-x.zip");
}

class CrashDialogOnScreen : public CrashDialogTest {
protected:
    void SetUp() override {
        if (!kvr::testing::XDisplay::Shared().available()) {
            GTEST_SKIP() << "no X display: neither DISPLAY nor Xvfb is available";
        }
        CrashDialogTest::SetUp();
    }
};

TEST_F(CrashDialogOnScreen, CopyCrashLogsPutsTheArchiveAndTheReportOnTheClipboard) {
    fs::path staged;
    ASSERT_TRUE(vy::platform::crash::CopyCrashLogs(Content(), &staged, nullptr));
    const auto media = vy::platform::ReadClipboardMedia();
    EXPECT_EQ(media.files, std::vector<fs::path>{staged});
    EXPECT_EQ(vy::platform::ReadClipboardText(), L"the report \u00e9");
}

TEST_F(CrashDialogOnScreen, SavingAddsZipToANameWithoutExtensionAndKeepsAnother) {
    const std::pair<std::string, std::string> cases[] = {{"logs", "logs.zip"}, {"logs.tar", "logs.tar"}};
    for (const auto& [typed, saved] : cases) {
        std::string suggested;
        kvr::testing::WhenDialogShows([&, typed = typed](GtkDialog* dialog) {
            gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog));
            suggested = name;
            g_free(name);
            kvr::testing::ChooseAndAccept(dialog, folders_.root(), typed);
        });
        fs::path chosen;
        std::wstring error;
        ASSERT_TRUE(vy::platform::crash::SaveCrashArchive(nullptr, Content(), &chosen, &error))
            << vy::ToUtf8(error);
        EXPECT_EQ(chosen, folders_.root() / saved);
        EXPECT_TRUE(fs::exists(chosen));
        EXPECT_EQ(suggested, "kvr-crash-20260101-101010.zip");
    }

    kvr::testing::WhenDialogShows(
        [](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL); });
    fs::path chosen = "untouched";
    std::wstring error;
    EXPECT_FALSE(vy::platform::crash::SaveCrashArchive(nullptr, Content(), &chosen, &error));
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(error.empty());
}

TEST_F(CrashDialogOnScreen, CopyDetailsShowsTheDialogAgainUntilItIsClosed) {
    std::vector<std::string> labels;
    std::vector<std::string> texts;
    kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
        labels = kvr::testing::DialogButtonLabels(dialog);
        texts = kvr::testing::DialogTexts(dialog);
        kvr::testing::ClickDialogButton(dialog, "Copy Details");
    });
    bool shownAgain = false;
    kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
        shownAgain = true;
        kvr::testing::ClickDialogButton(dialog, "Close");
    });
    vy::platform::crash::PlatformShowCrashDialog(Content());
    EXPECT_TRUE(shownAgain);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Close", "Copy Details", "Copy Crash Logs", "Save Crash Logs...",
                                        "Open Report Folder", "Join the Discord"}));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Kelvaro has stopped because of an unexpected error."),
              texts.end());
    EXPECT_EQ(vy::platform::ReadClipboardText(), L"the report \u00e9");
}

TEST_F(CrashDialogOnScreen, CopyCrashLogsInTheDialogPutsTheStagedArchiveOnTheClipboard) {
    kvr::testing::WhenDialogShows(
        [](GtkDialog* dialog) { kvr::testing::ClickDialogButton(dialog, "Copy Crash Logs"); });
    kvr::testing::WhenDialogShows(
        [](GtkDialog* dialog) { kvr::testing::ClickDialogButton(dialog, "Close"); });
    vy::platform::crash::PlatformShowCrashDialog(Content());
    const fs::path staged = report_.parent_path() / "kvr-crash-20260101-101010.zip";
    EXPECT_TRUE(fs::exists(staged));
    EXPECT_EQ(vy::platform::ReadClipboardMedia().files, std::vector<fs::path>{staged});
}

TEST_F(CrashDialogOnScreen, WithoutAHelpAddressThereAreFiveButtonsAndAWorkerWaitsForTheMainThread) {
    DialogContent content = Content();
    content.helpUrl.clear();
    std::vector<std::string> labels;
    kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
        labels = kvr::testing::DialogButtonLabels(dialog);
        gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
    });
    std::atomic<bool> done{false};
    std::thread crashing([&] {
        vy::platform::crash::PlatformShowCrashDialog(content);
        done = true;
    });
    while (!done) g_main_context_iteration(nullptr, FALSE);
    crashing.join();
    EXPECT_EQ(labels, (std::vector<std::string>{"Close", "Copy Details", "Copy Crash Logs",
                                                "Save Crash Logs...", "Open Report Folder"}));
}

}  // namespace
