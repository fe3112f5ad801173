#include "framework/platform/tests/GtkDialogDriver.h"

#include <gtest/gtest.h>

#include <deque>

namespace kvr::testing {

namespace {

std::deque<std::function<void(GtkDialog*)>>& Actions() {
    static std::deque<std::function<void(GtkDialog*)>> actions;
    return actions;
}

GtkDialog* VisibleDialog() {
    GList* windows = gtk_window_list_toplevels();
    GtkDialog* found = nullptr;
    for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        if (GTK_IS_DIALOG(widget) && gtk_widget_get_mapped(widget)) found = GTK_DIALOG(widget);
    }
    g_list_free(windows);
    return found;
}

gboolean Poll(gpointer) {
    GtkDialog* dialog = VisibleDialog();
    if (dialog == nullptr) return G_SOURCE_CONTINUE;
    auto action = std::move(Actions().front());
    Actions().pop_front();
    action(dialog);
    return G_SOURCE_REMOVE;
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
    Actions().push_back(std::move(action));
    g_timeout_add(20, Poll, nullptr);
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

}  // namespace kvr::testing
