#include "framework/platform/FolderAccess.h"

#include <cstring>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace vy::platform {
namespace fs = std::filesystem;

// Without a sandbox a bookmark only has to find its object again and notice that the path now names
// another one: magic, device and inode (little-endian, 8 bytes each), then the canonical path.
namespace {

constexpr char kBookmarkMagic[8] = {'V', 'Y', 'G', 'R', 'A', 'N', 'T', '1'};
constexpr size_t kHeaderSize = sizeof kBookmarkMagic + 16;

void AppendU64(std::vector<uint8_t>& out, uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t ReadU64(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return value;
}

std::optional<std::vector<uint8_t>> MakeBookmark(const fs::path& path) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(path, ec);
    if (ec || canonical.empty()) return std::nullopt;
    struct stat info {};
    if (::stat(canonical.c_str(), &info) != 0) return std::nullopt;
    std::vector<uint8_t> bookmark(kBookmarkMagic, kBookmarkMagic + sizeof kBookmarkMagic);
    AppendU64(bookmark, static_cast<uint64_t>(info.st_dev));
    AppendU64(bookmark, static_cast<uint64_t>(info.st_ino));
    const std::string& bytes = canonical.native();
    bookmark.insert(bookmark.end(), bytes.begin(), bytes.end());
    return bookmark;
}

}  // namespace

FolderAccessScope::State::State(fs::path location, bool started)
    : url(std::move(location)), accessStarted(started) {}

// Access on this system is the file permissions alone, so there is nothing to stop.
FolderAccessScope::State::~State() = default;

std::optional<FolderGrant> CreateFolderGrant(const fs::path& path, FolderAccessMode mode) {
    auto bookmark = MakeBookmark(path);
    if (!bookmark) return std::nullopt;
    return FolderGrant{path, std::move(*bookmark), mode};
}

std::optional<FolderAccessScope> ResolveFolderGrant(const std::vector<uint8_t>& bookmark,
                                                    const fs::path& path, FolderAccessMode /*mode*/) {
    if (bookmark.size() <= kHeaderSize ||
        std::memcmp(bookmark.data(), kBookmarkMagic, sizeof kBookmarkMagic) != 0) {
        return std::nullopt;
    }
    const uint64_t device = ReadU64(bookmark.data() + sizeof kBookmarkMagic);
    const uint64_t inode = ReadU64(bookmark.data() + sizeof kBookmarkMagic + 8);
    const fs::path location(std::string(bookmark.begin() + kHeaderSize, bookmark.end()));
    struct stat info {};
    // A location that is gone has lapsed; the grant stays stored and is tried again next time.
    if (::stat(location.c_str(), &info) != 0) return std::nullopt;

    FolderAccessScope scope;
    scope.stale = static_cast<uint64_t>(info.st_dev) != device || static_cast<uint64_t>(info.st_ino) != inode;
    if (scope.stale) {
        if (auto refreshed = MakeBookmark(location)) scope.refreshedBookmark = std::move(*refreshed);
    }
    scope.path = location.empty() ? path : location;
    scope.state = std::make_shared<FolderAccessScope::State>(location, true);
    return scope;
}

}  // namespace vy::platform
