#include "framework/platform/FileFacts.h"

#include <sys/statvfs.h>

namespace vy::platform {
namespace fs = std::filesystem;

VolumeSpace AvailableSpace(const fs::path& path) {
    VolumeSpace space;
    if (path.empty()) return space;
    fs::path folder = NormalizePathLexically(path);
    while (!folder.empty()) {
        std::error_code ec;
        if (fs::is_directory(detail::QueryPathStatus(folder, &ec)) && !ec) break;
        fs::path parent = folder.parent_path();
        if (parent == folder) return space;
        folder = std::move(parent);
    }
    if (folder.empty()) return space;
    struct statvfs facts {};
    if (::statvfs(folder.c_str(), &facts) != 0) return space;
    // f_bavail is what an unprivileged user may still fill, the counterpart of "important usage".
    space.availableBytes = static_cast<uint64_t>(facts.f_bavail) * facts.f_frsize;
    space.totalBytes = static_cast<uint64_t>(facts.f_blocks) * facts.f_frsize;
    space.valid = true;
    return space;
}

}  // namespace vy::platform
