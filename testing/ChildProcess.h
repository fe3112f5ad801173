#pragma once

#include <cerrno>
#include <functional>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvr::testing {

// Forks a child that runs the body and exits with its result (it never returns into the test).
// Fork from the test's main thread while no other thread holds a lock the body needs.
inline pid_t StartChildProcess(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    int code = 125;
    try {
        code = body();
    } catch (...) {
    }
    ::_exit(code);
}

// The raw wait status of the child, or -1 when it cannot be waited for.
inline int WaitForChildProcess(pid_t pid) {
    if (pid < 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

inline int RunInChildProcess(const std::function<int()>& body) {
    return WaitForChildProcess(StartChildProcess(body));
}

inline bool KilledBy(int status, int signal) {
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}
inline bool ExitedWith(int status, int code) {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

}  // namespace kvr::testing
