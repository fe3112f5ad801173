#include "framework/platform/FolderWatcher.h"

#include "framework/base/Text.h"

#include <system_error>
#include <unordered_map>

namespace vy::platform {

namespace fs = std::filesystem;

namespace watchpaths {

fs::path FromWide(const std::wstring& text) {
    return vy::PathFromUtf8(vy::ToUtf8(text));
}

fs::path CanonicalPath(const std::wstring& folder) {
    const fs::path path = FromWide(folder);
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    if (ec || canonical.empty()) return path.lexically_normal();
    return canonical;
}

bool ComponentEquals(const fs::path& a, const fs::path& b) {
    if (a == b) return true;
    const std::wstring wa = vy::ToWide(a.string());
    const std::wstring wb = vy::ToWide(b.string());
    return vy::EqualsNoCase(wa, wb);
}

namespace {

// Lexically normal, without the trailing empty element that "a/b/" normalizes to.
std::vector<fs::path> Elements(const fs::path& path) {
    std::vector<fs::path> out;
    for (const fs::path& element : path.lexically_normal()) {
        if (!element.empty()) out.push_back(element);
    }
    return out;
}

fs::path Join(const std::vector<fs::path>& elements, size_t count) {
    fs::path out;
    for (size_t i = 0; i < count; ++i) out /= elements[i];
    return out;
}

}  // namespace

bool SamePath(const fs::path& a, const fs::path& b) {
    const auto ea = Elements(a);
    const auto eb = Elements(b);
    if (ea.size() != eb.size()) return false;
    for (size_t i = 0; i < ea.size(); ++i) {
        if (!ComponentEquals(ea[i], eb[i])) return false;
    }
    return true;
}

bool IsWithin(const fs::path& child, const fs::path& parent) {
    const auto ec = Elements(child);
    const auto ep = Elements(parent);
    if (ep.size() > ec.size()) return false;
    for (size_t i = 0; i < ep.size(); ++i) {
        if (!ComponentEquals(ec[i], ep[i])) return false;
    }
    return true;
}

fs::path CommonAncestor(const std::vector<fs::path>& paths) {
    if (paths.empty()) return {};
    std::vector<fs::path> ancestor = Elements(paths[0]);
    for (size_t p = 1; p < paths.size() && !ancestor.empty(); ++p) {
        const fs::path candidate = paths[p].lexically_normal();
        while (!ancestor.empty() && !IsWithin(candidate, Join(ancestor, ancestor.size()))) {
            ancestor.pop_back();
        }
    }
    return Join(ancestor, ancestor.size());
}

size_t Depth(const fs::path& path) {
    return Elements(path).size();
}

}  // namespace watchpaths

namespace {

std::wstring MergeKey(const std::wstring& path) {
    std::wstring key = vy::ToLower(path);
    for (wchar_t& c : key) {
        if (c == L'/') c = L'\\';
    }
    return key;
}

bool IsBarrier(const WatchEvent& event) {
    return (event.kind != WatchEventKind::Added && event.kind != WatchEventKind::Removed &&
            event.kind != WatchEventKind::Modified) ||
           !event.oldPath.empty();
}

}  // namespace

std::vector<WatchEvent> CoalesceWatchEvents(std::vector<WatchEvent> events) {
    std::vector<WatchEvent> out;
    out.reserve(events.size());
    std::unordered_map<std::wstring, size_t> lastByPath;
    for (WatchEvent& event : events) {
        if (IsBarrier(event)) {
            lastByPath.clear();
            out.push_back(std::move(event));
            continue;
        }
        std::wstring key = MergeKey(event.path);
        const auto found = lastByPath.find(key);
        if (found != lastByPath.end()) {
            WatchEvent& earlier = out[found->second];
            if (earlier.generation == event.generation && MergeKey(earlier.root) == MergeKey(event.root)) {
                if (event.kind == WatchEventKind::Added || event.kind == WatchEventKind::Removed) {
                    earlier.kind = event.kind;
                    earlier.path = std::move(event.path);
                } else if (earlier.kind == WatchEventKind::Removed) {
                    earlier.kind = WatchEventKind::Added;
                }
                continue;
            }
        }
        lastByPath[std::move(key)] = out.size();
        out.push_back(std::move(event));
    }
    return out;
}

}  // namespace vy::platform
