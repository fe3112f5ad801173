// Pictures, samples, captions and finishing of an Encoder.

extern "C" {
#include <libavutil/hwcontext.h>
}

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <vector>

#include "editor/media/Encoder.h"
#include "editor/media/EncoderImpl.h"
#include "editor/media/FfmpegCompat.h"
#include "editor/media/GifPalette.h"
#include "framework/base/Text.h"
#include "framework/core/TimeBase.h"
#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GpuWriteTracking.h"

namespace kvr::media {

namespace vk = vy::gpu::vk;

namespace {

constexpr std::size_t kMaximumCueBytes = 61'440;
constexpr std::size_t kMinimumCaptionBuffer = 65'536;
constexpr std::int64_t kLongestCueMillis = 4'294'967'295;
constexpr std::uint64_t kLargestXmpPacket = 4'294'967'272;
constexpr std::array<std::uint8_t, 16> kXmpUuid = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                                   0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};

using Clock = std::chrono::steady_clock;

std::int64_t MicrosSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

}  // namespace

bool Encoder::Impl::MuxVideo() {
    av_packet_rescale_ts(packet, video->time_base, videoStream->time_base);
    packet->stream_index = videoStream->index;
    const int result = av_interleaved_write_frame(format, packet);
    av_packet_unref(packet);
    if (result < 0) return Fail("Could not mux the exported video", result);
    return true;
}

bool Encoder::Impl::DrainVideo() {
    for (;;) {
        int result = avcodec_receive_packet(video, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return Fail("Could not receive an exported video packet", result);
        if (packet->duration <= 0) packet->duration = 1;
        if (settings.pass == 1 && video->stats_out != nullptr && video->stats_out[0] != '\0') {
            const std::string_view stats = video->stats_out;
            // Some encoders report everything so far, others only the last picture.
            if (passStats.empty() || stats.starts_with(passStats)) {
                passStats = stats;
            } else if (!passStats.ends_with(stats)) {
                passStats += stats;
            }
        }
        if (colorFilter == nullptr) {
            if (!MuxVideo()) return false;
            continue;
        }
        result = av_bsf_send_packet(colorFilter, packet);
        if (result < 0) {
            av_packet_unref(packet);
            return Fail("Could not filter the exported video", result);
        }
        for (;;) {
            result = av_bsf_receive_packet(colorFilter, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
            if (result < 0) return Fail("Could not filter the exported video", result);
            if (!MuxVideo()) return false;
        }
    }
}

bool Encoder::Impl::WriteCaptionCue(std::size_t index) {
    const EncoderSubtitleCue& cue = settings.captionCues[index];
    if (caption == nullptr || captionStream == nullptr || cue.start >= cue.end || cue.text.empty()) {
        return Fail("The embedded caption cue is invalid.");
    }
    const std::string text = vy::ToUtf8(cue.text);
    if (text.empty() || text.size() > kMaximumCueBytes) {
        return Fail("An embedded caption cue is empty or larger than 60 KiB.");
    }
    const std::int64_t durationMillis = std::clamp<std::int64_t>(
        vy::detail::MulDivRound(cue.end - cue.start, 1000, vy::kTicksPerSecond), 1, kLongestCueMillis);
    const std::int64_t startMillis = vy::detail::MulDivRound(cue.start, 1000, vy::kTicksPerSecond);

    AVSubtitle subtitle{};
    subtitle.start_display_time = 0;
    subtitle.end_display_time = static_cast<std::uint32_t>(durationMillis);
    subtitle.pts = vy::detail::MulDivRound(cue.start, 1'000'000, vy::kTicksPerSecond);
    subtitle.rects = static_cast<AVSubtitleRect**>(av_mallocz(sizeof(AVSubtitleRect*)));
    if (subtitle.rects == nullptr) return Fail("Could not allocate an embedded caption.");
    subtitle.num_rects = 1;
    subtitle.rects[0] = static_cast<AVSubtitleRect*>(av_mallocz(sizeof(AVSubtitleRect)));
    if (subtitle.rects[0] == nullptr) {
        avsubtitle_free(&subtitle);
        return Fail("Could not allocate an embedded caption rectangle.");
    }
    subtitle.rects[0]->type = SUBTITLE_ASS;
    const std::string dialogue = std::to_string(index) + ",0,Default,,0,0,0," + "," + PlainTextToAss(text);
    subtitle.rects[0]->ass = av_strdup(dialogue.c_str());
    if (subtitle.rects[0]->ass == nullptr) {
        avsubtitle_free(&subtitle);
        return Fail("Could not allocate embedded caption text.");
    }
    std::vector<std::uint8_t> buffer(std::max(text.size() * 4 + 1024, kMinimumCaptionBuffer));
    const int size =
        avcodec_encode_subtitle(caption, buffer.data(), static_cast<int>(buffer.size()), &subtitle);
    avsubtitle_free(&subtitle);
    if (size < 0) return Fail("Could not encode an embedded caption", size);
    if (size == 0) return true;
    int result = av_new_packet(packet, size);
    if (result < 0) return Fail("Could not allocate an embedded caption packet", result);
    std::memcpy(packet->data, buffer.data(), static_cast<std::size_t>(size));
    const AVRational millis{1, 1000};
    packet->pts = av_rescale_q(startMillis, millis, captionStream->time_base);
    packet->dts = packet->pts;
    packet->duration =
        std::max<std::int64_t>(1, av_rescale_q(durationMillis, millis, captionStream->time_base));
    packet->flags |= AV_PKT_FLAG_KEY;
    packet->stream_index = captionStream->index;
    result = av_interleaved_write_frame(format, packet);
    av_packet_unref(packet);
    if (result < 0) return Fail("Could not mux an embedded caption", result);
    return true;
}

bool Encoder::WriteVideoTexture(void* texture, std::int64_t frameNumber) {
    Impl& s = *impl_;
    s.timings = EncoderTimings{};
    if (s.format == nullptr || s.video == nullptr || !s.headerWritten || s.finished || frameNumber < 0 ||
        texture == nullptr) {
        return s.Fail("The export video frame is invalid.");
    }
    const EncoderSettings& st = s.settings;
    const std::int64_t ticks = vy::FrameToTicks(frameNumber, st.frameRate);
    while (s.nextCue < st.captionCues.size() && st.captionCues[s.nextCue].start <= ticks) {
        if (!s.WriteCaptionCue(s.nextCue)) return false;
        ++s.nextCue;
    }

    auto& surface = *static_cast<vk::Texture*>(texture);
    const vk::Format wanted = s.surfaceBitDepth == 10 ? vk::Format::Rgb10A2 : vk::Format::Bgra8;
    if (surface.Width() != st.width || surface.Height() != st.height || surface.format() != wanted ||
        surface.Is3D()) {
        return s.Fail("The compositor output does not match the GPU encoder surface.");
    }
    vy::ui::AwaitMetalGpuWrite(texture);
    const Clock::time_point convertStart = Clock::now();

    AVFrame* frame = s.frame;
    av_frame_unref(frame);
    frame->format = s.ConvertedPixelFormat();
    frame->width = st.width;
    frame->height = st.height;
    int result = av_frame_get_buffer(frame, 64);
    if (result < 0) return s.Fail("Could not allocate a software encoder frame", result);
    result = av_frame_make_writable(frame);
    if (result < 0) return s.Fail("Could not prepare a software encoder frame", result);

    std::shared_ptr<vk::CommandBuffer> commands = s.queue->MakeCommandBuffer(nullptr);
    if (!commands || !commands->CopyTextureToBuffer(surface, *s.readback, s.readbackRowBytes, nullptr)) {
        return s.Fail("Could not begin the Vulkan encoder readback.");
    }
    const bool committed = commands->Commit(nullptr);
    commands->WaitUntilCompleted();
    if (!committed || commands->Status() != vk::CommandStatus::Completed) {
        return s.Fail("Could not read the compositor surface for this codec.");
    }

    const auto* pixels = static_cast<const std::uint8_t*>(s.readback->Data());
    int rows = 0;
    if (s.converter == nullptr) {
        rows =
            ConvertBgraToPal8(pixels, s.readbackRowBytes, frame, st.gifColors, st.gifDither) ? st.height : 0;
    } else {
        const int stride = static_cast<int>(s.readbackRowBytes);
        rows = sws_scale(s.converter, &pixels, &stride, 0, st.height, frame->data, frame->linesize);
    }
    if (rows != st.height) return s.Fail("Could not convert the compositor surface for encoding.");

    frame->color_range = s.video->color_range;
    frame->color_primaries = s.video->color_primaries;
    frame->color_trc = s.video->color_trc;
    frame->colorspace = s.video->colorspace;
    frame->pts = frameNumber;
    compat::SetFrameDuration(frame, 1);
    const bool forced = std::binary_search(st.forcedKeyFrames.begin(), st.forcedKeyFrames.end(), frameNumber);
    frame->pict_type = forced ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    compat::SetFrameKey(frame, forced);
    s.timings.convertMicros = MicrosSince(convertStart);
    if (s.hardwareFrame != nullptr) {
        const Clock::time_point uploadStart = Clock::now();
        av_frame_unref(s.hardwareFrame);
        result = av_hwframe_get_buffer(s.video->hw_frames_ctx, s.hardwareFrame, 0);
        if (result < 0) return s.Fail("Could not allocate a hardware encoder frame", result);
        result = av_hwframe_transfer_data(s.hardwareFrame, frame, 0);
        if (result >= 0) result = av_frame_copy_props(s.hardwareFrame, frame);
        if (result < 0) return s.Fail("Could not upload a picture to the hardware encoder", result);
        s.timings.hardwareUploadMicros = MicrosSince(uploadStart);
        frame = s.hardwareFrame;
    }

    const Clock::time_point packetStart = Clock::now();
    result = avcodec_send_frame(s.video, frame);
    if (result == AVERROR(EAGAIN)) {
        if (!s.DrainVideo()) return false;
        result = avcodec_send_frame(s.video, frame);
    }
    if (result < 0) return s.Fail("Could not submit a GPU frame to the encoder", result);
    const bool drained = s.DrainVideo();
    s.timings.packetMicros = MicrosSince(packetStart);
    return drained;
}

bool Encoder::WriteAudioSamples(const float* samples, std::int64_t frames) {
    Impl& s = *impl_;
    if (s.format == nullptr || (s.video == nullptr && !s.HasAudio()) || !s.headerWritten || s.finished ||
        !s.audio || (samples == nullptr && frames != 0)) {
        return s.Fail("The export audio block is invalid.");
    }
    if (!s.audio->WriteSamples(samples, frames)) return s.Fail(s.audio->LastError());
    return true;
}

bool Encoder::Finish() {
    Impl& s = *impl_;
    if (s.format == nullptr || (s.video == nullptr && !s.HasAudio()) || !s.headerWritten || s.finished) {
        return false;
    }
    while (s.nextCue < s.settings.captionCues.size()) {
        if (!s.WriteCaptionCue(s.nextCue)) return false;
        ++s.nextCue;
    }
    if (s.HasAudio() && !s.audio->Finish()) return s.Fail(s.audio->LastError());
    if (s.video != nullptr) {
        int result = avcodec_send_frame(s.video, nullptr);
        if (result < 0 && result != AVERROR_EOF) return s.Fail("Could not flush the video encoder", result);
        if (!s.DrainVideo()) return false;
        if (s.settings.pass == 1) {
            if (s.passStats.empty() && s.video->stats_out != nullptr) s.passStats = s.video->stats_out;
            if (s.passStats.empty()) return s.Fail("The first encoding pass produced no bitrate statistics.");
        }
        if (s.colorFilter != nullptr && av_bsf_send_packet(s.colorFilter, nullptr) >= 0) {
            for (;;) {
                result = av_bsf_receive_packet(s.colorFilter, s.packet);
                if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
                if (result < 0) return s.Fail("Could not flush the exported video filter", result);
                if (!s.MuxVideo()) return false;
            }
        }
    }
    int result = av_write_trailer(s.format);
    if (result < 0) return s.Fail(ExportFinalizeFailureMessage(false), result);
    if (s.format->pb != nullptr && (s.format->oformat->flags & AVFMT_NOFILE) == 0) {
        result = avio_closep(&s.format->pb);
        if (result < 0) return s.Fail(ExportFinalizeFailureMessage(true), result);
    }
    if (!AppendEmbeddedXmpBox(s.settings.path, s.settings.metadata.xmpPacket)) {
        return s.Fail("Could not append the embedded XMP packet.");
    }
    s.finished = true;
    return true;
}

std::string PlainTextToAss(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 8);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\n') {
            out += "\\N";
        } else if (c == '\r') {
            out += "\\N";
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else if (c == '\\') {
            // A word joiner after the backslash keeps "\N" or "\h" in the text from becoming a code.
            out += "\\\xE2\x81\xA0";
        } else if (c == '{') {
            out += "\\{{}";
        } else {
            out += c;
        }
    }
    return out;
}

bool AppendEmbeddedXmpBox(const std::filesystem::path& path, std::string_view packet) {
    if (packet.empty()) return true;
    if (packet.size() >= kLargestXmpPacket) return false;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return false;
    const auto size = static_cast<std::uint32_t>(packet.size() + 24);
    const char header[8] = {static_cast<char>(size >> 24),
                            static_cast<char>(size >> 16),
                            static_cast<char>(size >> 8),
                            static_cast<char>(size),
                            'u',
                            'u',
                            'i',
                            'd'};
    out.write(header, sizeof(header));
    out.write(reinterpret_cast<const char*>(kXmpUuid.data()), kXmpUuid.size());
    out.write(packet.data(), static_cast<std::streamsize>(packet.size()));
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace kvr::media
