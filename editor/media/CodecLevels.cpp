#include "editor/media/CodecLevels.h"

#include <span>

namespace kvr::media {

namespace {

const CodecLevelLimits* FindIn(std::span<const CodecLevelLimits> table, std::uint32_t level) {
    for (const CodecLevelLimits& limits : table) {
        if (limits.level == level) return &limits;
    }
    return nullptr;
}

}  // namespace

const CodecLevelLimits* FindH264LevelLimits(std::uint32_t level) {
    if (level == kH264Level62.level) return &kH264Level62;
    return FindIn(kH264LevelLimits, level);
}

const CodecLevelLimits* FindHevcLevelLimits(std::uint32_t level) {
    return FindIn(kHevcLevelLimits, level);
}

}  // namespace kvr::media
