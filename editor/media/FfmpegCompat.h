#pragma once

// Every difference between the FFmpeg this code was first written against and Debian 12's FFmpeg 5.1
// (libavcodec 59, libavformat 59, libavutil 57). Private to this library's .cpp files.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/version.h>
}

#include <cstdint>

namespace kvr::media::compat {

#ifdef AV_PROFILE_UNKNOWN
inline constexpr int kProfileUnknown = AV_PROFILE_UNKNOWN;
inline constexpr int kLevelUnknown = AV_LEVEL_UNKNOWN;
#else
inline constexpr int kProfileUnknown = FF_PROFILE_UNKNOWN;
inline constexpr int kLevelUnknown = FF_LEVEL_UNKNOWN;
#endif

// AVFrame::duration arrived in libavutil 57.30; before it the field was pkt_duration.
inline std::int64_t FrameDuration(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
    return frame->duration;
#else
    return frame->pkt_duration;
#endif
}

inline void SetFrameDuration(AVFrame* frame, std::int64_t duration) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
    frame->duration = duration;
#else
    frame->pkt_duration = duration;
#endif
}

// The key-frame field became a flag in libavutil 58.7.
inline void SetFrameKey(AVFrame* frame, bool key) {
#ifdef AV_FRAME_FLAG_KEY
    if (key) {
        frame->flags |= AV_FRAME_FLAG_KEY;
    } else {
        frame->flags &= ~AV_FRAME_FLAG_KEY;
    }
#else
    frame->key_frame = key ? 1 : 0;
#endif
}

}  // namespace kvr::media::compat

extern "C" {
#include <libavformat/avformat.h>
}

namespace kvr::media::compat {

// The display matrix of a stream: in the parameters' coded side data from libavformat 60.15 (FFmpeg
// 6.1), on the stream before. Null when there is none; *size gets its byte count.
inline const std::uint8_t* StreamDisplayMatrix(const AVStream* stream, std::size_t* size) {
    *size = 0;
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
    const AVPacketSideData* data = av_packet_side_data_get(
        stream->codecpar->coded_side_data, stream->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    if (!data) return nullptr;
    *size = data->size;
    return data->data;
#else
    return av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, size);
#endif
}

}  // namespace kvr::media::compat
