#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "testing/TempDir.h"

namespace kvr::testing {

// A small tmpfs of the test's own, mounted in the private mount namespace of a helper child process
// (an unprivileged user namespace), so that a test meets a file system that is really full or
// read-only without touching the machine's mounts. The test reaches it through /proc/<child>/root;
// the mount disappears with the child when this object is destroyed or the test process dies.
class PrivateTmpfs {
public:
    explicit PrivateTmpfs(std::uint64_t sizeBytes);
    ~PrivateTmpfs();
    PrivateTmpfs(const PrivateTmpfs&) = delete;
    PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

    // False when this machine does not allow the namespaces; error() then says why.
    bool available() const { return available_; }
    const std::string& error() const { return error_; }
    // The mounted folder as the test sees it.
    const std::filesystem::path& path() const { return path_; }

    // Makes the file system read-only from now on; false when the child could not.
    bool RemountReadOnly();

private:
    TempDir mountPoint_;
    std::filesystem::path path_;
    pid_t child_ = -1;
    int commands_ = -1;  // to the child
    int replies_ = -1;   // from the child
    bool available_ = false;
    std::string error_;
};

}  // namespace kvr::testing
