#include "framework/platform/FolderWatcher.h"

#include "framework/base/Text.h"

#include <deque>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <cerrno>
#include <climits>

namespace vy::platform {

namespace fs = std::filesystem;
using namespace watchpaths;

namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_ONLYDIR |
                                IN_EXCL_UNLINK;
constexpr size_t kMaxGroups = 16;

bool IsDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace

struct FolderWatcher::State {
    struct WatchEntry {
        fs::path canonical;
        std::wstring canonicalText;
        std::wstring display;
        bool recursive = false;
        uint64_t generation = 0;
        bool connected = false;
        size_t group = 0;
    };
    // In place of an event stream a group holds kernel watches: its roots, their subfolders when
    // recursive, and the nearest existing ancestor of each missing root so that its appearance is seen.
    struct StreamGroup {
        std::vector<int> watches;
        bool live = false;
    };
    struct KernelWatch {
        fs::path path;
        size_t references = 0;
    };

    mutable std::mutex stateMutex;
    std::mutex operationMutex;
    std::vector<std::unique_ptr<WatchEntry>> watches;
    std::deque<WatchEvent> queued;
    // Events of the batch being read; published only after the watches they call for are in place,
    // so an owner that sees a rescan also sees every later change in the folders it announced.
    std::deque<WatchEvent> pending;
    std::vector<StreamGroup> groups;

    int inotifyFd = -1;
    int stopFd = -1;
    std::thread reader;
    std::unordered_map<int, KernelWatch> kernelWatches;
    size_t watchLimit = SIZE_MAX;

    State() {
        inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (inotifyFd >= 0 && stopFd >= 0) reader = std::thread([this] { ReadLoop(); });
    }

    ~State() {
        if (reader.joinable()) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t written = ::write(stopFd, &one, sizeof one);
            reader.join();
        }
        if (inotifyFd >= 0) ::close(inotifyFd);
        if (stopFd >= 0) ::close(stopFd);
    }

    // --- kernel watches (state mutex held) ---

    // Adds a reference to the kernel watch of a folder; ENOSPC-like refusals return false,
    // a folder that is not (or no longer) a directory returns true with no watch.
    bool Acquire(const fs::path& folder, std::vector<int>& into, bool* watched = nullptr) {
        if (watched) *watched = false;
        if (inotifyFd < 0) return false;
        if (kernelWatches.size() >= watchLimit) {
            // The same folder may already be watched, which costs the kernel nothing more.
            bool present = false;
            for (const auto& [wd, kw] : kernelWatches) present = present || kw.path == folder;
            if (!present) return false;
        }
        const int wd = inotify_add_watch(inotifyFd, folder.c_str(), kWatchMask);
        if (wd < 0) return errno != ENOSPC && errno != ENOMEM;
        KernelWatch& kw = kernelWatches[wd];
        if (kw.references++ == 0) kw.path = folder;
        into.push_back(wd);
        if (watched) *watched = true;
        return true;
    }

    void Release(const std::vector<int>& wds) {
        for (int wd : wds) {
            auto found = kernelWatches.find(wd);
            if (found == kernelWatches.end()) continue;
            if (--found->second.references == 0) {
                inotify_rm_watch(inotifyFd, wd);
                kernelWatches.erase(found);
            }
        }
    }

    bool AcquireTree(const fs::path& root, std::vector<int>& into) {
        std::error_code ec;
        for (auto it =
                 fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code typeError;
            if (it->is_symlink(typeError) || !it->is_directory(typeError)) continue;
            if (!Acquire(it->path(), into)) return false;
        }
        return true;
    }

    // Watches every root; returns false on a watch-limit refusal. `reached` receives the roots
    // whose own folder is watched.
    bool WatchRoots(const std::vector<const WatchEntry*>& roots, std::vector<int>& into,
                    std::set<const WatchEntry*>& reached) {
        for (const WatchEntry* entry : roots) {
            bool watched = false;
            if (IsDirectory(entry->canonical)) {
                if (!Acquire(entry->canonical, into, &watched)) return false;
                if (watched && entry->recursive && !AcquireTree(entry->canonical, into)) return false;
            }
            if (watched) {
                reached.insert(entry);
                continue;
            }
            fs::path ancestor = entry->canonical.parent_path();
            while (!ancestor.empty() && !IsDirectory(ancestor) && ancestor != ancestor.parent_path()) {
                ancestor = ancestor.parent_path();
            }
            if (!ancestor.empty() && IsDirectory(ancestor) && !Acquire(ancestor, into)) return false;
        }
        return true;
    }

    // Replaces the group's watches: new ones are taken before the old ones are released, so
    // folders watched before and after keep their kernel watch and lose no event meanwhile.
    bool RebuildGroup(size_t g) {
        std::lock_guard lock(stateMutex);
        if (g >= groups.size()) return false;
        std::vector<const WatchEntry*> all;
        std::vector<const WatchEntry*> live;
        for (auto& entry : watches) {
            if (entry->group != g) continue;
            all.push_back(entry.get());
            if (entry->connected) live.push_back(entry.get());
            entry->connected = false;
        }
        std::vector<int> old = std::move(groups[g].watches);
        groups[g].watches.clear();

        std::vector<int> fresh;
        std::set<const WatchEntry*> reached;
        bool ok = WatchRoots(all, fresh, reached);
        if (!ok) {
            Release(fresh);
            fresh.clear();
            reached.clear();
            if (!WatchRoots(live, fresh, reached)) {
                Release(fresh);
                fresh.clear();
                reached.clear();
            }
        }
        Release(old);
        groups[g].watches = std::move(fresh);
        groups[g].live = !groups[g].watches.empty();
        for (auto& entry : watches) {
            if (entry->group == g) entry->connected = reached.count(entry.get()) > 0;
        }
        return ok;
    }

    // --- events (state mutex held) ---

    void Queue(WatchEventKind kind, const fs::path& eventPath, const WatchEntry& entry) {
        WatchEvent event;
        event.kind = kind;
        event.root = entry.display;
        event.generation = entry.generation;
        const std::wstring reported = vy::ToWide(eventPath.string());
        if (entry.display == entry.canonicalText) {
            event.path = reported;
        } else {
            const fs::path relative = eventPath.lexically_relative(entry.canonical);
            const std::string rel = relative.string();
            if (rel.empty() || rel.rfind("..", 0) == 0) {
                event.path = reported;
            } else if (rel == ".") {
                event.path = entry.display;
            } else {
                event.path = vy::ToWide((FromWide(entry.display) / relative).string());
            }
        }
        pending.push_back(std::move(event));
    }

    void Publish() {
        for (WatchEvent& event : pending) queued.push_back(std::move(event));
        pending.clear();
    }

    const WatchEntry* Match(const fs::path& eventPath) const {
        const WatchEntry* best = nullptr;
        for (const auto& entry : watches) {
            if (!entry->connected || !IsWithin(eventPath, entry->canonical)) continue;
            if (!best || entry->canonicalText.size() >= best->canonicalText.size()) best = entry.get();
        }
        if (!best) return nullptr;
        if (!best->recursive && !SamePath(eventPath, best->canonical) &&
            !SamePath(eventPath.parent_path(), best->canonical)) {
            return nullptr;
        }
        return best;
    }

    void Overflow() {
        for (const auto& entry : watches) {
            if (entry->connected) Queue(WatchEventKind::Rescan, entry->canonical, *entry);
        }
    }

    // Handles one kernel event; adds to `rebuild` the groups whose watches no longer fit the disk.
    void Handle(const inotify_event& ev, std::set<size_t>& rebuild) {
        if (ev.mask & IN_Q_OVERFLOW) {
            Overflow();
            return;
        }
        auto found = kernelWatches.find(ev.wd);
        if (found == kernelWatches.end()) return;
        if (ev.mask & IN_IGNORED) return;
        const fs::path folder = found->second.path;
        const bool self = ev.len == 0 || ev.name[0] == '\0';
        const fs::path eventPath = self ? folder : folder / ev.name;

        if (self && (ev.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))) {
            for (auto& entry : watches) {
                if (!entry->connected || !SamePath(entry->canonical, folder)) continue;
                Queue(WatchEventKind::Rescan, entry->canonical, *entry);
                entry->connected = false;
                rebuild.insert(entry->group);
            }
            return;
        }
        if (self) return;

        const bool directory = (ev.mask & IN_ISDIR) != 0;
        const bool structural = (ev.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0;
        if (directory && structural) {
            for (const auto& entry : watches) {
                const bool appears = !entry->connected && IsWithin(entry->canonical, eventPath);
                const bool reshapes =
                    entry->connected && entry->recursive && IsWithin(eventPath, entry->canonical);
                if (appears || reshapes) rebuild.insert(entry->group);
            }
        }
        const WatchEntry* entry = Match(eventPath);
        if (!entry) return;
        if (directory) {
            if (structural) Queue(WatchEventKind::Rescan, eventPath, *entry);
            return;
        }
        if (ev.mask & (IN_CREATE | IN_MOVED_TO)) {
            Queue(WatchEventKind::Added, eventPath, *entry);
        } else if (ev.mask & (IN_DELETE | IN_MOVED_FROM)) {
            Queue(WatchEventKind::Removed, eventPath, *entry);
        } else if (ev.mask & (IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE)) {
            Queue(WatchEventKind::Modified, eventPath, *entry);
        }
    }

    void RebuildAfterEvents(const std::set<size_t>& rebuild) {
        if (rebuild.empty()) return;
        std::lock_guard operation(operationMutex);
        for (size_t g : rebuild) {
            std::set<const WatchEntry*> before;
            {
                std::lock_guard lock(stateMutex);
                for (const auto& entry : watches) {
                    if (entry->group == g && entry->connected) before.insert(entry.get());
                }
            }
            RebuildGroup(g);
            // A folder that came into reach has unknown contents: its owner must scan it.
            std::lock_guard lock(stateMutex);
            for (const auto& entry : watches) {
                if (entry->group == g && entry->connected && !before.count(entry.get())) {
                    Queue(WatchEventKind::Rescan, entry->canonical, *entry);
                }
            }
        }
    }

    void ReadLoop() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            std::set<size_t> rebuild;
            {
                std::lock_guard lock(stateMutex);
                for (;;) {
                    const ssize_t n = ::read(inotifyFd, buffer, sizeof buffer);
                    if (n <= 0) break;
                    for (ssize_t offset = 0; offset < n;) {
                        const auto* ev = reinterpret_cast<const inotify_event*>(buffer + offset);
                        Handle(*ev, rebuild);
                        offset += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
                    }
                }
            }
            RebuildAfterEvents(rebuild);
            std::lock_guard lock(stateMutex);
            Publish();
        }
    }
};

FolderWatcher::FolderWatcher() : state_(std::make_unique<State>()) {}

FolderWatcher::~FolderWatcher() {
    UnwatchAll();
    state_.reset();
}

bool FolderWatcher::Watch(const std::wstring& folder, bool recursive, uint64_t generation) {
    if (!state_) return false;
    const fs::path path = FromWide(folder);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Missing folders and folders whose status cannot be read are registered; other items are not.
    const bool isDirectory = status.type() == fs::file_type::directory;
    if (!isDirectory && status.type() != fs::file_type::not_found && !ec) return false;
    const fs::path canonical = CanonicalPath(folder);
    const std::wstring display = vy::ToWide(path.lexically_normal().string());

    std::lock_guard operation(state_->operationMutex);
    size_t group = 0;
    State::WatchEntry* added = nullptr;
    {
        std::lock_guard lock(state_->stateMutex);
        for (auto& entry : state_->watches) {
            if (SamePath(entry->canonical, canonical)) {
                entry->recursive = entry->recursive || recursive;
                entry->generation = generation;
                entry->display = display;
                return isDirectory;
            }
        }
        bool found = false;
        size_t bestDepth = 0;
        size_t bestCount = 0;
        for (size_t g = 0; g < state_->groups.size(); ++g) {
            std::vector<fs::path> paths;
            for (const auto& entry : state_->watches) {
                if (entry->group == g) paths.push_back(entry->canonical);
            }
            const size_t count = paths.size();
            paths.push_back(canonical);
            const size_t depth = Depth(CommonAncestor(paths));
            if (!found || depth > bestDepth || (depth == bestDepth && count < bestCount)) {
                found = true;
                group = g;
                bestDepth = depth;
                bestCount = count;
            }
        }
        if (state_->groups.size() < kMaxGroups && (!found || bestDepth < 2)) {
            state_->groups.emplace_back();
            group = state_->groups.size() - 1;
        }
        auto entry = std::make_unique<State::WatchEntry>();
        entry->canonical = canonical;
        entry->canonicalText = vy::ToWide(canonical.string());
        entry->display = display;
        entry->recursive = recursive;
        entry->generation = generation;
        entry->group = group;
        added = entry.get();
        state_->watches.push_back(std::move(entry));
    }
    if (state_->RebuildGroup(group)) return isDirectory;
    {
        std::lock_guard lock(state_->stateMutex);
        std::erase_if(state_->watches, [&](const auto& entry) { return entry.get() == added; });
    }
    return false;
}

void FolderWatcher::Unwatch(const std::wstring& folder) {
    if (!state_) return;
    const std::wstring canonical = vy::ToWide(CanonicalPath(folder).string());
    std::lock_guard operation(state_->operationMutex);
    std::set<size_t> groups;
    {
        std::lock_guard lock(state_->stateMutex);
        std::erase_if(state_->watches, [&](const auto& entry) {
            if (entry->canonicalText != canonical) return false;
            groups.insert(entry->group);
            return true;
        });
    }
    for (size_t g : groups) state_->RebuildGroup(g);
}

void FolderWatcher::UnwatchAll() {
    if (!state_) return;
    std::lock_guard operation(state_->operationMutex);
    std::lock_guard lock(state_->stateMutex);
    state_->watches.clear();
    for (const auto& group : state_->groups) state_->Release(group.watches);
    state_->groups.clear();
}

bool FolderWatcher::SetGeneration(const std::wstring& folder, uint64_t generation) {
    if (!state_) return false;
    const fs::path canonical = CanonicalPath(folder);
    std::lock_guard lock(state_->stateMutex);
    for (auto& entry : state_->watches) {
        if (SamePath(entry->canonical, canonical)) {
            entry->generation = generation;
            return true;
        }
    }
    return false;
}

std::vector<std::wstring> FolderWatcher::Watched() const {
    std::vector<std::wstring> out;
    if (!state_) return out;
    std::lock_guard lock(state_->stateMutex);
    for (const auto& entry : state_->watches) out.push_back(entry->canonicalText);
    return out;
}

bool FolderWatcher::IsConnected(const std::wstring& folder) const {
    if (!state_) return false;
    const fs::path canonical = CanonicalPath(folder);
    const fs::path given = FromWide(folder);
    std::lock_guard lock(state_->stateMutex);
    for (const auto& entry : state_->watches) {
        if (!SamePath(entry->canonical, canonical) && !SamePath(FromWide(entry->display), given)) continue;
        return entry->group < state_->groups.size() && state_->groups[entry->group].live &&
               entry->connected && IsDirectory(entry->canonical);
    }
    return false;
}

std::vector<WatchEvent> FolderWatcher::Poll() {
    if (!state_) return {};
    std::vector<WatchEvent> events;
    {
        std::lock_guard lock(state_->stateMutex);
        events.assign(std::make_move_iterator(state_->queued.begin()),
                      std::make_move_iterator(state_->queued.end()));
        state_->queued.clear();
    }
    rawCount_ += events.size();
    std::vector<WatchEvent> merged = CoalesceWatchEvents(std::move(events));
    deliveredCount_ += merged.size();
    return merged;
}

void FolderWatcher::InjectOverflowForTesting() {
    if (!state_) return;
    std::lock_guard lock(state_->stateMutex);
    state_->Overflow();
    state_->Publish();
}

void FolderWatcher::SetWatchLimitForTesting(size_t limit) {
    if (!state_) return;
    std::lock_guard lock(state_->stateMutex);
    state_->watchLimit = limit;
}

size_t FolderWatcher::GroupCountForTesting() const {
    if (!state_) return 0;
    std::lock_guard lock(state_->stateMutex);
    return state_->groups.size();
}

}  // namespace vy::platform
