#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvr::project {
struct MediaWatchFolderStore;
}

namespace kvr::media {

enum class MediaFileKind : std::uint8_t { None = 0, Video = 1, Audio = 2, StillImage = 3, Font = 4 };

// Lower-case extensions with their dot: the media list followed by the still-image list.
const std::vector<std::wstring>& SupportedMediaExtensions();
const std::vector<std::wstring>& SupportedStillImageExtensions();

// By extension alone, except that a ".json" file is read to see whether it holds a Lottie animation.
MediaFileKind ClassifyMediaFile(const std::filesystem::path& path);
bool IsLottiePath(const std::filesystem::path& path);
bool IsSvgPath(const std::filesystem::path& path);
bool IsAnimatedGifPath(const std::filesystem::path& path);
bool IsFontPath(const std::filesystem::path& path);
// SVG files count as still images.
bool IsStillImagePath(const std::filesystem::path& path);

// Degrees clockwise of an EXIF orientation; the mirroring of 2, 4, 5 and 7 is not reported.
int RotationForExifOrientation(int orientation);

struct MediaFolderExpansion {
    std::vector<std::filesystem::path> paths;
    std::uint64_t folderCount = 0;
    std::vector<std::filesystem::path> emptyFolders;
    bool truncated = false;  // the file limit stopped the expansion
};

// Folders become the media files inside them (sorted per folder); other paths pass through unchanged.
MediaFolderExpansion ExpandMediaFolders(const std::vector<std::filesystem::path>& paths, std::uint64_t limit);

// Reindexes the folder's media files and marks them ready; none when the folder is unknown, disabled or
// cannot be walked completely, and then the store is left as it was.
std::optional<std::uint64_t> ScanWatchFolder(kvr::project::MediaWatchFolderStore& store,
                                             std::uint64_t folderId);

}  // namespace kvr::media
