#include <array>
#include <system_error>

#include "editor/project/GraphicSounds.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/ProjectFile.h"
#include "framework/base/Text.h"

namespace kvr::project {

namespace fs = std::filesystem;

namespace {

// Folders a moved project commonly keeps its media in, searched beside the project file and its parent.
constexpr std::array<const char*, 5> kNearbyMediaFolders = {"media", "footage", "sources", "video", "audio"};
constexpr int kMaxLevelsUp = 4;

// Follows symbolic links; anything that cannot be examined does not pass.
bool TryMediaCandidate(const fs::path& candidate, fs::path* found) {
    if (candidate.empty()) return false;
    std::error_code error;
    const fs::file_status status = fs::status(candidate, error);
    if (error || !fs::is_regular_file(status)) return false;
    *found = candidate.lexically_normal();
    return true;
}

fs::path SearchName(const MediaItem& item) {
    if (!item.fileName.empty()) return fs::path(vy::ToUtf8(item.fileName));
    if (!item.path.empty()) return item.path.filename();
    if (!item.relativePath.empty()) return item.relativePath.filename();
    return {};
}

}  // namespace

fs::path RelativeMediaPath(const fs::path& mediaPath, const fs::path& projectPath) {
    const fs::path folder = projectPath.parent_path();
    if (mediaPath.empty() || projectPath.empty() || folder.empty()) return {};
    const fs::path candidate = mediaPath.lexically_relative(folder);
    if (candidate.empty() || candidate.has_root_directory() || candidate == ".") return {};
    int levelsUp = 0;
    for (const fs::path& component : candidate) {
        if (component == ".." && ++levelsUp > kMaxLevelsUp) return {};
    }
    return candidate;
}

fs::path LocateProjectMediaImpl(const MediaItem& item, const fs::path& projectPath) {
    fs::path found;
    if (TryMediaCandidate(item.path, &found)) return found;
    const fs::path folder = projectPath.parent_path();
    if (!item.relativePath.empty() && !folder.empty() &&
        TryMediaCandidate((folder / item.relativePath).lexically_normal(), &found)) {
        return found;
    }
    if (const GraphicSoundAsset* sound = FindBundledGraphicSound(item.bundledSoundId);
        sound && TryMediaCandidate(GraphicSoundFilePath(sound->assetPath), &found)) {
        return found;
    }
    const fs::path name = SearchName(item);
    if (name.empty() || folder.empty()) return {};
    if (TryMediaCandidate(folder / name, &found)) return found;
    for (const char* nearby : kNearbyMediaFolders) {
        if (TryMediaCandidate(folder / nearby / name, &found)) return found;
    }
    const fs::path parent = folder.parent_path();
    if (parent.empty() || parent == folder) return {};
    for (const char* nearby : kNearbyMediaFolders) {
        if (TryMediaCandidate(parent / nearby / name, &found)) return found;
    }
    return {};
}

fs::path LocateProjectMedia(const MediaItem& item, const fs::path& projectPath) {
    return LocateProjectMediaImpl(item, projectPath);
}

}  // namespace kvr::project
