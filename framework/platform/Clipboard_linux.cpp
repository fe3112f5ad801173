#include "framework/platform/Clipboard.h"

#include "framework/base/Text.h"
#include "framework/platform/GtkHost_linux.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

namespace vy::platform {
namespace fs = std::filesystem;

namespace {

// How long a worker waits for the main thread to read the clipboard for it.
constexpr std::chrono::seconds kMainThreadWait{5};

std::atomic<int64_t> gRevision{0};

void OnOwnerChange(GtkClipboard*, GdkEvent*, gpointer) {
    gRevision.fetch_add(1);
}

// The CLIPBOARD selection, watched for new owners; null without a display. Main thread only.
GtkClipboard* Clipboard() {
    if (!gtk::EnsureGtk()) return nullptr;
    static GtkClipboard* clipboard = [] {
        GtkClipboard* made = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        g_signal_connect(made, "owner-change", G_CALLBACK(OnOwnerChange), nullptr);
        return made;
    }();
    return clipboard;
}

bool Offers(const std::vector<std::string>& targets, const char* type) {
    return std::find(targets.begin(), targets.end(), type) != targets.end();
}

class GtkClipboardSource final : public ClipboardSource {
public:
    explicit GtkClipboardSource(GtkClipboard* clipboard) : clipboard_(clipboard) {}

    int64_t ChangeCount() override { return gRevision.load(); }

    std::vector<fs::path> FileUrls() override {
        std::vector<fs::path> files;
        if (!Offers(Targets(), "text/uri-list")) return files;
        gchar** uris = gtk_clipboard_wait_for_uris(clipboard_);
        for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
            gchar* file = g_filename_from_uri(*uri, nullptr, nullptr);
            if (file == nullptr) continue;
            files.emplace_back(file);
            g_free(file);
        }
        g_strfreev(uris);
        return files;
    }

    // An X11 selection is a single item offering several types.
    std::vector<std::vector<std::string>> ItemTypes() override {
        const auto& targets = Targets();
        if (targets.empty()) return {};
        return {targets};
    }

    ItemData ReadItem(size_t, const std::string& type, uint64_t budget) override {
        ItemData item;
        GtkSelectionData* selection =
            gtk_clipboard_wait_for_contents(clipboard_, gdk_atom_intern(type.c_str(), FALSE));
        if (selection == nullptr) return item;
        const gint length = gtk_selection_data_get_length(selection);
        if (length > 0 && static_cast<uint64_t>(length) > budget) {
            item.tooLarge = true;
        } else if (length > 0) {
            const guchar* bytes = gtk_selection_data_get_data(selection);
            item.data.assign(bytes, bytes + length);
        }
        gtk_selection_data_free(selection);
        return item;
    }

    std::optional<std::string> PlainTextUtf8() override {
        gchar* text = gtk_clipboard_wait_for_text(clipboard_);
        if (text == nullptr) return std::nullopt;
        std::string result(text);
        g_free(text);
        return result;
    }

private:
    const std::vector<std::string>& Targets() {
        if (targets_) return *targets_;
        targets_.emplace();
        GdkAtom* atoms = nullptr;
        gint count = 0;
        if (gtk_clipboard_wait_for_targets(clipboard_, &atoms, &count)) {
            for (gint i = 0; i < count; ++i) {
                gchar* name = gdk_atom_name(atoms[i]);
                targets_->emplace_back(name);
                g_free(name);
            }
            g_free(atoms);
        }
        return *targets_;
    }

    GtkClipboard* clipboard_;
    std::optional<std::vector<std::string>> targets_;
};

// What WriteClipboardFiles offers, kept until another owner takes the clipboard.
struct FileOffer {
    std::vector<std::string> uris;
    std::string text;
};

enum FileTarget : guint { kUriList = 1, kGnomeCopiedFiles = 2, kText = 3 };

void ProvideFiles(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
    const auto* offer = static_cast<const FileOffer*>(data);
    if (info == kText) {
        gtk_selection_data_set_text(selection, offer->text.c_str(), static_cast<gint>(offer->text.size()));
        return;
    }
    std::string bytes = info == kGnomeCopiedFiles ? "copy" : "";
    for (const std::string& uri : offer->uris) {
        bytes += info == kGnomeCopiedFiles ? "\n" + uri : uri + "\r\n";
    }
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(bytes.data()), static_cast<gint>(bytes.size()));
}

void ReleaseFiles(GtkClipboard*, gpointer data) {
    delete static_cast<FileOffer*>(data);
}

}  // namespace

int64_t ClipboardRevision() {
    // Connects the owner watch the first time the main thread asks.
    gtk::RunOnMainThread([] { Clipboard(); }, std::chrono::milliseconds(0));
    return gRevision.load();
}

ClipboardMedia ReadClipboardMedia() {
    ClipboardMedia unanswered;
    unanswered.revision = gRevision.load();
    auto read = std::make_shared<ClipboardMedia>(unanswered);
    const bool ran = gtk::RunOnMainThread(
        [read] {
            GtkClipboard* clipboard = Clipboard();
            if (clipboard == nullptr) return;
            GtkClipboardSource source(clipboard);
            *read = ReadClipboardMediaFrom(source);
        },
        kMainThreadWait);
    // A main thread that did not answer in time leaves nothing to paste.
    return ran ? *read : unanswered;
}

std::optional<std::wstring> ReadClipboardText() {
    GtkClipboard* clipboard = Clipboard();
    if (clipboard == nullptr) return std::nullopt;
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    if (text == nullptr) return std::nullopt;
    std::wstring result = vy::ToWide(text);
    g_free(text);
    return result;
}

bool WriteClipboardText(std::wstring_view text) {
    GtkClipboard* clipboard = Clipboard();
    if (clipboard == nullptr) return false;
    const std::string utf8 = vy::ToUtf8(text);
    gtk_clipboard_clear(clipboard);
    gtk_clipboard_set_text(clipboard, utf8.c_str(), static_cast<gint>(utf8.size()));
    gRevision.fetch_add(1);
    return true;
}

bool WriteClipboardFiles(const std::vector<fs::path>& paths, std::wstring_view text) {
    if (paths.empty()) return false;
    auto offer = std::make_unique<FileOffer>();
    for (const fs::path& path : paths) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(path, ec);
        if (ec) continue;
        gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
        if (uri == nullptr) continue;
        offer->uris.emplace_back(uri);
        g_free(uri);
    }
    if (offer->uris.empty()) return false;
    GtkClipboard* clipboard = Clipboard();
    if (clipboard == nullptr) return false;
    offer->text = vy::ToUtf8(text);

    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add(list, gdk_atom_intern_static_string("text/uri-list"), 0, kUriList);
    gtk_target_list_add(list, gdk_atom_intern_static_string("x-special/gnome-copied-files"), 0,
                        kGnomeCopiedFiles);
    gtk_target_list_add_text_targets(list, kText);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_clipboard_clear(clipboard);
    const bool set = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count), ProvideFiles,
                                                 ReleaseFiles, offer.get()) == TRUE;
    if (set) offer.release();
    gtk_target_table_free(targets, count);
    gtk_target_list_unref(list);
    gRevision.fetch_add(1);
    return set;
}

}  // namespace vy::platform
