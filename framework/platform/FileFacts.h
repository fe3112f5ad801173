#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vy::platform {

// What a file looked like when it was read; compared later to notice that it changed.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t size = 0;
    std::wstring fileId;  // serial number in lowercase hexadecimal
    int64_t modifiedTimeNs = 0;
    int64_t changeTimeNs = 0;
    bool valid = false;
};

struct VolumeSpace {
    bool valid = false;
    uint64_t availableBytes = 0;
    uint64_t totalBytes = 0;  // 0 when it cannot be read
};

// Absolute and lexically normal; a relative path is made absolute against the current folder.
std::filesystem::path NormalizePathLexically(const std::filesystem::path& path);
// HOME, else the password entry's home folder; empty when neither is known.
std::filesystem::path UserHomeDirectory();
// Expands a leading "~" or "~/"; "~user" forms are left alone.
std::filesystem::path ExpandUserPath(const std::filesystem::path& path);
// A path as a user types it: trimmed, unquoted once, tilde-expanded, joined to the base when relative.
std::filesystem::path ResolveTypedPath(std::wstring_view text, const std::filesystem::path& base);
bool IsNetworkPath(const std::filesystem::path& path);

// True when nothing is left at the path afterwards.
bool RemoveFile(const std::filesystem::path& path);
bool DirectoryAcceptsNewFiles(const std::filesystem::path& folder);
// Optimistic: a path that does not exist yet counts as writable.
bool FileAcceptsWrites(const std::filesystem::path& path);
bool FilesEqual(const std::filesystem::path& a, const std::filesystem::path& b);

FileIdentity ReadFileIdentity(const std::filesystem::path& path);
// A recorded value of 0 was not recorded. Device or file id drift alone (a copied or restored
// volume) leaves the decision to the size.
bool MatchesRecordedFileIdentityCompact(const FileIdentity& identity, uint64_t currentFileId,
                                        uint64_t recordedDevice, uint64_t recordedFileId,
                                        uint64_t recordedSize, int64_t recordedModifiedTimeNs,
                                        int64_t recordedChangeTimeNs);

// Space of the volume holding the path, or of its nearest existing folder.
VolumeSpace AvailableSpace(const std::filesystem::path& path);

namespace detail {

// The status of a path, where "nothing there" is an answer rather than an error: *error is set only
// for failures other than a missing path.
std::filesystem::file_status QueryPathStatus(const std::filesystem::path& path, std::error_code* error);

}  // namespace detail

}  // namespace vy::platform
