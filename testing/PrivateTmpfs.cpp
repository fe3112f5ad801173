#include "testing/PrivateTmpfs.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kvr::testing {

namespace {

bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteProcFile(const char* path, const char* text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, text, std::strlen(text));
    ::close(fd);
    return ok;
}

// Runs in the forked child: only system calls, no allocation.
[[noreturn]] void ServeMount(const char* mountPoint, const char* options, uid_t uid, gid_t gid, int commands,
                             int replies) {
    int error = 0;
    char map[64];
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        error = errno;
    } else {
        WriteProcFile("/proc/self/setgroups", "deny");
        std::snprintf(map, sizeof map, "0 %u 1", static_cast<unsigned>(uid));
        if (!WriteProcFile("/proc/self/uid_map", map)) error = errno ? errno : EPERM;
        std::snprintf(map, sizeof map, "0 %u 1", static_cast<unsigned>(gid));
        if (!error && !WriteProcFile("/proc/self/gid_map", map)) error = errno ? errno : EPERM;
        if (!error && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) error = errno;
        if (!error && ::mount("kvr-test", mountPoint, "tmpfs", MS_NOSUID | MS_NODEV, options) != 0)
            error = errno;
    }
    WriteAll(replies, &error, sizeof error);
    if (error) ::_exit(1);
    char command = 0;
    while (ReadAll(commands, &command, 1)) {
        int result = 0;
        if (::mount(nullptr, mountPoint, nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) !=
            0) {
            result = errno;
        }
        WriteAll(replies, &result, sizeof result);
    }
    ::_exit(0);
}

}  // namespace

PrivateTmpfs::PrivateTmpfs(std::uint64_t sizeBytes) {
    const std::string mountPoint = mountPoint_.path().string();
    const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0777";
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        error_ = "pipe failed";
        return;
    }
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    child_ = ::fork();
    if (child_ == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ServeMount(mountPoint.c_str(), options.c_str(), uid, gid, toChild[0], fromChild[1]);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    commands_ = toChild[1];
    replies_ = fromChild[0];
    if (child_ < 0) {
        error_ = "fork failed";
        return;
    }
    int error = 0;
    if (!ReadAll(replies_, &error, sizeof error)) {
        error_ = "the mount helper ended early";
        return;
    }
    if (error != 0) {
        error_ = std::string("a private tmpfs cannot be mounted here: ") + std::strerror(error);
        return;
    }
    path_ =
        std::filesystem::path("/proc") / std::to_string(child_) / "root" / mountPoint_.path().relative_path();
    available_ = true;
}

PrivateTmpfs::~PrivateTmpfs() {
    if (commands_ >= 0) ::close(commands_);
    if (replies_ >= 0) ::close(replies_);
    if (child_ > 0) {
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool PrivateTmpfs::RemountReadOnly() {
    if (!available_) return false;
    const char command = 'r';
    int result = 0;
    return WriteAll(commands_, &command, 1) && ReadAll(replies_, &result, sizeof result) && result == 0;
}

}  // namespace kvr::testing
