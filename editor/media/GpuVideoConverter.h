#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "editor/media/VideoFrame.h"

namespace vy::ui {
class GraphicsDevice;
}
namespace vy::gpu::vk {
class Texture;
}

namespace kvr::media {

constexpr std::uint32_t FourCharCode(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

// What a hardware frame's nativeHandle (storage Gpu, format Native) points to: its luma and chroma planes
// on the device (R8 and RG8, or R16 and RG16) and the pixel format's four-character code ('420v', 'x420',
// 'sv22', ...). No decoder makes these on this platform.
struct BiPlanarVideoFrame {
    std::shared_ptr<vy::gpu::vk::Texture> planes[2];
    std::uint32_t pixelFormat = 0;
};

// Planes handed over by other platforms' decoders; none occur here.
struct PlanarSource {};

// The size at which a converted picture will be drawn; both 0 when not given.
struct GpuVideoTarget {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Turns decoded frames into RGB textures on the shared graphics device: CPU BGRA pixels are uploaded,
// bi-planar YUV pictures are converted by a compute kernel. Output textures come from reusable slots; a
// converted frame holds its slot until every copy of it is gone. One thread uses a converter at a time;
// its frames may be released on any thread.
class GpuVideoConverter {
public:
    using Target = GpuVideoTarget;

    GpuVideoConverter();
    ~GpuVideoConverter();
    GpuVideoConverter(const GpuVideoConverter&) = delete;
    GpuVideoConverter& operator=(const GpuVideoConverter&) = delete;

    void Configure(std::shared_ptr<vy::ui::GraphicsDevice> device);
    std::optional<VideoFrame> Convert(const VideoFrame& frame, bool wait, Target target = {});
    std::optional<VideoFrame> ConvertPlanar(const VideoFrame& frame, const PlanarSource& source, bool wait,
                                            Target target = {});
    const std::string& LastError() const;
    std::uint64_t GraphBuildCount() const { return 0; }

    std::size_t SlotCountForTesting() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvr::media
