#include "framework/platform/DialogService.h"

#include "framework/base/Text.h"
#include "framework/base/UiText.h"
#include "framework/platform/GtkHost_linux.h"
#include "framework/platform/NativeAlert.h"
#include "framework/platform/NativeDialogNotice.h"

#include <memory>
#include <utility>

namespace vy::platform {
namespace fs = std::filesystem;

namespace {

constexpr guint kRetryDelayMs = 100;

enum class PanelKind { Folder, OpenOne, OpenMany, Save };

struct PanelSpec {
    PanelKind kind = PanelKind::OpenOne;
    std::wstring title;
    FolderAccessMode mode = FolderAccessMode::ReadOnly;
    fs::path folder;
    std::wstring suggestedName;
    std::vector<std::wstring> extensions;
    std::wstring filterName;
};

gboolean FilterByExtension(const GtkFileFilterInfo* info, gpointer data) {
    const auto* extensions = static_cast<const std::vector<std::wstring>*>(data);
    if (info->display_name == nullptr) return FALSE;
    return FileNameMatchesExtensions(vy::ToWide(info->display_name), *extensions);
}

void FreeExtensions(gpointer data) {
    delete static_cast<std::vector<std::wstring>*>(data);
}

GtkWidget* MakePanel(const PanelSpec& spec, void* nativeWindow) {
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    if (spec.kind == PanelKind::Folder) action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    if (spec.kind == PanelKind::Save) action = GTK_FILE_CHOOSER_ACTION_SAVE;
    const std::string title = vy::ToUtf8(vy::TranslateUiText(spec.title));
    const std::string cancel = vy::ToUtf8(vy::TranslateUiText(L"Cancel"));
    const std::string accept =
        vy::ToUtf8(vy::TranslateUiText(spec.kind == PanelKind::Save ? L"Save" : L"Open"));
    GtkWidget* panel =
        gtk_file_chooser_dialog_new(title.c_str(), nullptr, action, cancel.c_str(), GTK_RESPONSE_CANCEL,
                                    accept.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(panel);
    gtk_dialog_set_default_response(GTK_DIALOG(panel), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, spec.kind == PanelKind::OpenMany);
    gtk_file_chooser_set_create_folders(
        chooser, spec.kind == PanelKind::Save ||
                     (spec.kind == PanelKind::Folder && spec.mode == FolderAccessMode::ReadWrite));
    if (spec.kind == PanelKind::Save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_current_name(chooser, vy::ToUtf8(spec.suggestedName).c_str());
    }
    if (!spec.folder.empty()) gtk_file_chooser_set_current_folder(chooser, spec.folder.c_str());
    // GTK's patterns match case-sensitively; extensions on disk come in either case.
    if (spec.kind != PanelKind::Folder && !spec.extensions.empty()) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, vy::ToUtf8(spec.filterName).c_str());
        gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, FilterByExtension,
                                   new std::vector<std::wstring>(spec.extensions), FreeExtensions);
        gtk_file_chooser_add_filter(chooser, filter);
        gtk_file_chooser_set_filter(chooser, filter);
    }
    gtk::SetTransientForNativeWindow(panel, nativeWindow);
    return panel;
}

std::vector<fs::path> ChosenPaths(GtkWidget* panel) {
    std::vector<fs::path> paths;
    GSList* uris = gtk_file_chooser_get_uris(GTK_FILE_CHOOSER(panel));
    for (GSList* item = uris; item != nullptr; item = item->next) {
        // Only file URLs name something on disk.
        gchar* file = g_filename_from_uri(static_cast<const gchar*>(item->data), nullptr, nullptr);
        if (file != nullptr) paths.emplace_back(file);
        g_free(file);
    }
    g_slist_free_full(uris, g_free);
    return paths;
}

// A panel that did not run at all (destroyed without an answer) counts as a passing failure.
bool IsTransientFailure(int response, int attempt) {
    return attempt == 0 && response == GTK_RESPONSE_NONE;
}

std::wstring FilterName(const std::vector<FileDialogFilter>& filters) {
    std::wstring name;
    for (const FileDialogFilter& filter : filters) {
        if (filter.name.empty()) continue;
        if (!name.empty()) name += L", ";
        name += filter.name;
    }
    return name;
}

PanelSpec OpenSpec(PanelKind kind, std::wstring_view title, const std::vector<FileDialogFilter>& filters) {
    PanelSpec spec;
    spec.kind = kind;
    spec.title = title;
    spec.extensions = FilterExtensions(filters);
    spec.filterName = FilterName(filters);
    return spec;
}

PanelSpec SaveSpec(const SaveFileRequest& request) {
    PanelSpec spec = OpenSpec(PanelKind::Save, request.title, request.filters);
    spec.suggestedName = request.suggestedName;
    spec.folder = request.folder;
    return spec;
}

// An asynchronous panel: everything it needs lives here until its answer has been handled.
struct AsyncPanel {
    PanelSpec spec;
    uint32_t windowId = 0;
    int attempt = 0;
    std::shared_ptr<NativeDialogPublication> notice;
    std::function<void(std::vector<fs::path>)> finish;
};

void BeginAsyncPanel(std::unique_ptr<AsyncPanel> panel);

gboolean RetryAsyncPanel(gpointer data) {
    BeginAsyncPanel(std::unique_ptr<AsyncPanel>(static_cast<AsyncPanel*>(data)));
    return G_SOURCE_REMOVE;
}

void OnAsyncResponse(GtkDialog* dialog, int response, gpointer data) {
    std::unique_ptr<AsyncPanel> panel(static_cast<AsyncPanel*>(data));
    std::vector<fs::path> chosen;
    if (response == GTK_RESPONSE_ACCEPT) chosen = ChosenPaths(GTK_WIDGET(dialog));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (IsTransientFailure(response, panel->attempt)) {
        panel->notice.reset();
        panel->attempt = 1;
        g_timeout_add(kRetryDelayMs, RetryAsyncPanel, panel.release());
        return;
    }
    panel->finish(std::move(chosen));
}

void BeginAsyncPanel(std::unique_ptr<AsyncPanel> panel) {
    if (!gtk::EnsureGtk()) {
        panel->finish({});
        return;
    }
    panel->notice = std::make_shared<NativeDialogPublication>(panel->spec.title);
    // A window that has gone away turns the panel into a free-standing one.
    GtkWidget* dialog = MakePanel(panel->spec, gtk::LiveNativeWindow(panel->windowId));
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(OnAsyncResponse), panel.release());
    gtk_widget_show(dialog);
}

gboolean StartPosted(gpointer data) {
    BeginAsyncPanel(std::unique_ptr<AsyncPanel>(static_cast<AsyncPanel*>(data)));
    return G_SOURCE_REMOVE;
}

class GtkDialogService final : public DialogService {
public:
    explicit GtkDialogService(void* nativeWindow) : windowId_(gtk::NativeWindowId(nativeWindow)) {}

    std::optional<FolderGrant> SelectFolder(std::wstring_view title, FolderAccessMode mode,
                                            const fs::path& folder) override {
        PanelSpec spec;
        spec.kind = PanelKind::Folder;
        spec.title = title;
        spec.mode = mode;
        spec.folder = folder;
        const auto chosen = RunModal(spec);
        if (chosen.empty()) return std::nullopt;
        return CreateFolderGrant(chosen.front(), mode);
    }

    void SelectFolderAsync(std::wstring_view title, FolderAccessMode mode, const fs::path& folder,
                           std::function<void(std::optional<FolderGrant>)> callback) override {
        if (!callback) return;
        PanelSpec spec;
        spec.kind = PanelKind::Folder;
        spec.title = title;
        spec.mode = mode;
        spec.folder = folder;
        Post(std::move(spec), [callback = std::move(callback), mode](std::vector<fs::path> chosen) {
            callback(chosen.empty() ? std::nullopt : CreateFolderGrant(chosen.front(), mode));
        });
    }

    std::optional<fs::path> OpenFile(std::wstring_view title,
                                     const std::vector<FileDialogFilter>& filters) override {
        auto chosen = RunModal(OpenSpec(PanelKind::OpenOne, title, filters));
        if (chosen.empty()) return std::nullopt;
        return std::move(chosen.front());
    }

    std::vector<fs::path> OpenFiles(std::wstring_view title,
                                    const std::vector<FileDialogFilter>& filters) override {
        return RunModal(OpenSpec(PanelKind::OpenMany, title, filters));
    }

    std::optional<fs::path> SaveFile(const SaveFileRequest& request) override {
        auto chosen = RunModal(SaveSpec(request));
        if (chosen.empty()) return std::nullopt;
        return std::move(chosen.front());
    }

    void SaveFileAsync(const SaveFileRequest& request,
                       std::function<void(std::optional<fs::path>)> callback) override {
        if (!callback) return;
        Post(SaveSpec(request), [callback = std::move(callback)](std::vector<fs::path> chosen) {
            callback(chosen.empty() ? std::nullopt : std::optional<fs::path>(std::move(chosen.front())));
        });
    }

    SaveChangesChoice ConfirmSaveChanges(std::wstring_view documentName) override {
        NativeDialogPublication notice(L"Save Changes");
        AlertRequest request;
        request.message = vy::FormatUiText(L"Save changes to \"{0}\" before closing?", {documentName});
        request.detail = vy::TranslateUiText(L"If you do not save, your changes will be lost.");
        request.buttons = AlertButtons::YesNoCancel;
        request.kind = AlertKind::Warning;
        request.labels = {vy::TranslateUiText(L"Save"), vy::TranslateUiText(L"Don't Save"),
                          vy::TranslateUiText(L"Cancel")};
        switch (ShowNativeAlert(gtk::LiveNativeWindow(windowId_), request)) {
            case AlertResult::Yes:
                return SaveChangesChoice::Save;
            case AlertResult::No:
                return SaveChangesChoice::DontSave;
            default:
                return SaveChangesChoice::Cancel;
        }
    }

private:
    std::vector<fs::path> RunModal(const PanelSpec& spec) {
        if (!gtk::EnsureGtk()) return {};
        for (int attempt = 0; attempt < 2; ++attempt) {
            void* window = gtk::LiveNativeWindow(windowId_);
            GtkWidget* panel = MakePanel(spec, window);
            // Our own reference keeps the object valid even when something destroys the panel mid-run.
            g_object_ref(panel);
            int response = GTK_RESPONSE_NONE;
            {
                NativeDialogPublication notice(vy::TranslateUiText(spec.title));
                gtk::RaiseNativeWindow(window);
                response = gtk_dialog_run(GTK_DIALOG(panel));
            }
            std::vector<fs::path> chosen;
            if (response == GTK_RESPONSE_ACCEPT) chosen = ChosenPaths(panel);
            gtk_widget_destroy(panel);
            g_object_unref(panel);
            gtk::DrainGtkEvents();
            if (!IsTransientFailure(response, attempt)) return chosen;
            // Give the desktop a moment before the second and last try.
            g_usleep(kRetryDelayMs * 1000);
            gtk::DrainGtkEvents();
        }
        return {};
    }

    // Asynchronous panels start from the main loop, after the event being handled now.
    void Post(PanelSpec spec, std::function<void(std::vector<fs::path>)> finish) {
        auto panel = std::make_unique<AsyncPanel>();
        panel->spec = std::move(spec);
        panel->windowId = windowId_;
        panel->finish = std::move(finish);
        g_idle_add(StartPosted, panel.release());
    }

    uint32_t windowId_;
};

}  // namespace

std::unique_ptr<DialogService> CreateDialogService(void* nativeWindow) {
    return std::make_unique<GtkDialogService>(nativeWindow);
}

}  // namespace vy::platform
