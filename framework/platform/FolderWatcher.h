#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vy::platform {

enum class WatchEventKind : uint32_t {
    Added = 0,
    Removed = 1,
    Modified = 2,
    // 3 and 4 are never produced; the merging step treats every other kind as a barrier.
    Rescan = 5,
};

struct WatchEvent {
    WatchEventKind kind = WatchEventKind::Modified;
    std::wstring path;     // the changed item, under the registration's display path
    std::wstring oldPath;  // always empty from this watcher
    std::wstring root;     // display path of the registration that matched
    uint64_t generation = 0;
};

// Merges repeated events for one file (paths compared with "/" as "\" and case folded), keeping
// arrival order; rescans and events carrying an old path are barriers.
std::vector<WatchEvent> CoalesceWatchEvents(std::vector<WatchEvent> events);

// Reports changes inside registered folders. Events are queued by a reader thread and taken with
// Poll on the owner's thread. Folders are grouped so that the watches of a group are rebuilt
// together; each registration echoes its caller-chosen generation in its events.
class FolderWatcher {
public:
    FolderWatcher();
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // True when the folder is a directory now; a missing folder is registered anyway (it may
    // appear later) and gives false, a regular file is refused.
    bool Watch(const std::wstring& folder, bool recursive, uint64_t generation);
    void Unwatch(const std::wstring& folder);
    void UnwatchAll();
    bool SetGeneration(const std::wstring& folder, uint64_t generation);
    std::vector<std::wstring> Watched() const;
    bool IsConnected(const std::wstring& folder) const;
    std::vector<WatchEvent> Poll();

    // Behaves as if the kernel had dropped events: every connected registration gets a rescan.
    void InjectOverflowForTesting();
    // Caps the number of kernel watches, so that the watch-limit refusal can be exercised.
    void SetWatchLimitForTesting(size_t limit);
    size_t GroupCountForTesting() const;

    struct State;

private:
    std::unique_ptr<State> state_;
    std::atomic<uint64_t> rawCount_{0};
    std::atomic<uint64_t> deliveredCount_{0};
};

namespace watchpaths {
// The path rules the watcher matches registrations and events with, exposed for the tests.
std::filesystem::path FromWide(const std::wstring& text);
std::filesystem::path CanonicalPath(const std::wstring& folder);
bool ComponentEquals(const std::filesystem::path& a, const std::filesystem::path& b);
bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b);
bool IsWithin(const std::filesystem::path& child, const std::filesystem::path& parent);
std::filesystem::path CommonAncestor(const std::vector<std::filesystem::path>& paths);
size_t Depth(const std::filesystem::path& path);
}  // namespace watchpaths

}  // namespace vy::platform
