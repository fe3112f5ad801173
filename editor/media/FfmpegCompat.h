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
