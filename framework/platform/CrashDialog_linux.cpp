#include "framework/platform/CrashDialog.h"

#include "framework/base/Text.h"
#include "framework/base/UiText.h"
#include "framework/platform/Clipboard.h"
#include "framework/platform/DesktopShell.h"
#include "framework/platform/GtkHost_linux.h"
#include "framework/platform/NativeAlert.h"

#include <chrono>
#include <memory>

namespace vy::platform::crash {
namespace fs = std::filesystem;

namespace {

constexpr int kClose = 1000;
constexpr int kCopyDetails = 1001;
constexpr int kCopyLogs = 1002;
constexpr int kSaveLogs = 1003;
constexpr int kOpenFolder = 1004;
constexpr int kHelp = 1005;
constexpr std::chrono::seconds kMainThreadWait{120};

void ShowFailure(const DialogContent& content, const std::wstring& text) {
    AlertRequest request;
    request.message = content.productName;
    request.detail = text;
    request.buttons = AlertButtons::Ok;
    request.kind = AlertKind::Error;
    ShowNativeAlert(nullptr, request);
}

// The whole report in a scrolling, selectable, monospaced box of 680 by 340.
GtkWidget* ReportView(const DialogContent& content) {
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
    gtk_widget_set_size_request(scroller, 680, 340);
    GtkWidget* text = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(text), TRUE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_WORD_CHAR);
    const std::string report = vy::ToUtf8(content.reportText);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), report.c_str(),
                             static_cast<gint>(report.size()));
    gtk_container_add(GTK_CONTAINER(scroller), text);
    return scroller;
}

int RunOnce(const DialogContent& content) {
    const std::string headline = vy::ToUtf8(content.headline);
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE,
                                               "%s", headline.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             vy::ToUtf8(content.message).c_str());
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    gtk_box_pack_end(GTK_BOX(area), ReportView(content), TRUE, TRUE, 0);
    const std::pair<const std::wstring*, int> buttons[] = {
        {&content.closeLabel, kClose},           {&content.copyDetailsLabel, kCopyDetails},
        {&content.copyLogsLabel, kCopyLogs},     {&content.saveLogsLabel, kSaveLogs},
        {&content.openFolderLabel, kOpenFolder}, {&content.helpLabel, kHelp},
    };
    for (const auto& [label, code] : buttons) {
        if (code == kHelp && content.helpUrl.empty()) continue;
        gtk_dialog_add_button(GTK_DIALOG(dialog), vy::ToUtf8(*label).c_str(), code);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kClose);
    gtk_widget_show_all(area);
    const int code = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    gtk::DrainGtkEvents();
    return code;
}

// Runs the dialog until it is closed, acting on every other button and then showing it again.
void ShowOnThisThread(const DialogContent& content) {
    if (!gtk::EnsureGtk()) return;
    while (true) {
        const int code = RunOnce(content);
        switch (code) {
            case kCopyDetails:
                WriteClipboardText(content.reportText);
                break;
            case kCopyLogs:
                if (!CopyCrashLogs(content, nullptr, nullptr))
                    ShowFailure(content, content.copyLogsFailedText);
                break;
            case kSaveLogs: {
                fs::path chosen;
                if (!SaveCrashArchive(nullptr, content, &chosen, nullptr) && !chosen.empty()) {
                    ShowFailure(content,
                                vy::FormatUiText(content.saveFailedText, {vy::ToWide(chosen.string())}));
                }
                break;
            }
            case kOpenFolder:
                RevealFile(content.reportPath);
                break;
            case kHelp:
                OpenUrl(content.helpUrl);
                break;
            default:
                return;
        }
    }
}

}  // namespace

void PlatformShowCrashDialog(const DialogContent& content) {
    // A wait that times out leaves the posted dialog queued; it keeps its own copy of the content.
    auto copy = std::make_shared<DialogContent>(content);
    gtk::RunOnMainThread([copy] { ShowOnThisThread(*copy); }, kMainThreadWait);
}

bool PlatformOfferCrashLogsClipboard(const fs::path&, const std::wstring&) {
    return false;
}

}  // namespace vy::platform::crash
