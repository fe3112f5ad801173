#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "editor/media/VideoFrame.h"
#include "editor/project/MediaItem.h"

namespace vy::ui {
class GraphicsDevice;
}

namespace kvr::media {

class IntermediateCache;

// One media item decoded to frames: from its file, its optimized copy or the RAM copy the intermediate
// cache holds. Hardware decoding (VA-API) is tried only on a hardware graphics device and falls back to
// software silently; its pictures arrive as BGRA in memory like software ones. Used by one thread at a
// time; may be handed between threads.
class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(VideoDecoder&&) noexcept;
    VideoDecoder& operator=(VideoDecoder&&) noexcept;
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    bool Open(const kvr::project::MediaItem& item, std::shared_ptr<vy::ui::GraphicsDevice> device,
              IntermediateCache* cache);
    void Close();
    bool IsOpen() const;
    // The next DecodeNext starts at the keyframe at or before the time (ticks).
    bool Seek(std::int64_t ticks);
    // None at the end (LastError empty) or on failure.
    std::optional<VideoFrame> DecodeNext();

    bool HardwareAccelerated() const;
    bool OpenedFromCachedParameters() const;
    const std::string& LastError() const;
    bool DecodesOnD3D12() const { return false; }

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// FFmpeg's colour fields (AVColorSpace, AVColorRange, AVColorTransferCharacteristic, AVColorPrimaries,
// AVPixelFormat) as the picture's colour description, with the defaults untagged media get.
kvr::project::ColorInfo ReadMediaColorInfo(int colorSpace, int colorRange, int transfer, int primaries,
                                           int pixelFormat, int width, int height, bool stillImage);

void SetVideoDecoderCachedParametersEnabled(bool enabled);
bool VideoDecoderCachedParametersEnabled();
std::uint64_t VideoDecoderCachedParameterOpenCount();
std::uint64_t VideoDecoderAnalyzedOpenCount();
void ResetVideoDecoderOpenCounts();
// Decoding threads of hardware decoders; 0 keeps automatic threading. Negative is stored as 0.
void SetVideoDecoderHardwareThreadCount(int count);
int VideoDecoderHardwareThreadCount();
std::size_t VideoDecoderSharedHardwareDeviceCount();

// Settings of other platforms' decoders, kept so that settings round-trip; inert here.
enum class VaapiDecodePolicy : std::uint8_t { Off = 0, On = 1, Automatic = 2 };
void SetVideoDecoderVaapiPolicy(VaapiDecodePolicy policy);
VaapiDecodePolicy VideoDecoderVaapiPolicy();

struct D3D12DecodeSettings {
    bool enabled = false;
    std::shared_ptr<void> device;
    std::uint64_t memoryCapacityBytes = 0;
    double realTimeCapacity = 0;
    std::uint64_t sessionLimit = 1;
};
// Storing also creates, or updates the capacity of, the process-wide decode admission.
void SetD3D12DecodeSettings(D3D12DecodeSettings settings);
D3D12DecodeSettings CurrentD3D12DecodeSettings();
std::size_t VideoDecoderD3D12SessionCount();
std::uint64_t VideoDecoderD3D12ReservedBytes();

}  // namespace kvr::media
