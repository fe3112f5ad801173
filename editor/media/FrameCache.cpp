#include "editor/media/FrameCache.h"

#include <algorithm>

#include "editor/media/MediaResidency.h"
#include "framework/ui/GraphicsDevice.h"

namespace kvr::media {

FrameCache::SourceKey FrameCache::MakeSourceKey(const std::filesystem::path& path,
                                                const DecoderSourceIdentity& identity, std::int32_t width,
                                                std::int32_t height, VideoSurfaceFormat format,
                                                std::uint64_t generation) {
    if (width <= 0 || height <= 0) return 0;
    MediaKeyHash hash;
    const std::string& bytes = path.native();
    hash.Add(bytes.size());
    for (const char c : bytes) hash.Add(static_cast<unsigned char>(c));
    for (std::uint64_t v : identity.fileIdentity) hash.Add(v);
    hash.Add(identity.softwareOnly);
    hash.Add(static_cast<std::uint64_t>(width));
    hash.Add(static_cast<std::uint64_t>(height));
    hash.Add(static_cast<std::uint64_t>(format));
    if (generation != 0) hash.Add(generation);
    return std::max<std::uint64_t>(hash.Value(), 1);
}

void FrameCache::SetBudgetBytes(std::uint64_t budget) {
    std::lock_guard lock(mutex_);
    limit_ = enabled_ = budget;
    EvictLocked();
}

std::uint64_t FrameCache::BudgetBytes() const {
    std::lock_guard lock(mutex_);
    return limit_;
}

void FrameCache::Clear() {
    std::unordered_map<SourceKey, Source> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(sources_);
    recency_.clear();
    bytesHeld_ = 0;
    entries_ = 0;
    stats_.bytesHeld = 0;
    stats_.entries = 0;
}

FrameCache::Stats FrameCache::GetStats() const {
    std::lock_guard lock(mutex_);
    Stats stats = stats_;
    stats.budget = limit_;
    return stats;
}

void FrameCache::TouchLocked(SourceKey key, Entry& entry) {
    recency_.erase(entry.recency);
    entry.recency = nextRecency_++;
    recency_.emplace(entry.recency, std::make_pair(key, entry.start));
}

std::optional<VideoFrame> FrameCache::Get(SourceKey key, std::int64_t time) {
    if (key == 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto source = sources_.find(key);
    if (source != sources_.end()) {
        auto entry = source->second.upper_bound(time);
        if (entry != source->second.begin()) {
            --entry;
            if (time < entry->second.end) {
                TouchLocked(key, entry->second);
                ++stats_.hits;
                return entry->second.frame;
            }
        }
    }
    ++stats_.misses;
    return std::nullopt;
}

bool FrameCache::Put(SourceKey key, const VideoFrame& frame, vy::ui::GraphicsDevice* device) {
    std::uint64_t budget = 0;
    {
        std::lock_guard lock(mutex_);
        budget = enabled_;
    }
    if (key == 0 || budget == 0) return false;
    std::uint64_t bytes = 0;
    if (frame.pixels) {
        bytes = frame.pixels->size();
    } else {
        const bool wide = frame.format == VideoSurfaceFormat::Rgb64;
        bytes = EstimateVideoFrameBytes(frame.width, frame.height,
                                        frame.format == VideoSurfaceFormat::Rgb32 || wide);
        if (wide) bytes *= 2;
    }
    if (bytes == 0) return false;
    {
        std::lock_guard lock(mutex_);
        if (bytes > limit_) {
            ++stats_.tooLarge;
            return false;
        }
        auto source = sources_.find(key);
        if (source != sources_.end()) {
            auto entry = source->second.find(frame.pts);
            if (entry != source->second.end()) {
                TouchLocked(key, entry->second);
                ++stats_.alreadyPresent;
                return true;
            }
        }
    }

    const bool cpu = frame.pixels && !frame.nativeHandle;
    VideoFrame stored;
    if (cpu) {
        stored = frame;
    } else {
        std::shared_ptr<vy::ui::GraphicsTexture> copy;
        if (frame.storage == VideoFrameStorage::Gpu && frame.format == VideoSurfaceFormat::Rgb32 &&
            frame.nativeHandle && device) {
            copy = device->CopyBgra8Texture(frame.nativeHandle, frame.width, frame.height);
        }
        if (!copy) {
            std::lock_guard lock(mutex_);
            ++stats_.unstorable;
            return false;
        }
        stored = frame;
        stored.nativeHandle = copy->NativeTexture();
        stored.subresource = 0;
        stored.keepAlive = std::move(copy);
        stored.gpuSurface = GpuVideoSurface();
    }

    // A refused copy is destroyed after the lock is released.
    VideoFrame refused;
    std::lock_guard lock(mutex_);
    if (bytes > limit_) {
        ++stats_.tooLarge;
        refused = std::move(stored);
        return false;
    }
    Source& source = sources_[key];
    auto existing = source.find(frame.pts);
    if (existing != source.end()) {
        TouchLocked(key, existing->second);
        ++stats_.alreadyPresent;
        refused = std::move(stored);
        return true;
    }
    Entry entry;
    entry.start = frame.pts;
    entry.end = frame.pts + std::max<std::int64_t>(frame.duration, 1);
    entry.frame = std::move(stored);
    entry.bytes = bytes;
    entry.recency = nextRecency_++;
    recency_.emplace(entry.recency, std::make_pair(key, entry.start));
    source.emplace(entry.start, std::move(entry));
    bytesHeld_ += bytes;
    ++entries_;
    ++stats_.stored;
    ++(cpu ? stats_.cpuStored : stats_.gpuStored);
    EvictLocked();
    return bytes <= limit_;
}

void FrameCache::EvictLocked() {
    while (bytesHeld_ > limit_ && !recency_.empty()) {
        const auto [key, start] = recency_.begin()->second;
        recency_.erase(recency_.begin());
        auto source = sources_.find(key);
        if (source == sources_.end()) continue;
        auto entry = source->second.find(start);
        if (entry != source->second.end()) {
            bytesHeld_ -= std::min(bytesHeld_, entry->second.bytes);
            source->second.erase(entry);
            --entries_;
            ++stats_.evicted;
        }
        if (source->second.empty()) sources_.erase(source);
    }
    stats_.bytesHeld = bytesHeld_;
    stats_.entries = entries_;
}

}  // namespace kvr::media
