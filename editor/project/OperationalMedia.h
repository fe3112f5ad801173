#pragma once

#include "editor/project/MediaItem.h"

namespace kvr::project::command_detail {

// Background work keeps a media item's operational fields (offline state, optimized media, beats,
// scene colours, tracked targets) current while edits are undone and redone. For each such field
// that the edit itself left alone (restored equals other) but that changed live since, the restored
// item takes the live value.
void KeepLiveOperationalMediaFields(MediaItem& restored, const MediaItem& other, const MediaItem& live);

}  // namespace kvr::project::command_detail
