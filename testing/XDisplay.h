#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvr::testing {

// An X display for window and dialog tests: the one in DISPLAY when set, otherwise a private Xvfb
// started as our child (stopped by its pid on destruction). available() is false when neither exists.
// GTK keeps its connection for the life of the process, so tests share one display: use Shared().
class XDisplay {
public:
    static const XDisplay& Shared() {
        static XDisplay display;
        return display;
    }

    // GTK reaches for a session bus (accessibility, file-system helpers, settings) and, finding none,
    // would have D-Bus autolaunch daemons bound to the display that outlive the test; keep it local.
    static void KeepGtkOffTheSessionBus() {
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::setenv("GIO_USE_VFS", "local", 1);
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kvr-test-session-bus", 0);
    }

    XDisplay() {
        KeepGtkOffTheSessionBus();
        if (const char* display = std::getenv("DISPLAY"); display && *display) {
            name_ = display;
            return;
        }
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                              "1920x1080x24", "-nolisten",  "tcp", nullptr};
        const int spawned =
            ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            pid_ = -1;
            ::close(out[0]);
            return;
        }
        const std::string number = ReadLine(out[0]);
        ::close(out[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        ::setenv("DISPLAY", name_.c_str(), 1);
    }
    ~XDisplay() {
        if (pid_ > 0) {
            ::unsetenv("DISPLAY");
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool available() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

private:
    static std::string ReadLine(int fd) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char c;
            if (::read(fd, &c, 1) != 1) break;
            if (c == '\n') return line;
            line.push_back(c);
        }
        return {};
    }

    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace kvr::testing
