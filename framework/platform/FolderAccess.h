#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace vy::platform {

enum class FolderAccessMode { ReadOnly = 0, ReadWrite = 1 };

// A remembered choice of the user: a folder (or a single file) and the bookmark that finds it again.
struct FolderGrant {
    std::filesystem::path path;
    std::vector<uint8_t> bookmark;
    FolderAccessMode mode = FolderAccessMode::ReadOnly;
};

// A resolved grant. Copies share one access, which ends when the last copy goes.
struct FolderAccessScope {
    struct State {
        State(std::filesystem::path location, bool started);
        ~State();
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        std::filesystem::path url;
        bool accessStarted = false;
    };

    std::filesystem::path path;
    bool stale = false;
    std::vector<uint8_t> refreshedBookmark;
    std::shared_ptr<State> state;
};

// None when no bookmark can be made for the path (it does not exist).
std::optional<FolderGrant> CreateFolderGrant(const std::filesystem::path& path, FolderAccessMode mode);
// None for an empty or damaged bookmark or a location that no longer exists.
std::optional<FolderAccessScope> ResolveFolderGrant(const std::vector<uint8_t>& bookmark,
                                                    const std::filesystem::path& path, FolderAccessMode mode);

// The same file-system object when both exist, otherwise the same lexically normal path.
bool SameGrantPath(const std::filesystem::path& a, const std::filesystem::path& b);

// The grants file, folder-access.dat: a key line, then one line per grant, committed with a backup.
struct FolderGrantStore {
    std::filesystem::path path;
    std::vector<FolderGrant> grants;
    bool loadedFromBackup = false;

    // Falls back to the backup and rewrites the main file from it; a missing file is an empty store.
    bool Load(const std::filesystem::path& file);
    bool LoadFrom(const std::filesystem::path& file);
    bool Save() const;
    std::optional<FolderGrant> Find(const std::filesystem::path& grantPath) const;
    // Both save; on a failed save the list is left as it was.
    bool Upsert(const FolderGrant& grant);
    bool Remove(const std::filesystem::path& grantPath);
};

// The live access scopes of the process and the grants they came from.
struct FolderAccessRegistry {
    FolderGrantStore store;
    std::vector<FolderAccessScope> scopes;
    // Stored grants that failed to resolve at the last Load; they stay in the file.
    std::vector<std::filesystem::path> lapsed;

    bool Load(const std::filesystem::path& file);
    bool Add(FolderGrant grant);
    bool Remove(const std::filesystem::path& grantPath);
    // True for a granted path or anything below a granted folder.
    bool HasAccess(const std::filesystem::path& query) const;
};

}  // namespace vy::platform
