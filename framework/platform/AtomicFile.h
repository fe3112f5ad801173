#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace vy::platform {

// Outcome of atomic creation; callers phrase their own messages from it.
enum class AtomicFileWriteResult : int {
    Success = 0,
    InvalidPath = 1,
    DestinationUnreadable = 2,
    WriteFailed = 3,
    DestinationLocked = 4,
    DestinationChanged = 5,
    ReplaceFailed = 6,
};

// Fills the staging file at the given path; true only when the file is complete.
using AtomicFileWriter = std::function<bool(const std::filesystem::path& staging)>;

// Writes through a staging file and publishes it by rename. A second writer of the same destination,
// in this process or another, is refused at once; a destination changed by someone else while the
// writer ran is left alone.
AtomicFileWriteResult CreateFileAtomicallyDetailed(const std::filesystem::path& destination,
                                                   const AtomicFileWriter& writer);
bool CreateFileAtomically(const std::filesystem::path& destination, const AtomicFileWriter& writer);
bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& destination);

// Runs the action while holding the destination's in-process and cross-process locks; false without
// running it when either is unavailable. Exceptions from the action pass through.
bool WithExclusivePathLock(const std::filesystem::path& path, const std::function<void()>& action);

// Puts a complete staged file in place, first copying the current destination to the backup path.
// Takes no lock: callers write each destination from one place.
bool CommitFile(const std::filesystem::path& staged, const std::filesystem::path& destination,
                const std::filesystem::path& backup);
bool CommitTextFile(const std::filesystem::path& destination, std::string_view text);
// Copies the source (usually a backup) over the destination; the source stays.
bool RestoreFile(const std::filesystem::path& source, const std::filesystem::path& destination);

bool ReplaceFileDurable(const std::filesystem::path& staged, const std::filesystem::path& destination);
// The copy is written and synced under a staging name and renamed into place, so the destination is
// never seen half-copied.
bool CopyFileDurable(const std::filesystem::path& source, const std::filesystem::path& destination);
// Never replaces an existing target; the operating system's error goes to *error.
bool MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::error_code* error = nullptr);
bool FlushFile(const std::filesystem::path& path);
bool FlushDirectoryChanges(const std::filesystem::path& folder);
// Replacement that also works across volumes, where a plain rename cannot.
bool NativeReplaceFile(const std::filesystem::path& source, const std::filesystem::path& destination);

// The points of a commit at which an interruption must leave the destination old or new, never torn.
enum class CommitStep {
    StagedFileWritten,
    CopyWritten,
    BeforeFileSync,
    AfterFileSync,
    BeforeRename,
    AfterRename,
    BeforeDirectorySync,
    AfterDirectorySync,
};
// Called on the committing thread at every step; an empty function disarms it.
void SetCommitStepHookForTesting(std::function<void(CommitStep)> hook);

namespace detail {

void NotifyCommitStep(CommitStep step);
// Forces a file's data to the storage device.
bool FullSyncFile(const std::filesystem::path& path);
// Makes a rename or creation in the folder durable.
bool SyncFolder(const std::filesystem::path& folder);

}  // namespace detail

}  // namespace vy::platform
