#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "editor/project/MediaItem.h"

namespace kvr::media {

class IntermediateCache;

// One audio stream of a media file as interleaved 32-bit float at a chosen rate and channel count,
// seekable to the sample. The cancel check is polled at every blocking step, inside FFmpeg too, so it
// must be cheap and thread-safe. One thread uses a decoder at a time.
class AudioDecoder {
public:
    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(AudioDecoder&&) noexcept;
    AudioDecoder& operator=(AudioDecoder&&) noexcept;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // A stream index that is not an audio stream of the file picks the best one. The rate is raised to
    // at least 8000 and the channel count to at least 1.
    bool Open(const std::filesystem::path& path, int streamIndex, int sampleRate, int channels,
              IntermediateCache* cache, std::function<bool()> cancelCheck);
    // Decodes the item's optimized copy when it is ready, else its source file.
    bool Open(const kvr::project::MediaItem& item, int streamIndex, int sampleRate, int channels,
              IntermediateCache* cache, std::function<bool()> cancelCheck);
    void Close();
    // Clears the canceled flag and the last error.
    void SetCancelCheck(std::function<bool()> cancelCheck);
    // The next frame read is the one at the time, exact to the output sample.
    bool Seek(std::int64_t ticks);
    // Interleaved frames read; fewer than asked only at the end, on failure or on cancellation.
    std::size_t ReadFrames(float* out, std::size_t frameCount);

    bool IsOpen() const;
    int OutputSampleRate() const;
    int OutputChannels() const;
    bool WasCanceled() const;
    const std::string& LastError() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The file an item's sound is decoded from: its optimized copy when that is ready, else its own file.
std::filesystem::path AudioDecodePath(const kvr::project::MediaItem& item);

}  // namespace kvr::media
