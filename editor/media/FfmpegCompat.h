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

}  // namespace kvr::media::compat
