#include "framework/platform/AtomicFile.h"

#include "framework/base/Text.h"
#include "framework/platform/FileFacts.h"
#include "framework/platform/StagingPaths.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vy::platform {
namespace fs = std::filesystem;

namespace {

std::mutex& HookMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(CommitStep)>& Hook() {
    static std::function<void(CommitStep)> hook;
    return hook;
}

void RemoveQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

uint64_t DestinationPathKey(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    if (ec || canonical.empty()) canonical = NormalizePathLexically(path);
    uint64_t key = 0x14650fb0739d0383ULL;
    for (char32_t c : vy::ToWide(canonical.native())) {
        key ^= static_cast<uint64_t>(c);
        key *= 0x100000001b3ULL;
    }
    return key;
}

class DestinationLocalWriteLock {
public:
    explicit DestinationLocalWriteLock(const fs::path& destination) : key_(DestinationPathKey(destination)) {
        std::lock_guard<std::mutex> lock(Mutex());
        acquired_ = Keys().insert(key_).second;
    }
    ~DestinationLocalWriteLock() {
        if (!acquired_) return;
        std::lock_guard<std::mutex> lock(Mutex());
        Keys().erase(key_);
    }
    DestinationLocalWriteLock(const DestinationLocalWriteLock&) = delete;
    DestinationLocalWriteLock& operator=(const DestinationLocalWriteLock&) = delete;

    uint64_t key() const { return key_; }
    bool acquired() const { return acquired_; }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::unordered_set<uint64_t>& Keys() {
        static std::unordered_set<uint64_t> keys;
        return keys;
    }

    uint64_t key_;
    bool acquired_ = false;
};

// The folder lives in the shared temporary folder, so one planted by another user is not used, and
// lock files are never opened through a symbolic link.
fs::path PublishLockFolder() {
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec || temp.empty()) return {};
    std::string text = temp.native();
    if (text.back() != '/') text += '/';
    fs::path folder = text + "vyntrel-publish-locks";
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
    return folder;
}

class DestinationPublishLock {
public:
    DestinationPublishLock(uint64_t key, bool required) {
        fs::path folder = PublishLockFolder();
        if (!folder.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(key));
            const fs::path lockPath = folder / name;
            fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ >= 0) {
                if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                    acquired_ = true;
                    return;
                }
                const bool held = errno == EWOULDBLOCK;
                ::close(fd_);
                fd_ = -1;
                if (held) return;
            }
        }
        // Without a usable lock file only the callers that insist on exclusion are refused.
        acquired_ = !required;
    }
    ~DestinationPublishLock() {
        if (fd_ < 0) return;
        if (acquired_) ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    DestinationPublishLock(const DestinationPublishLock&) = delete;
    DestinationPublishLock& operator=(const DestinationPublishLock&) = delete;

    bool acquired() const { return acquired_; }

private:
    int fd_ = -1;
    bool acquired_ = false;
};

struct DestinationRevision {
    bool known = false;
    bool exists = false;
    FileIdentity identity;
};

DestinationRevision ReadDestinationRevision(const fs::path& path) {
    DestinationRevision revision;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::none) {
        revision.known = !ec;
        return revision;
    }
    if (status.type() == fs::file_type::not_found) {
        revision.known = true;
        return revision;
    }
    revision.exists = true;
    revision.identity = ReadFileIdentity(path);
    revision.known = revision.identity.valid;
    return revision;
}

bool SameDestinationRevision(const DestinationRevision& a, const DestinationRevision& b) {
    if (!a.known || !b.known || a.exists != b.exists) return false;
    if (!a.exists) return true;
    return a.identity.device == b.identity.device && a.identity.size == b.identity.size &&
           a.identity.fileId == b.identity.fileId && a.identity.modifiedTimeNs == b.identity.modifiedTimeNs &&
           a.identity.changeTimeNs == b.identity.changeTimeNs;
}

bool RenameFile(const fs::path& from, const fs::path& to) {
    detail::NotifyCommitStep(CommitStep::BeforeRename);
    const bool renamed = std::rename(from.c_str(), to.c_str()) == 0;
    if (renamed) detail::NotifyCommitStep(CommitStep::AfterRename);
    return renamed;
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

}  // namespace

namespace detail {

void NotifyCommitStep(CommitStep step) {
    std::function<void(CommitStep)> hook;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        hook = Hook();
    }
    if (hook) hook(step);
}

}  // namespace detail

void SetCommitStepHookForTesting(std::function<void(CommitStep)> hook) {
    std::lock_guard<std::mutex> lock(HookMutex());
    Hook() = std::move(hook);
}

AtomicFileWriteResult CreateFileAtomicallyDetailed(const fs::path& destination,
                                                   const AtomicFileWriter& writer) {
    if (destination.empty() || !writer) return AtomicFileWriteResult::InvalidPath;
    DestinationLocalWriteLock localLock(destination);
    if (!localLock.acquired()) return AtomicFileWriteResult::DestinationLocked;

    DestinationRevision before;
    std::error_code ec;
    const fs::file_status status = detail::QueryPathStatus(destination, &ec);
    if (ec) return AtomicFileWriteResult::DestinationUnreadable;
    if (status.type() == fs::file_type::not_found) {
        before.known = true;
    } else {
        before.identity = ReadFileIdentity(destination);
        if (!before.identity.valid) return AtomicFileWriteResult::DestinationUnreadable;
        before.known = true;
        before.exists = true;
    }

    const fs::path staging = StagingPathFor(destination);
    if (staging.empty() || staging == destination) return AtomicFileWriteResult::InvalidPath;
    RemoveFile(staging);
    bool written = false;
    try {
        written = writer(staging);
    } catch (...) {
        written = false;
    }
    if (!written) {
        RemoveQuietly(staging);
        return AtomicFileWriteResult::WriteFailed;
    }
    detail::NotifyCommitStep(CommitStep::StagedFileWritten);

    DestinationPublishLock publishLock(localLock.key(), false);
    if (!publishLock.acquired()) {
        RemoveQuietly(staging);
        return AtomicFileWriteResult::DestinationLocked;
    }
    if (!SameDestinationRevision(before, ReadDestinationRevision(destination))) {
        RemoveQuietly(staging);
        return AtomicFileWriteResult::DestinationChanged;
    }
    if (!ReplaceFileDurable(staging, destination)) {
        RemoveQuietly(staging);
        return AtomicFileWriteResult::ReplaceFailed;
    }
    return AtomicFileWriteResult::Success;
}

bool CreateFileAtomically(const fs::path& destination, const AtomicFileWriter& writer) {
    return CreateFileAtomicallyDetailed(destination, writer) == AtomicFileWriteResult::Success;
}

bool CopyFileAtomically(const fs::path& source, const fs::path& destination) {
    return CreateFileAtomically(
        destination, [&source](const fs::path& staging) { return CopyFileDurable(source, staging); });
}

bool WithExclusivePathLock(const fs::path& path, const std::function<void()>& action) {
    if (path.empty() || !action) return false;
    DestinationLocalWriteLock localLock(path);
    if (!localLock.acquired()) return false;
    DestinationPublishLock publishLock(localLock.key(), true);
    if (!publishLock.acquired()) return false;
    action();
    return true;
}

bool CommitFile(const fs::path& staged, const fs::path& destination, const fs::path& backup) {
    if (!detail::FullSyncFile(staged)) {
        RemoveQuietly(staged);
        return false;
    }
    if (FilesEqual(staged, destination)) {
        RemoveQuietly(staged);
        return true;
    }
    std::error_code ec;
    const fs::file_type type = fs::status(destination, ec).type();
    const bool destinationExists = type != fs::file_type::not_found && type != fs::file_type::none;
    // The backup is a copy, so the destination stays in place until the rename.
    if ((destinationExists && !CopyFileDurable(destination, backup)) ||
        !ReplaceFileDurable(staged, destination)) {
        RemoveQuietly(staged);
        return false;
    }
    return true;
}

bool CommitTextFile(const fs::path& destination, std::string_view text) {
    const fs::path staged = StagingPathFor(destination);
    if (staged.empty()) return false;
    RemoveQuietly(staged);
    // Exclusive creation: a link planted at the staging name between the removal and here is not followed.
    std::FILE* file = std::fopen(staged.c_str(), "wbx");
    if (!file) return false;
    const size_t written = text.empty() ? 0 : std::fwrite(text.data(), 1, text.size(), file);
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (written != text.size() || !flushed || !closed) {
        RemoveQuietly(staged);
        return false;
    }
    detail::NotifyCommitStep(CommitStep::StagedFileWritten);
    return CommitFile(staged, destination, BackupPathFor(destination));
}

bool RestoreFile(const fs::path& source, const fs::path& destination) {
    const fs::path temporary = PathWithSuffix(destination, L".recovery-" + StagingFileToken() + L".tmp");
    RemoveQuietly(temporary);
    if (CopyFileDurable(source, temporary) && ReplaceFileDurable(temporary, destination)) return true;
    RemoveQuietly(temporary);
    return false;
}

bool ReplaceFileDurable(const fs::path& staged, const fs::path& destination) {
    if (!detail::FullSyncFile(staged)) return false;
    std::error_code ec;
    if (fs::is_directory(fs::status(destination, ec)) && !ec) return false;
    if (!RenameFile(staged, destination) && !NativeReplaceFile(staged, destination)) return false;
    detail::SyncFolder(FolderOf(destination));
    return true;
}

bool CopyFileDurable(const fs::path& source, const fs::path& destination) {
    std::error_code ec;
    if (destination.has_parent_path()) fs::create_directories(destination.parent_path(), ec);
    // A sibling, so the rename below stays on one volume and a leftover is recognised by name. When
    // the source itself has that name (a staging file being moved into place), one more hex digit.
    fs::path temporary = PathWithStemSuffix(destination, L".tmp-" + StagingFileToken());
    if (NormalizePathLexically(temporary) == NormalizePathLexically(source)) {
        temporary = PathWithStemSuffix(destination, L".tmp-" + StagingFileToken() + L"0");
    }
    RemoveQuietly(temporary);
    ec.clear();
    if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec) || ec) {
        RemoveQuietly(temporary);
        return false;
    }
    detail::NotifyCommitStep(CommitStep::CopyWritten);
    if (!detail::FullSyncFile(temporary) || !RenameFile(temporary, destination)) {
        RemoveQuietly(temporary);
        return false;
    }
    return detail::SyncFolder(FolderOf(destination));
}

bool FlushFile(const fs::path& path) {
    return detail::FullSyncFile(path);
}

bool FlushDirectoryChanges(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(fs::status(folder, ec)) || ec) return false;
    return detail::SyncFolder(folder);
}

}  // namespace vy::platform
