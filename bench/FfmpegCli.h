#pragma once

#include <string>

#include "testing/MediaFixtures.h"

namespace kvr::bench {

// The ffmpeg CLI decoding a file's sound to 48 kHz float samples that it throws away; true on success.
inline bool FfmpegToF32le(const std::string& path, const char* channels) {
    return kvr::testing::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-vn", "-ar", "48000",
                                     "-ac", channels, "-f", "f32le", "/dev/null"}) == 0;
}

}  // namespace kvr::bench
