#include "editor/project/MediaWatchFolderStore.h"

#include <algorithm>

#include "framework/platform/FileFacts.h"

namespace kvr::project {

MediaWatchFolder* MediaWatchFolderStore::FindFolder(std::uint64_t folderId) {
    auto found = std::find_if(folders.begin(), folders.end(),
                              [&](const MediaWatchFolder& folder) { return folder.id == folderId; });
    return found == folders.end() ? nullptr : &*found;
}

const MediaWatchFolder* MediaWatchFolderStore::FindFolder(std::uint64_t folderId) const {
    return const_cast<MediaWatchFolderStore*>(this)->FindFolder(folderId);
}

void MediaWatchFolderStore::ClearItemsForFolder(std::uint64_t folderId) {
    std::erase_if(items, [&](const MediaWatchItem& item) { return item.folderId == folderId; });
    ++revision;
}

std::uint64_t MediaWatchFolderStore::IndexItem(std::uint64_t folderId, const std::filesystem::path& path) {
    if (!FindFolder(folderId) || path.empty()) return 0;
    const std::filesystem::path normal = vy::platform::NormalizePathLexically(path);
    for (MediaWatchItem& item : items) {
        if (vy::platform::NormalizePathLexically(item.path).wstring() == normal.wstring()) {
            item.folderId = folderId;
            ++revision;
            return item.id;
        }
    }
    items.push_back({nextToken++, folderId, normal, false});
    ++revision;
    return items.back().id;
}

bool MediaWatchFolderStore::MarkReady(std::uint64_t itemId, bool ready) {
    for (MediaWatchItem& item : items) {
        if (item.id == itemId) {
            item.ready = ready;
            ++revision;
            return true;
        }
    }
    return false;
}

}  // namespace kvr::project
