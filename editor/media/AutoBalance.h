#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "editor/project/MediaItem.h"
#include "framework/look/LookImage.h"

namespace kvr::media {

// The picture showing at source time `time` (ticks, clamped into the item), decoded in software,
// reduced to at most 256 pixels across and linearised; empty with the reason on failure.
vy::look::LookImage DecodeAutoBalanceFrame(const kvr::project::MediaItem& item, std::int64_t time,
                                           const std::atomic<bool>& cancel, std::string* error);

}  // namespace kvr::media
