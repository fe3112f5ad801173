#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "testing/VirtualDisplay.h"

namespace kvr::testing {

// The X display for GTK tests: the one in DISPLAY when set, otherwise one private virtual display for
// the whole process, because GTK keeps its connection until the process ends. available() is false
// when neither exists.
class XDisplay {
public:
    static const XDisplay& Shared() {
        static XDisplay display;
        return display;
    }

    bool available() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

private:
    XDisplay() {
        KeepGtkOffTheSessionBus();
        if (const char* display = std::getenv("DISPLAY"); display && *display) {
            name_ = display;
            return;
        }
        // Stopped when the process exits, after GTK's last use of it.
        server_.emplace();
        name_ = server_->name();
        if (!name_.empty()) ::setenv("DISPLAY", name_.c_str(), 1);
    }

    // GTK reaches for a session bus (accessibility, file-system helpers, settings) and, finding none,
    // would have D-Bus autolaunch daemons bound to the display that outlive the test; keep it local.
    static void KeepGtkOffTheSessionBus() {
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::setenv("GIO_USE_VFS", "local", 1);
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kvr-test-session-bus", 0);
    }

    std::optional<VirtualDisplay> server_;
    std::string name_;
};

}  // namespace kvr::testing
