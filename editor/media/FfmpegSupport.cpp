#include "editor/media/FfmpegSupport.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

#include "editor/media/MediaLibrary.h"
#include "framework/core/TimeBase.h"

namespace kvr::media {

void QuietMediaLibraryLogOnce() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

namespace detail {

namespace {
constexpr int kMemoryIoBufferBytes = 262'144;
}

std::string FfmpegErrorText(int code) {
    char text[64] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

std::string FfmpegFailure(std::string_view sentence, int code) {
    return std::string(sentence) + FfmpegErrorText(code);
}

DecodeObjects::~DecodeObjects() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    FreeMemoryIo(&io);
}

int ReadMemory(void* opaque, std::uint8_t* buffer, int size) {
    auto* reader = static_cast<MemoryReader*>(opaque);
    if (!reader || !reader->bytes || size <= 0) return AVERROR_EOF;
    if (reader->interrupt && reader->interrupt(reader->interruptArg)) return AVERROR_EXIT;
    const auto total = static_cast<std::int64_t>(reader->bytes->size());
    const std::int64_t left = total - std::clamp<std::int64_t>(reader->position, 0, total);
    if (left <= 0) return AVERROR_EOF;
    const int count = static_cast<int>(std::min<std::int64_t>(size, left));
    std::memcpy(buffer, reader->bytes->data() + reader->position, static_cast<std::size_t>(count));
    reader->position += count;
    return count;
}

std::int64_t SeekMemory(void* opaque, std::int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(opaque);
    if (!reader || !reader->bytes) return AVERROR(EINVAL);
    if (reader->interrupt && reader->interrupt(reader->interruptArg)) return AVERROR_EXIT;
    const auto total = static_cast<std::int64_t>(reader->bytes->size());
    if (whence == AVSEEK_SIZE) return total;
    std::int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = reader->position;
            break;
        case SEEK_END:
            base = total;
            break;
        default:
            return AVERROR(EINVAL);
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > total) return AVERROR(EINVAL);
    reader->position = target;
    return target;
}

MemoryIoResult AttachMemoryIo(AVFormatContext* format, MemoryReader* reader, AVIOContext** io) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kMemoryIoBufferBytes));
    if (!buffer) return MemoryIoResult::NoBuffer;
    *io = avio_alloc_context(buffer, kMemoryIoBufferBytes, 0, reader, &ReadMemory, nullptr, &SeekMemory);
    if (!*io) {
        av_free(buffer);
        return MemoryIoResult::NoIo;
    }
    format->pb = *io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return MemoryIoResult::Ok;
}

void FreeMemoryIo(AVIOContext** io) {
    if (!*io) return;
    av_freep(&(*io)->buffer);
    avio_context_free(io);
}

int OpenInputSafely(AVFormatContext** format, const std::filesystem::path& path, bool fromMemory) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path.string();
    const int result = avformat_open_input(format, fromMemory ? nullptr : url.c_str(), nullptr, &options);
    av_dict_free(&options);
    return result;
}

std::int64_t StreamTimeToTicks(std::int64_t value, AVRational timeBase) {
    if (timeBase.den == 0) return 0;
    return vy::detail::MulDivRound(value, static_cast<std::int64_t>(timeBase.num) * vy::kTicksPerSecond,
                                   timeBase.den);
}

}  // namespace detail

}  // namespace kvr::media
