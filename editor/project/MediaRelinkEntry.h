#pragma once

#include <cstdint>

#include "editor/project/MediaItem.h"

namespace kvr::project::commands {

// One media item of an area relink and the complete item installed under its id.
struct MediaRelinkEntry {
    std::uint64_t mediaId = 0;
    MediaItem item;
};

}  // namespace kvr::project::commands
