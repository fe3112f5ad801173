#include "framework/platform/DialogService.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include "framework/base/Text.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/Json.h"
#include "framework/platform/tests/GtkDialogDriver.h"
#include "testing/AppFolders.h"
#include "testing/ScopedAppInfo.h"
#include "testing/ThreadSync.h"
#include "testing/XDisplay.h"

namespace {

namespace fs = std::filesystem;
using vy::platform::FileDialogFilter;
using vy::platform::FolderAccessMode;
using vy::platform::SaveChangesChoice;
using vy::platform::SaveFileRequest;

TEST(DialogFilters, PatternsWithStarsAndDotsGiveTheBareExtensionOnce) {
    const std::vector<FileDialogFilter> filters = {
        {L"Video", {L"*.mp4", L".MOV", L"mkv"}},
        {L"Everything", {L"*.*", L"*", L".", L""}},
        {L"Again", {L"mp4", L"*.Mov"}},
    };
    EXPECT_EQ(vy::platform::FilterExtensions(filters), (std::vector<std::wstring>{L"mp4", L"mov", L"mkv"}));
    EXPECT_TRUE(vy::platform::FilterExtensions({{L"All", {L"**", L"*.*"}}}).empty());
    EXPECT_TRUE(vy::platform::FilterExtensions({}).empty());
}

TEST(DialogFilters, FileNamesMatchTheirExtensionIgnoringCase) {
    const std::vector<std::wstring> extensions = {L"mp4", L"tar.gz"};
    for (const wchar_t* name : {L"clip.mp4", L"CLIP.MP4", L"a.b.Mp4", L"backup.TAR.GZ"}) {
        EXPECT_TRUE(vy::platform::FileNameMatchesExtensions(name, extensions)) << vy::ToUtf8(name);
    }
    for (const wchar_t* name : {L"mp4", L".mp4x", L"clip.mp", L"clipmp4", L"x.gz", L""}) {
        EXPECT_FALSE(vy::platform::FileNameMatchesExtensions(name, extensions)) << vy::ToUtf8(name);
    }
}

class DialogServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvr::testing::XDisplay::Shared().available()) {
            GTEST_SKIP() << "no X display: neither DISPLAY nor Xvfb is available";
        }
    }
    fs::path NoticePath() const {
        return vy::platform::ResolveAppPaths().value().dataDirectory / "native-dialog.json";
    }
    // The title the notice file holds now; empty when there is none.
    std::string NoticeTitle() const {
        vy::platform::Json notice;
        if (!vy::platform::Json::ReadFile(NoticePath(), &notice)) return {};
        EXPECT_EQ(notice["process_id"].AsUint(0), static_cast<unsigned long long>(::getpid()));
        return notice["title"].AsString("");
    }
    fs::path File(const std::string& name) {
        kvr::testing::WriteFileBytes(folders_.root() / name, "x");
        return folders_.root() / name;
    }

    kvr::testing::ScopedAppInfo info_;
    kvr::testing::ScopedAppFolders folders_;
    std::unique_ptr<vy::platform::DialogService> service_ = vy::platform::CreateDialogService(nullptr);
};

TEST_F(DialogServiceTest, SelectFolderGrantsTheChosenFolderAndAnnouncesItselfMeanwhile) {
    const fs::path folder = folders_.root() / "Media";
    fs::create_directories(folder);
    std::string noticeTitle;
    bool canCreate = true;
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string title;
    kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
        noticeTitle = NoticeTitle();
        canCreate = gtk_file_chooser_get_create_folders(GTK_FILE_CHOOSER(dialog));
        action = gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog));
        title = gtk_window_get_title(GTK_WINDOW(dialog));
        kvr::testing::ChooseAndAccept(dialog, folder);
    });
    const auto grant =
        service_->SelectFolder(L"Choose a Media Folder", FolderAccessMode::ReadOnly, folders_.root());
    ASSERT_TRUE(grant.has_value());
    EXPECT_EQ(grant->path, folder);
    EXPECT_EQ(grant->mode, FolderAccessMode::ReadOnly);
    EXPECT_FALSE(grant->bookmark.empty());
    EXPECT_EQ(title, "Choose a Media Folder");
    EXPECT_EQ(noticeTitle, "Choose a Media Folder");
    EXPECT_EQ(action, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    EXPECT_FALSE(canCreate);
    EXPECT_FALSE(fs::exists(NoticePath()));
}

TEST_F(DialogServiceTest, AReadWriteFolderPanelLetsTheUserCreateFoldersAndCancelGivesNothing) {
    bool canCreate = false;
    kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
        canCreate = gtk_file_chooser_get_create_folders(GTK_FILE_CHOOSER(dialog));
        kvr::testing::ClickDialogButton(dialog, "Cancel");
    });
    EXPECT_FALSE(service_->SelectFolder(L"Export To", FolderAccessMode::ReadWrite, {}).has_value());
    EXPECT_TRUE(canCreate);
}

TEST_F(DialogServiceTest, OpenFilesReturnsTheChosenFilesAndTheFilterIgnoresCase) {
    fs::create_directories(folders_.root() / "pick");
    const fs::path a = File("pick/A.MP4");
    const fs::path b = File("pick/b.mov");
    bool many = false;
    bool matchesUpper = false;
    bool matchesText = true;
    kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        many = gtk_file_chooser_get_select_multiple(chooser);
        GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = "CLIP.MP4";
        matchesUpper = filter != nullptr && gtk_file_filter_filter(filter, &info);
        info.display_name = "notes.txt";
        matchesText = filter != nullptr && gtk_file_filter_filter(filter, &info);
        kvr::testing::SelectAndAccept(dialog, {a, b});
    });
    auto paths = service_->OpenFiles(L"Import Media", {{L"Video", {L"*.mp4", L"*.mov"}}});
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<fs::path>{a, b}));
    EXPECT_TRUE(many);
    EXPECT_TRUE(matchesUpper);
    EXPECT_FALSE(matchesText);

    kvr::testing::WhenDialogShows(
        [](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL); });
    EXPECT_TRUE(service_->OpenFiles(L"Import Media", {}).empty());
}

TEST_F(DialogServiceTest, OpenFileWithAccessCarriesAReadOnlyGrant) {
    const fs::path project = File("cut.kvrproj");
    bool many = true;
    bool filtered = true;
    kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
        many = gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(dialog));
        filtered = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog)) != nullptr;
        kvr::testing::SelectAndAccept(dialog, {project});
    });
    const auto result = service_->OpenFileWithAccess(L"Open Project", {{L"Everything", {L"*.*"}}});
    ASSERT_TRUE(result.path.has_value());
    EXPECT_EQ(*result.path, project);
    ASSERT_TRUE(result.grant.has_value());
    EXPECT_EQ(result.grant->mode, FolderAccessMode::ReadOnly);
    EXPECT_FALSE(many);
    EXPECT_FALSE(filtered);
}

TEST_F(DialogServiceTest, SaveFileProposesTheNameInTheFolderAndConfirmsOverwriting) {
    std::string proposed;
    bool confirms = false;
    kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        gchar* name = gtk_file_chooser_get_current_name(chooser);
        proposed = name;
        g_free(name);
        confirms = gtk_file_chooser_get_do_overwrite_confirmation(chooser);
        kvr::testing::ChooseAndAccept(dialog, folders_.root(), "renamed.zip");
    });
    SaveFileRequest request;
    request.title = L"Save Crash Logs";
    request.suggestedName = L"kvr-crash.zip";
    request.folder = folders_.root();
    request.filters = {{L"Zip archive", {L"zip"}}};
    const auto path = service_->SaveFile(request);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, folders_.root() / "renamed.zip");
    EXPECT_EQ(proposed, "kvr-crash.zip");
    EXPECT_TRUE(confirms);
}

TEST_F(DialogServiceTest, ConfirmSaveChangesMapsItsButtonsAndAnnouncesItself) {
    struct Case {
        const char* button;
        SaveChangesChoice choice;
    } cases[] = {{"Save", SaveChangesChoice::Save},
                 {"Don't Save", SaveChangesChoice::DontSave},
                 {"Cancel", SaveChangesChoice::Cancel},
                 {nullptr, SaveChangesChoice::Cancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "closed");
        std::vector<std::string> labels;
        std::vector<std::string> texts;
        std::string noticeTitle;
        kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
            labels = kvr::testing::DialogButtonLabels(dialog);
            texts = kvr::testing::DialogTexts(dialog);
            noticeTitle = NoticeTitle();
            if (c.button) {
                kvr::testing::ClickDialogButton(dialog, c.button);
            } else {
                gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
            }
        });
        EXPECT_EQ(service_->ConfirmSaveChanges(L"Holiday"), c.choice);
        EXPECT_EQ(labels, (std::vector<std::string>{"Save", "Don't Save", "Cancel"}));
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Save changes to \"Holiday\" before closing?"),
                  texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "If you do not save, your changes will be lost."),
                  texts.end());
        EXPECT_EQ(noticeTitle, "Save Changes");
        EXPECT_FALSE(fs::exists(NoticePath()));
    }
}

// Runs the main loop until the flag is set, as the editor's frame loop does.
bool IterateUntil(const bool& done) {
    return kvr::testing::WaitUntil([&] {
        g_main_context_iteration(nullptr, FALSE);
        return done;
    });
}

TEST_F(DialogServiceTest, SaveFileAsyncWithoutAWindowShowsAPanelAndCallsBackOnce) {
    std::string noticeTitle;
    kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
        noticeTitle = NoticeTitle();
        kvr::testing::ChooseAndAccept(dialog, folders_.root(), "out.mp4");
    });
    int calls = 0;
    bool done = false;
    std::optional<fs::path> chosen;
    SaveFileRequest request;
    request.title = L"Export";
    service_->SaveFileAsync(request, [&](std::optional<fs::path> path) {
        ++calls;
        chosen = std::move(path);
        done = true;
    });
    EXPECT_EQ(calls, 0) << "the panel starts from the main loop, not inside the call";
    ASSERT_TRUE(IterateUntil(done));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, folders_.root() / "out.mp4");
    EXPECT_EQ(noticeTitle, "Export");
    EXPECT_FALSE(fs::exists(NoticePath()));
}

TEST_F(DialogServiceTest, AsyncPanelsWithoutACallbackShowNothingAndCancelledOnesCallBackEmpty) {
    SaveFileRequest request;
    request.title = L"Export";
    service_->SaveFileAsync(request, {});
    service_->SelectFolderAsync(L"Folder", FolderAccessMode::ReadOnly, {}, {});
    for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        EXPECT_FALSE(GTK_IS_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)));
    }
    g_list_free(windows);

    kvr::testing::WhenDialogShows(
        [](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT); });
    bool done = false;
    std::optional<vy::platform::FolderGrant> grant{vy::platform::FolderGrant{}};
    service_->SelectFolderAsync(L"Folder", FolderAccessMode::ReadOnly, {}, [&](auto result) {
        grant = std::move(result);
        done = true;
    });
    ASSERT_TRUE(IterateUntil(done));
    EXPECT_FALSE(grant.has_value());
}

}  // namespace
