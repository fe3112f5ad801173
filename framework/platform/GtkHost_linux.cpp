#include "framework/platform/GtkHost_linux.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gdk/gdkx.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace vy::platform::gtk {

bool EnsureGtk() {
    static const bool started = [] {
        // The font catalogue and number formatting rely on the C locale.
        gtk_disable_setlocale();
        return gtk_init_check(nullptr, nullptr) == TRUE;
    }();
    return started;
}

namespace {

// The X window of an SDL window, or 0 when it has none (another video driver, or no window).
Window X11WindowOf(void* nativeWindow) {
    if (nativeWindow == nullptr) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(nativeWindow), &info)) return 0;
    return info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
}

void OnRealize(GtkWidget* dialog, gpointer data) {
    const Window parent = static_cast<Window>(reinterpret_cast<uintptr_t>(data));
    GdkDisplay* display = gtk_widget_get_display(dialog);
    if (!GDK_IS_X11_DISPLAY(display)) return;
    GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, parent);
    if (foreign == nullptr) return;
    gdk_window_set_transient_for(gtk_widget_get_window(dialog), foreign);
    g_object_unref(foreign);
}

}  // namespace

void SetTransientForNativeWindow(GtkWidget* dialog, void* nativeWindow) {
    const Window parent = X11WindowOf(nativeWindow);
    if (parent == 0) return;
    g_signal_connect(dialog, "realize", G_CALLBACK(OnRealize),
                     reinterpret_cast<gpointer>(static_cast<uintptr_t>(parent)));
}

uint32_t NativeWindowId(void* nativeWindow) {
    return nativeWindow == nullptr ? 0 : SDL_GetWindowID(static_cast<SDL_Window*>(nativeWindow));
}

void* LiveNativeWindow(uint32_t id) {
    return id == 0 ? nullptr : SDL_GetWindowFromID(id);
}

void RaiseNativeWindow(void* nativeWindow) {
    if (nativeWindow != nullptr) SDL_RaiseWindow(static_cast<SDL_Window*>(nativeWindow));
}

namespace {

struct PostedWork {
    std::function<void()> work;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

gboolean RunPosted(gpointer data) {
    auto* posted = static_cast<std::shared_ptr<PostedWork>*>(data);
    (*posted)->work();
    {
        std::lock_guard lock((*posted)->mutex);
        (*posted)->done = true;
    }
    (*posted)->finished.notify_all();
    return G_SOURCE_REMOVE;
}

void FreePosted(gpointer data) {
    delete static_cast<std::shared_ptr<PostedWork>*>(data);
}

}  // namespace

bool RunOnMainThread(std::function<void()> work, std::chrono::milliseconds timeout) {
    // The main thread of a Linux process is the one whose thread id is the process id.
    if (::gettid() == ::getpid()) {
        work();
        return true;
    }
    auto posted = std::make_shared<PostedWork>();
    posted->work = std::move(work);
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, RunPosted,
                               new std::shared_ptr<PostedWork>(posted), FreePosted);
    std::unique_lock lock(posted->mutex);
    return posted->finished.wait_for(lock, timeout, [&] { return posted->done; });
}

void DrainGtkEvents() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace vy::platform::gtk
