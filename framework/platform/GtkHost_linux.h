#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace vy::platform::gtk {

// Starts GTK on first use, on the calling (main) thread, keeping the process in the C locale. False
// when there is no display; the answer is kept for the life of the process.
bool EnsureGtk();

// Keeps the dialog above the program's window: nativeWindow is the SDL window the program draws in,
// may be null.
void SetTransientForNativeWindow(GtkWidget* dialog, void* nativeWindow);

// A weak reference to the program's window: its id, and the window again while it still exists.
uint32_t NativeWindowId(void* nativeWindow);
void* LiveNativeWindow(uint32_t id);

// Brings the program's window to the front; nothing for null.
void RaiseNativeWindow(void* nativeWindow);

// Runs the work on the main thread, which drives GLib's default context: at once when called there,
// otherwise posted to that context and waited for up to the timeout. False when it did not run in
// time; it may still run later, so it must own everything it touches.
bool RunOnMainThread(std::function<void()> work, std::chrono::milliseconds timeout);

// Handles what GTK has pending without waiting, so destroyed dialogs leave the screen.
void DrainGtkEvents();

}  // namespace vy::platform::gtk
