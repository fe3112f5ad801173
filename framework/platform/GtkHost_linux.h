#pragma once

#include <gtk/gtk.h>

namespace vy::platform::gtk {

// Starts GTK on first use, on the calling (main) thread, keeping the process in the C locale. False
// when there is no display; the answer is kept for the life of the process.
bool EnsureGtk();

// Keeps the dialog above the program's window: nativeWindow is the SDL window the program draws in,
// may be null.
void SetTransientForNativeWindow(GtkWidget* dialog, void* nativeWindow);

// Brings the program's window to the front; nothing for null.
void RaiseNativeWindow(void* nativeWindow);

// Handles what GTK has pending without waiting, so destroyed dialogs leave the screen.
void DrainGtkEvents();

}  // namespace vy::platform::gtk
