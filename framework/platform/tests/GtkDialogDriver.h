#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kvr::testing {

// Acts on the next dialog that GTK shows, from inside its modal loop, the way a user would: the
// action runs on the main thread once a visible dialog exists. One action per call, in order.
void WhenDialogShows(std::function<void(GtkDialog*)> action);

// Labels of the dialog's buttons in the order they are laid out.
std::vector<std::string> DialogButtonLabels(GtkDialog* dialog);
GtkWidget* DialogButton(GtkDialog* dialog, const std::string& label);
// Presses the button with the label; fails the test when there is none.
void ClickDialogButton(GtkDialog* dialog, const std::string& label);
// The text of every label in the dialog, in layout order.
std::vector<std::string> DialogTexts(GtkDialog* dialog);

// Chooses in an open panel once its folder has loaded and accepts: one path is selected by name;
// several must be all the files of one folder.
void SelectAndAccept(GtkDialog* dialog, std::vector<std::filesystem::path> paths);
// Points a panel at the folder, types the name (save panels) and accepts once GTK has taken both.
void ChooseAndAccept(GtkDialog* dialog, const std::filesystem::path& folder, const std::string& name = {});

}  // namespace kvr::testing
