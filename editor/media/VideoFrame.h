#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "editor/project/MediaItem.h"

namespace kvr::media {

enum class VideoFrameStorage : std::uint8_t { Cpu = 0, Gpu = 1 };

// Bytes per pixel the caches count: Native 1.5, Rgb32 4, Rgb64 8.
enum class VideoSurfaceFormat : std::uint32_t { Native = 0, Rgb32 = 1, Rgb64 = 2 };

// Reserved for platforms whose decoders hand over shared device surfaces; nothing fills it here, so
// the plain values are opaque. Moving leaves the source empty.
struct GpuVideoSurface {
    std::shared_ptr<void> owners[4];
    std::uint32_t value32 = 0;
    std::uint8_t flag = 0;
    std::uint64_t value64 = 0;
    void* pointer = nullptr;

    GpuVideoSurface() = default;
    GpuVideoSurface(const GpuVideoSurface&) = default;
    GpuVideoSurface& operator=(const GpuVideoSurface&) = default;
    GpuVideoSurface(GpuVideoSurface&& other) noexcept { *this = std::move(other); }
    GpuVideoSurface& operator=(GpuVideoSurface&& other) noexcept {
        if (this != &other) {
            for (int i = 0; i < 4; ++i) owners[i] = std::move(other.owners[i]);
            value32 = std::exchange(other.value32, 0);
            flag = std::exchange(other.flag, 0);
            value64 = std::exchange(other.value64, 0);
            pointer = std::exchange(other.pointer, nullptr);
        }
        return *this;
    }

    bool Empty() const { return !owners[0] && !owners[1] && !owners[2] && !owners[3]; }
};

// One decoded picture. Copies share the picture storage; moving leaves the source's shared members
// null. Members are destroyed in reverse order, so the surface owners go before keepAlive, and
// keepAlive before pixels. nativeHandle lives exactly as long as keepAlive.
struct VideoFrame {
    std::int64_t pts = 0;       // ticks from the start of the source stream
    std::int64_t duration = 0;  // ticks; 0 when the source gives none
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t displayWidth = 0;  // 0: the picture size
    std::int32_t displayHeight = 0;
    VideoFrameStorage storage = VideoFrameStorage::Cpu;
    VideoSurfaceFormat format = VideoSurfaceFormat::Native;
    void* nativeHandle = nullptr;
    std::int32_t subresource = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;  // rows top to bottom, rowBytes apart
    std::uint32_t rowBytes = 0;
    std::shared_ptr<void> keepAlive;
    GpuVideoSurface gpuSurface;
    kvr::project::ColorInfo color;
};

}  // namespace kvr::media
