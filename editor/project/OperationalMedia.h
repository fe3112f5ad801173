#pragma once

#include "editor/project/MediaItem.h"

namespace kvr::project::command_detail {

// Calls the visitor with a pointer to each operational field of a media item, in a fixed order,
// until it answers true; answers whether one did.
template <typename Visitor>
bool ForEachOperationalMediaField(Visitor&& visit) {
    return visit(&MediaItem::offline) || visit(&MediaItem::offlineReason) ||
           visit(&MediaItem::optimizedPath) || visit(&MediaItem::optimizedState) ||
           visit(&MediaItem::optimizedWidth) || visit(&MediaItem::optimizedHeight) ||
           visit(&MediaItem::optimizedCodec) || visit(&MediaItem::optimizedError) ||
           visit(&MediaItem::beats) || visit(&MediaItem::sceneColors) || visit(&MediaItem::trackedTargets);
}

// Background work keeps a media item's operational fields (offline state, optimized media, beats,
// scene colours, tracked targets) current while edits are undone and redone. For each such field
// that the edit itself left alone (restored equals other) but that changed live since, the restored
// item takes the live value.
void KeepLiveOperationalMediaFields(MediaItem& restored, const MediaItem& other, const MediaItem& live);
// Whether KeepLiveOperationalMediaFields would change anything.
bool OperationalMediaNeedsLiveMerge(const MediaItem& restored, const MediaItem& other, const MediaItem& live);

}  // namespace kvr::project::command_detail
