#pragma once

namespace kvr::media {

// Lowers FFmpeg's log level to errors the first time any decoder or encoder is made; once per process.
void QuietMediaLibraryLogOnce();

}  // namespace kvr::media
