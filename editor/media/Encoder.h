#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "editor/media/EncoderSettings.h"
#include "editor/project/MediaItem.h"

namespace vy::ui {
class GraphicsDevice;
}

namespace kvr::media {

// One output file: at most one video stream fed with rendered GPU textures, one audio stream fed with
// interleaved floats, an optional caption stream, container metadata and an appended XMP packet. Used by
// one thread at a time.
class Encoder {
public:
    Encoder();
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // True once the header is written.
    bool Open(const EncoderSettings& settings, std::shared_ptr<vy::ui::GraphicsDevice> device);
    // Frees everything; the file is left without a trailer.
    void Close();
    bool IsOpen() const;
    bool HardwareAccelerated() const;
    std::wstring EncoderName() const;
    // The depth of the textures WriteVideoTexture takes: 8 (B8G8R8A8) or 10 (A2B10G10R10).
    int RequiredSurfaceBitDepth() const;
    kvr::project::ColorInfo EncodedColorInfo() const;

    // texture is a vy::gpu::vk::Texture* of exactly the output size; frames count from 0 upwards.
    bool WriteVideoTexture(void* texture, std::int64_t frame);
    bool WriteAudioSamples(const float* samples, std::int64_t frames);
    bool Finish();

    std::string LastError() const;
    // The rate statistics of a first pass, for the second.
    std::string VideoPassStats() const;
    std::int64_t LastConvertMicros() const;
    std::int64_t LastPacketMicros() const;
    std::int64_t LastReadbackMicros() const;
    std::int64_t LastColorConvertMicros() const;
    std::int64_t LastHardwareUploadMicros() const;
    bool LastUsedGpuNv12Conversion() const;
    bool LastUsedGpuP010Conversion() const;
    bool LastUsedDirectVaapiInterop() const;
    std::uint64_t YuvViewCreations() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The style header every embedded caption encoder starts from.
extern const std::string_view kEmbeddedCaptionAssHeader;

// Caption text as an ASS dialogue text: line breaks become "\N", and backslashes and braces cannot start
// an override.
std::string PlainTextToAss(std::string_view utf8);
// Appends the packet to a closed ISO base media file as a top-level XMP "uuid" box; an empty packet is
// nothing to do.
bool AppendEmbeddedXmpBox(const std::filesystem::path& path, std::string_view packet);
// "Could not finish the export", or with closing "Could not close the export".
std::string ExportFinalizeFailureMessage(bool closing);

}  // namespace kvr::media
