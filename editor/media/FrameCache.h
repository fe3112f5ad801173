#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "editor/media/DecoderSourceIdentity.h"
#include "editor/media/VideoFrame.h"

namespace vy::ui {
class GraphicsDevice;
}

namespace kvr::media {

// Decoded frames (CPU pixels or GPU textures) under a byte budget, keyed by source and time range, least
// recently used evicted first. Any thread; GPU copies are made outside the lock.
class FrameCache {
public:
    using SourceKey = std::uint64_t;  // 0: no key

    struct Entry {
        std::int64_t start = 0;
        std::int64_t end = 0;  // exclusive
        VideoFrame frame;
        std::uint64_t bytes = 0;
        std::uint64_t recency = 0;
    };

    struct Stats {
        std::uint64_t hits = 0;
        std::uint64_t misses = 0;
        std::uint64_t stored = 0;
        std::uint64_t evicted = 0;
        std::uint64_t unstorable = 0;
        std::uint64_t tooLarge = 0;
        std::uint64_t alreadyPresent = 0;
        std::uint64_t cpuStored = 0;
        std::uint64_t gpuStored = 0;
        std::uint64_t bytesHeld = 0;
        std::uint64_t entries = 0;
        std::uint64_t budget = 0;
    };

    FrameCache() = default;
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    // 0 for a size that is not positive; the generation makes older frames unreachable.
    static SourceKey MakeSourceKey(const std::filesystem::path& path, const DecoderSourceIdentity& identity,
                                   std::int32_t width, std::int32_t height, VideoSurfaceFormat format,
                                   std::uint64_t generation);

    void SetBudgetBytes(std::uint64_t budget);
    std::uint64_t BudgetBytes() const;
    void Clear();
    Stats GetStats() const;

    std::optional<VideoFrame> Get(SourceKey key, std::int64_t time);
    // A GPU frame needs the device, on which the cache keeps its own copy of the texture.
    bool Put(SourceKey key, const VideoFrame& frame, vy::ui::GraphicsDevice* device);

private:
    using Source = std::map<std::int64_t, Entry>;
    void TouchLocked(SourceKey key, Entry& entry);
    void EvictLocked();

    mutable std::mutex mutex_;
    std::unordered_map<SourceKey, Source> sources_;
    std::map<std::uint64_t, std::pair<SourceKey, std::int64_t>> recency_;
    std::uint64_t limit_ = 0;
    std::uint64_t enabled_ = 0;
    std::uint64_t bytesHeld_ = 0;
    std::uint64_t nextRecency_ = 1;
    std::uint64_t entries_ = 0;
    Stats stats_;
};

}  // namespace kvr::media
