#pragma once

// The state of an Encoder, shared by its opening and its writing halves; private to this library's .cpp
// files, since it brings in FFmpeg and Vulkan.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "editor/media/AudioEncoder.h"
#include "editor/media/Encoder.h"

namespace vy::gpu::vk {
class Buffer;
class Context;
class Queue;
}  // namespace vy::gpu::vk

namespace kvr::media {

struct EncoderTimings {
    std::int64_t convertMicros = 0;
    std::int64_t packetMicros = 0;
    std::int64_t readbackMicros = 0;
    std::int64_t colorConvertMicros = 0;
    std::int64_t hardwareUploadMicros = 0;
    bool gpuNv12 = false;
    bool gpuP010 = false;
    bool directVaapi = false;
    std::uint64_t yuvViewCreations = 0;
};

struct Encoder::Impl {
    EncoderSettings settings;
    std::shared_ptr<vy::ui::GraphicsDevice> device;
    std::shared_ptr<vy::gpu::vk::Context> context;
    std::unique_ptr<vy::gpu::vk::Queue> queue;
    std::shared_ptr<vy::gpu::vk::Buffer> readback;
    std::int64_t readbackRowBytes = 0;

    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* caption = nullptr;
    std::unique_ptr<detail::AttachedAudioEncoder> audio;
    AVFrame* frame = nullptr;
    AVFrame* hardwareFrame = nullptr;  // the upload target of VA-API encoders
    AVPacket* packet = nullptr;
    SwsContext* converter = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* captionStream = nullptr;

    std::size_t nextCue = 0;
    std::wstring encoderName;
    std::string lastError;
    std::string passStats;
    kvr::project::ColorInfo encodedColor;
    AVBSFContext* colorFilter = nullptr;
    int pixelFormat = -1;
    int surfaceBitDepth = 8;
    bool hardwareFrames = false;
    bool hardware = false;
    int softwarePixelFormat = -1;  // what is uploaded into hardware frames

    bool headerWritten = false;
    bool finished = false;
    EncoderTimings timings;

    Impl() { encodedColor.bitDepth = 8; }
    ~Impl() { Release(); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Frees every FFmpeg and GPU object (the file is closed without a trailer) and forgets the output;
    // the last error and the timings stay.
    void Release();

    // Replaces the last error: the message, and for a negative code ": " and FFmpeg's text for it.
    bool Fail(std::string_view message, int code = 0);

    bool HasAudio() const;
    // The pixel format pictures are converted into: the upload's for hardware frames.
    int ConvertedPixelFormat() const { return softwarePixelFormat >= 0 ? softwarePixelFormat : pixelFormat; }
    bool DrainVideo();
    bool MuxVideo();
    bool WriteCaptionCue(std::size_t index);
};

}  // namespace kvr::media
