#include "framework/platform/tests/GtkDialogDriver.h"

#include <gtest/gtest.h>

#include <deque>

namespace kvr::testing {

namespace {

std::deque<std::function<void(GtkDialog*)>>& Actions() {
    static std::deque<std::function<void(GtkDialog*)>> actions;
    return actions;
}

constexpr const char* kHandledKey = "kvr-testing-handled";

// A shown dialog that no earlier action has acted on.
GtkDialog* NewVisibleDialog() {
    GList* windows = gtk_window_list_toplevels();
    GtkDialog* found = nullptr;
    for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        if (GTK_IS_DIALOG(widget) && gtk_widget_get_mapped(widget) &&
            g_object_get_data(G_OBJECT(widget), kHandledKey) == nullptr) {
            found = GTK_DIALOG(widget);
        }
    }
    g_list_free(windows);
    return found;
}

// One timer serves the queue, so each action gets a dialog of its own.
gboolean Poll(gpointer) {
    if (Actions().empty()) return G_SOURCE_REMOVE;
    GtkDialog* dialog = NewVisibleDialog();
    if (dialog == nullptr) return G_SOURCE_CONTINUE;
    g_object_set_data(G_OBJECT(dialog), kHandledKey, GINT_TO_POINTER(1));
    auto action = std::move(Actions().front());
    Actions().pop_front();
    action(dialog);
    return Actions().empty() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

template <typename T>
void CollectWidgets(GtkWidget* widget, GType type, std::vector<T*>& out) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) out.push_back(reinterpret_cast<T*>(widget));
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child != nullptr; child = child->next) {
            CollectWidgets(GTK_WIDGET(child->data), type, out);
        }
        g_list_free(children);
    }
}

}  // namespace

void WhenDialogShows(std::function<void(GtkDialog*)> action) {
    const bool idle = Actions().empty();
    Actions().push_back(std::move(action));
    if (idle) g_timeout_add(20, Poll, nullptr);
}

std::vector<std::string> DialogButtonLabels(GtkDialog* dialog) {
    std::vector<GtkButton*> buttons;
    CollectWidgets(GTK_WIDGET(dialog), GTK_TYPE_BUTTON, buttons);
    std::vector<std::string> labels;
    for (GtkButton* button : buttons) {
        const char* label = gtk_button_get_label(button);
        if (label != nullptr && gtk_widget_get_visible(GTK_WIDGET(button))) labels.emplace_back(label);
    }
    return labels;
}

GtkWidget* DialogButton(GtkDialog* dialog, const std::string& label) {
    std::vector<GtkButton*> buttons;
    CollectWidgets(GTK_WIDGET(dialog), GTK_TYPE_BUTTON, buttons);
    for (GtkButton* button : buttons) {
        const char* text = gtk_button_get_label(button);
        if (text != nullptr && label == text) return GTK_WIDGET(button);
    }
    return nullptr;
}

void ClickDialogButton(GtkDialog* dialog, const std::string& label) {
    GtkWidget* button = DialogButton(dialog, label);
    if (button == nullptr) {
        ADD_FAILURE() << "no button labelled " << label;
        gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
        return;
    }
    gtk_button_clicked(GTK_BUTTON(button));
}

std::vector<std::string> DialogTexts(GtkDialog* dialog) {
    std::vector<GtkLabel*> labels;
    CollectWidgets(GTK_WIDGET(dialog), GTK_TYPE_LABEL, labels);
    std::vector<std::string> texts;
    for (GtkLabel* label : labels) texts.emplace_back(gtk_label_get_text(label));
    return texts;
}

// Chooses in the open panel, as a user would once its folder has loaded, and accepts once GTK
// reports the choice: one path is selected by name; several must be all the files of one folder.
void SelectAndAccept(GtkDialog* dialog, std::vector<std::filesystem::path> paths) {
    struct Pending {
        GtkDialog* dialog;
        std::vector<std::filesystem::path> paths;
        int ticks = 0;
    };
    if (paths.size() > 1) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), paths.front().parent_path().c_str());
    }
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<Pending*>(data);
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending->dialog);
            GSList* chosen = gtk_file_chooser_get_filenames(chooser);
            const size_t count = g_slist_length(chosen);
            g_slist_free_full(chosen, g_free);
            if (count < pending->paths.size()) {
                // Asked again now and then, never so often that a folder still loading restarts.
                if (pending->ticks++ % 10 != 0) return G_SOURCE_CONTINUE;
                if (pending->paths.size() == 1) {
                    gtk_file_chooser_select_filename(chooser, pending->paths.front().c_str());
                } else {
                    gtk_file_chooser_select_all(chooser);
                }
                return G_SOURCE_CONTINUE;
            }
            gtk_dialog_response(pending->dialog, GTK_RESPONSE_ACCEPT);
            delete pending;
            return G_SOURCE_REMOVE;
        },
        new Pending{dialog, std::move(paths), 0});
}

// Points the panel at the folder, types the name (for a save panel) and accepts once GTK has taken
// both. The folder of a panel loads asynchronously, so the answer waits for it.
void ChooseAndAccept(GtkDialog* dialog, const std::filesystem::path& folder, const std::string& name) {
    struct Pending {
        GtkDialog* dialog;
        std::filesystem::path expected;
    };
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    if (!name.empty()) gtk_file_chooser_set_current_name(chooser, name.c_str());
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<Pending*>(data);
            gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(pending->dialog));
            const bool ready = chosen != nullptr && pending->expected == chosen;
            g_free(chosen);
            if (!ready) return G_SOURCE_CONTINUE;
            gtk_dialog_response(pending->dialog, GTK_RESPONSE_ACCEPT);
            delete pending;
            return G_SOURCE_REMOVE;
        },
        new Pending{dialog, name.empty() ? folder : folder / name});
}

}  // namespace kvr::testing
