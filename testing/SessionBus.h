#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "testing/ChildDaemon.h"

extern char** environ;

namespace kvr::testing {

// A private D-Bus session bus for one test process: started as our child, exported through
// DBUS_SESSION_BUS_ADDRESS, and stopped (by its pid) on destruction. Daemons that joined it and
// exit with it, such as a keyring, go with it.
class SessionBus {
public:
    SessionBus()
        : daemon_({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"}),
          address_(daemon_.readyLine()) {
        if (!address_.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~SessionBus() { ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool running() const { return !address_.empty(); }
    const std::string& address() const { return address_; }

    // Runs a program to completion with the given standard input; returns its exit status or -1.
    static int Run(const std::vector<std::string>& args, const std::string& input) {
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        if (spawned != 0) {
            ::close(in[1]);
            return -1;
        }
        [[maybe_unused]] ssize_t written = ::write(in[1], input.data(), input.size());
        ::close(in[1]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    ChildDaemon daemon_;
    std::string address_;
};

}  // namespace kvr::testing
