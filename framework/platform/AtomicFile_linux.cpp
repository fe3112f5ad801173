#include "framework/platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace vy::platform {
namespace fs = std::filesystem;

namespace detail {

namespace {

bool SyncOpened(const fs::path& path, int flags, CommitStep before, CommitStep after) {
    NotifyCommitStep(before);
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (synced) NotifyCommitStep(after);
    return synced;
}

}  // namespace

// fsync is the full flush on Linux; there is no weaker variant to fall back from.
bool FullSyncFile(const fs::path& path) {
    return SyncOpened(path, O_RDONLY, CommitStep::BeforeFileSync, CommitStep::AfterFileSync);
}

bool SyncFolder(const fs::path& folder) {
    return SyncOpened(folder, O_RDONLY | O_DIRECTORY, CommitStep::BeforeDirectorySync,
                      CommitStep::AfterDirectorySync);
}

}  // namespace detail

bool MoveFileNoReplace(const fs::path& from, const fs::path& to, std::error_code* error) {
    if (error) error->clear();
    auto fail = [error](int code) {
        if (error) *error = std::error_code(code, std::generic_category());
        return false;
    };
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // File systems without the flag refuse it with EINVAL; a hard link is just as exclusive.
    if (errno != EINVAL) return fail(errno);
    if (::link(from.c_str(), to.c_str()) != 0) return fail(errno);
    if (::unlink(from.c_str()) != 0) {
        const int code = errno;
        ::unlink(to.c_str());
        return fail(code);
    }
    return true;
}

// Copies into the destination's folder under a staging name and renames it there, then takes the
// source away, as a move across volumes would.
bool NativeReplaceFile(const fs::path& source, const fs::path& destination) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(source, ec)) || ec) return false;
    if (!CopyFileDurable(source, destination)) return false;
    fs::remove(source, ec);
    return true;
}

}  // namespace vy::platform
