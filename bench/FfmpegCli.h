#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <string>

extern char** environ;

namespace kvr::bench {

// The ffmpeg CLI decoding a file's sound to 48 kHz float samples that it throws away; true on success.
inline bool FfmpegToF32le(const std::string& path, const char* channels) {
    const char* argv[] = {"ffmpeg", "-nostdin", "-v",  "error",  "-y", "-i",    path.c_str(), "-vn",
                          "-ar",    "48000",    "-ac", channels, "-f", "f32le", "/dev/null",  nullptr};
    pid_t pid = 0;
    int status = 0;
    return posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, const_cast<char**>(argv), environ) == 0 &&
           waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kvr::bench
