#include "editor/project/OperationalMedia.h"

namespace kvr::project::command_detail {

namespace {

template <typename Field>
void KeepLive(Field MediaItem::*field, MediaItem& restored, const MediaItem& other, const MediaItem& live) {
    if (restored.*field == other.*field && !(live.*field == restored.*field)) restored.*field = live.*field;
}

}  // namespace

void KeepLiveOperationalMediaFields(MediaItem& restored, const MediaItem& other, const MediaItem& live) {
    KeepLive(&MediaItem::offline, restored, other, live);
    KeepLive(&MediaItem::offlineReason, restored, other, live);
    KeepLive(&MediaItem::optimizedPath, restored, other, live);
    KeepLive(&MediaItem::optimizedState, restored, other, live);
    KeepLive(&MediaItem::optimizedWidth, restored, other, live);
    KeepLive(&MediaItem::optimizedHeight, restored, other, live);
    KeepLive(&MediaItem::optimizedCodec, restored, other, live);
    KeepLive(&MediaItem::optimizedError, restored, other, live);
    KeepLive(&MediaItem::beats, restored, other, live);
    KeepLive(&MediaItem::sceneColors, restored, other, live);
    KeepLive(&MediaItem::trackedTargets, restored, other, live);
}

}  // namespace kvr::project::command_detail
