#include "framework/platform/ExternalTool.h"

#include "framework/base/Text.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vy::platform {
namespace fs = std::filesystem;

namespace {

constexpr size_t kCaptureChunk = 4096;
constexpr size_t kStdoutChunk = 65536;

// Both ends close on exec, so children started by other threads meanwhile do not hold them open;
// the reading end never blocks.
bool MakePipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const int flags = ::fcntl(fds[0], F_GETFL);
    if (flags < 0 || ::fcntl(fds[0], F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    return true;
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// argv owns its strings; pointers() is valid while it lives.
class ArgumentVector {
public:
    ArgumentVector(const fs::path& executable, const std::vector<std::wstring>& arguments) {
        strings_.push_back(executable.string());
        for (const std::wstring& argument : arguments) strings_.push_back(vy::ToUtf8(argument));
        for (std::string& text : strings_) pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    char* const* pointers() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

class FileActions {
public:
    FileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~FileActions() {
        if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void Dup(int from, int to) {
        if (ok_) ok_ = ::posix_spawn_file_actions_adddup2(&actions_, from, to) == 0;
    }
    void Close(int fd) {
        if (ok_ && fd >= 0) ok_ = ::posix_spawn_file_actions_addclose(&actions_, fd) == 0;
    }
    void ChangeFolder(const fs::path& folder) {
        if (ok_ && !folder.empty())
            ok_ = ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()) == 0;
    }
    bool ok() const { return ok_; }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

void ReadAvailable(int fd, std::string& output, uint64_t maxOutputBytes,
                   const ExternalToolOutputHandler& onOutput) {
    char buffer[kCaptureChunk];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        const size_t count = static_cast<size_t>(got);
        if (onOutput) onOutput(buffer, count);
        if (output.size() < maxOutputBytes) {
            const uint64_t room = maxOutputBytes - output.size();
            output.append(buffer, static_cast<size_t>(std::min<uint64_t>(room, count)));
        }
    }
}

void ForwardAvailable(int fd, const ExternalToolOutputHandler& onStdout) {
    char buffer[kStdoutChunk];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        onStdout(buffer, static_cast<size_t>(got));
    }
}

bool WaitForChild(pid_t pid, int& status) {
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

int32_t ExitCodeFromStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ExternalToolResult RunExternalTool(const ExternalToolRequest& request) {
    ExternalToolResult result;
    if (!IsExecutableFile(request.executable)) return result;

    int capture[2] = {-1, -1};
    int stdoutPipe[2] = {-1, -1};
    if (!MakePipe(capture)) return result;
    const bool separateStdout = static_cast<bool>(request.onStdout);
    if (separateStdout && !MakePipe(stdoutPipe)) {
        CloseFd(capture[0]);
        CloseFd(capture[1]);
        return result;
    }

    ArgumentVector argv(request.executable, request.arguments);
    pid_t pid = -1;
    int spawnError = 0;
    {
        FileActions actions;
        actions.Dup(separateStdout ? stdoutPipe[1] : capture[1], STDOUT_FILENO);
        actions.Dup(capture[1], STDERR_FILENO);
        for (int fd : {capture[0], capture[1], stdoutPipe[0], stdoutPipe[1]}) {
            if (fd > STDERR_FILENO) actions.Close(fd);
        }
        actions.ChangeFolder(request.workingDirectory);
        spawnError = actions.ok() ? ::posix_spawn(&pid, request.executable.c_str(), actions.get(), nullptr,
                                                  argv.pointers(), environ)
                                  : -1;
    }
    CloseFd(capture[1]);
    CloseFd(stdoutPipe[1]);
    if (spawnError != 0) {
        CloseFd(capture[0]);
        CloseFd(stdoutPipe[0]);
        return result;
    }

    result.started = true;
    const auto start = std::chrono::steady_clock::now();
    const bool quickPoll = separateStdout || static_cast<bool>(request.onOutput);
    int status = 0;
    bool waited = false;
    while (true) {
        ReadAvailable(capture[0], result.output, request.maxOutputBytes, request.onOutput);
        if (separateStdout) ForwardAvailable(stdoutPipe[0], request.onStdout);

        const pid_t polled = ::waitpid(pid, &status, WNOHANG);
        if (polled == pid) {
            waited = true;
            break;
        }
        if (polled < 0 && errno != EINTR) break;

        if (request.cancelRequested && request.cancelRequested()) {
            result.cancelled = true;
            ::kill(pid, SIGKILL);
        }
        if (request.timeoutMs > 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(request.timeoutMs)) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
        }
        if (result.cancelled || result.timedOut) {
            waited = WaitForChild(pid, status);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(quickPoll ? 1 : 15));
    }

    ReadAvailable(capture[0], result.output, request.maxOutputBytes, request.onOutput);
    CloseFd(capture[0]);
    if (separateStdout) ForwardAvailable(stdoutPipe[0], request.onStdout);
    CloseFd(stdoutPipe[0]);

    if (waited) result.exitCode = ExitCodeFromStatus(status);
    return result;
}

bool LaunchExternalTool(const fs::path& executable, const std::vector<std::wstring>& arguments,
                        const fs::path& workingDirectory) {
    if (!IsExecutableFile(executable)) return false;
    ArgumentVector argv(executable, arguments);
    pid_t pid = -1;
    int spawnError = -1;
    {
        FileActions actions;
        actions.ChangeFolder(workingDirectory);
        if (actions.ok()) {
            spawnError =
                ::posix_spawn(&pid, executable.c_str(), actions.get(), nullptr, argv.pointers(), environ);
        }
    }
    if (spawnError != 0) return false;
    // Nobody owns the child; this thread only keeps it from lingering as a zombie.
    std::thread([pid] {
        int status = 0;
        WaitForChild(pid, status);
    }).detach();
    return true;
}

}  // namespace vy::platform
