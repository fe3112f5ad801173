#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kvr::project {

enum class MediaWatchFilter : std::uint8_t { AllMedia = 0, VideoAndStills = 1, Audio = 2 };

struct MediaWatchFolder {
    std::uint64_t id = 0;
    std::filesystem::path path;  // lexically normal
    bool recursive = false;
    bool enabled = true;
    MediaWatchFilter filter = MediaWatchFilter::AllMedia;
};

// A media file found in a watched folder by the latest scan.
struct MediaWatchItem {
    std::uint64_t id = 0;
    std::uint64_t folderId = 0;
    std::filesystem::path path;  // lexically normal
    bool ready = false;
};

// The folders the editor watches for new media and the index of files their scans found. A plain
// value used on one thread; revision rises with every change so that observers notice.
struct MediaWatchFolderStore {
    std::uint64_t nextId = 1;
    std::uint64_t nextToken = 1;
    std::vector<MediaWatchFolder> folders;
    std::vector<MediaWatchItem> items;
    std::uint64_t revision = 0;

    MediaWatchFolder* FindFolder(std::uint64_t folderId);
    const MediaWatchFolder* FindFolder(std::uint64_t folderId) const;
    // Counts a change even when the folder had no items.
    void ClearItemsForFolder(std::uint64_t folderId);
    // 0 when the folder is unknown or the path empty. A path already indexed (in any folder) moves to
    // this folder and keeps its id and ready flag.
    std::uint64_t IndexItem(std::uint64_t folderId, const std::filesystem::path& path);
    bool MarkReady(std::uint64_t itemId, bool ready);
};

}  // namespace kvr::project
