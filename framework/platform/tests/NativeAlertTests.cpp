#include "framework/platform/NativeAlert.h"

#include <gtest/gtest.h>

#include "framework/platform/Clipboard.h"
#include "framework/platform/DialogService.h"
#include "framework/platform/tests/GtkDialogDriver.h"
#include "testing/ChildProcess.h"
#include "testing/XDisplay.h"

namespace {

using vy::platform::AlertButtons;
using vy::platform::AlertKind;
using vy::platform::AlertRequest;
using vy::platform::AlertResult;
using vy::platform::AlertStyle;
using vy::platform::PlanAlert;

std::vector<std::wstring> Titles(const vy::platform::AlertPlan& plan) {
    std::vector<std::wstring> titles;
    for (const auto& button : plan.buttons) titles.push_back(button.title);
    return titles;
}

std::vector<AlertResult> Results(const vy::platform::AlertPlan& plan) {
    std::vector<AlertResult> results;
    for (const auto& button : plan.buttons) results.push_back(button.result);
    return results;
}

TEST(NativeAlert, ButtonSetsGiveTheirStandardTitlesAndResultsInOrder) {
    struct Case {
        int32_t buttons;
        std::vector<std::wstring> titles;
        std::vector<AlertResult> results;
    } cases[] = {
        {0, {L"OK"}, {AlertResult::Ok}},
        {1, {L"Yes", L"No"}, {AlertResult::Yes, AlertResult::No}},
        {2, {L"Yes", L"No", L"Cancel"}, {AlertResult::Yes, AlertResult::No, AlertResult::Cancel}},
        {3, {L"OK", L"Cancel"}, {AlertResult::Ok, AlertResult::Cancel}},
        {4, {}, {}},
        {-1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        AlertRequest request;
        request.buttons = static_cast<AlertButtons>(c.buttons);
        const auto plan = PlanAlert(request);
        EXPECT_EQ(Titles(plan), c.titles);
        EXPECT_EQ(Results(plan), c.results);
    }
}

TEST(NativeAlert, LabelsReplaceTheStandardTitlesByPosition) {
    AlertRequest request;
    request.buttons = AlertButtons::YesNoCancel;
    request.labels = {L"Keep", L"Discard"};
    const auto plan = PlanAlert(request);
    EXPECT_EQ(Titles(plan), (std::vector<std::wstring>{L"Keep", L"Discard", L"Cancel"}));
    EXPECT_EQ(Results(plan),
              (std::vector<AlertResult>{AlertResult::Yes, AlertResult::No, AlertResult::Cancel}));
}

TEST(NativeAlert, DefaultButtonPicksTheReturnButtonOrNone) {
    struct Case {
        AlertButtons buttons;
        int32_t defaultButton;
        int returnButton;
    } cases[] = {
        {AlertButtons::YesNoCancel, 0, 0},  {AlertButtons::YesNoCancel, 1, 1},
        {AlertButtons::YesNoCancel, 2, 2},  {AlertButtons::YesNoCancel, 5, 0},
        {AlertButtons::YesNoCancel, -1, 0}, {AlertButtons::Ok, 1, -1},
        {AlertButtons::Ok, 2, -1},          {AlertButtons::OkCancel, 2, -1},
        {AlertButtons::OkCancel, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultButton);
        AlertRequest request;
        request.buttons = c.buttons;
        request.defaultButton = c.defaultButton;
        EXPECT_EQ(PlanAlert(request).returnButton, c.returnButton);
    }
}

TEST(NativeAlert, KindsSelectTheirStyles) {
    const std::pair<int32_t, AlertStyle> cases[] = {
        {0, AlertStyle::Informational}, {1, AlertStyle::Warning},       {2, AlertStyle::Critical},
        {3, AlertStyle::Warning},       {4, AlertStyle::SystemDefault}, {-2, AlertStyle::SystemDefault}};
    for (const auto& [kind, style] : cases) {
        AlertRequest request;
        request.kind = static_cast<AlertKind>(kind);
        EXPECT_EQ(PlanAlert(request).style, style) << kind;
    }
}

TEST(NativeAlert, AnAnswerOutsideTheRecordedButtonsIsNone) {
    AlertRequest request;
    request.buttons = AlertButtons::OkCancel;
    const auto plan = PlanAlert(request);
    EXPECT_EQ(vy::platform::AlertResultAt(plan, 1), AlertResult::Cancel);
    EXPECT_EQ(vy::platform::AlertResultAt(plan, 2), AlertResult::None);
    EXPECT_EQ(vy::platform::AlertResultAt(plan, -4), AlertResult::None);
}

class NativeAlertOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvr::testing::XDisplay::Shared().available()) {
            GTEST_SKIP() << "no X display: neither DISPLAY nor Xvfb is available";
        }
    }
};

TEST_F(NativeAlertOnScreen, ShowsTheLabelledButtonsAndAnswersTheOnePressed) {
    std::vector<std::string> labels;
    std::vector<std::string> texts;
    bool returnIsThird = false;
    kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
        labels = kvr::testing::DialogButtonLabels(dialog);
        texts = kvr::testing::DialogTexts(dialog);
        returnIsThird = gtk_widget_has_default(kvr::testing::DialogButton(dialog, "Cancel"));
        kvr::testing::ClickDialogButton(dialog, "Discard");
    });
    AlertRequest request;
    request.message = L"Close the project?";
    request.detail = L"Unsaved changes will be lost.";
    request.buttons = AlertButtons::YesNoCancel;
    request.kind = AlertKind::Warning;
    request.defaultButton = 2;
    request.labels = {L"Keep", L"Discard"};
    EXPECT_EQ(vy::platform::ShowNativeAlert(nullptr, request), AlertResult::No);
    EXPECT_EQ(labels, (std::vector<std::string>{"Keep", "Discard", "Cancel"}));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Close the project?"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Unsaved changes will be lost."), texts.end());
    EXPECT_TRUE(returnIsThird);
}

TEST_F(NativeAlertOnScreen, ClosingTheAlertOtherwiseAnswersNone) {
    kvr::testing::WhenDialogShows(
        [](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT); });
    AlertRequest request;
    request.message = L"Question";
    request.buttons = AlertButtons::OkCancel;
    EXPECT_EQ(vy::platform::ShowNativeAlert(nullptr, request), AlertResult::None);
}

TEST_F(NativeAlertOnScreen, AnUnknownButtonSetShowsTheSystemButtonWhichAnswersNone) {
    std::vector<std::string> labels;
    kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
        labels = kvr::testing::DialogButtonLabels(dialog);
        kvr::testing::ClickDialogButton(dialog, "OK");
    });
    AlertRequest request;
    request.message = L"Odd";
    request.buttons = static_cast<AlertButtons>(9);
    EXPECT_EQ(vy::platform::ShowNativeAlert(nullptr, request), AlertResult::None);
    EXPECT_EQ(labels, (std::vector<std::string>{"OK"}));
}

TEST_F(NativeAlertOnScreen, ANoticeShowsOneOkButton) {
    std::vector<std::string> texts;
    kvr::testing::WhenDialogShows([&](GtkDialog* dialog) {
        texts = kvr::testing::DialogTexts(dialog);
        EXPECT_EQ(kvr::testing::DialogButtonLabels(dialog), std::vector<std::string>{"OK"});
        kvr::testing::ClickDialogButton(dialog, "OK");
    });
    vy::platform::ShowNotice(nullptr, L"Goodbye", L"The editor closes now.", AlertKind::Info);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Goodbye"), texts.end());
}

}  // namespace

namespace {

// GTK decides once per process whether it has a display, so this runs in a child process of its own.
TEST(NativeAlertWithoutDisplay, AlertsAnswerNoneAndPanelsAndTheClipboardAnswerNothing) {
    if (gdk_display_get_default() != nullptr) GTEST_SKIP() << "GTK already has a display in this process";
    const int status = kvr::testing::RunInChildProcess([] {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        AlertRequest request;
        request.message = L"Nobody sees this";
        request.buttons = AlertButtons::OkCancel;
        if (vy::platform::ShowNativeAlert(nullptr, request) != AlertResult::None) return 1;
        const auto service = vy::platform::CreateDialogService(nullptr);
        if (service->SelectFolder(L"Folder", vy::platform::FolderAccessMode::ReadOnly, {})) return 2;
        if (!service->OpenFiles(L"Files", {}).empty()) return 3;
        if (service->ConfirmSaveChanges(L"Doc") != vy::platform::SaveChangesChoice::Cancel) return 4;
        if (vy::platform::WriteClipboardText(L"text")) return 5;
        if (vy::platform::ReadClipboardText()) return 6;
        return 0;
    });
    EXPECT_TRUE(kvr::testing::ExitedWith(status, 0)) << status;
}

}  // namespace
