#pragma once

// Shared by the decoders; private to this library's .cpp files, since it brings in FFmpeg.

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
}

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "editor/media/FfmpegCompat.h"
#include "editor/media/IntermediateCache.h"

namespace kvr::media::detail {

// The library's own text for a result code.
std::string FfmpegErrorText(int code);
// A fixed sentence followed by the library's text, as every FFmpeg failure is reported.
std::string FfmpegFailure(std::string_view sentence, int code);

// The whole file in memory, read through FFmpeg's custom I/O.
struct MemoryReader {
    FileBytes bytes;
    std::int64_t position = 0;
    int (*interrupt)(void*) = nullptr;  // asked before every read and seek when set
    void* interruptArg = nullptr;
};
int ReadMemory(void* opaque, std::uint8_t* buffer, int size);
std::int64_t SeekMemory(void* opaque, std::int64_t offset, int whence);

// The demuxing and decoding objects every decoder holds; freed frame first, I/O last, and the reader's
// bytes after the I/O that reads them.
struct DecodeObjects {
    MemoryReader reader;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    DecodeObjects() = default;
    DecodeObjects(const DecodeObjects&) = delete;
    DecodeObjects& operator=(const DecodeObjects&) = delete;
    ~DecodeObjects();
};

enum class MemoryIoResult { Ok, NoBuffer, NoIo };
// A read-only I/O context of 256 KiB over the reader, attached to the format context.
MemoryIoResult AttachMemoryIo(AVFormatContext* format, MemoryReader* reader, AVIOContext** io);
// Frees the context and its buffer; tolerates null.
void FreeMemoryIo(AVIOContext** io);

// Opens only local files: the path goes in as "file:" + path, so names with a colon are files and
// other protocols ("concat:", "http://", "pipe:") are not reachable, and the protocol whitelist is
// "file" for every nested open too. With a memory I/O attached, path is ignored.
int OpenInputSafely(AVFormatContext** format, const std::filesystem::path& path, bool fromMemory);

// Ticks of a time in a stream's time base, rounded; 0 when the base's denominator is 0.
std::int64_t StreamTimeToTicks(std::int64_t value, AVRational timeBase);

}  // namespace kvr::media::detail
