#include "editor/media/CoreMediaProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/mathematics.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <system_error>

#include "editor/media/FfmpegCompat.h"
#include "editor/media/FfmpegSupport.h"
#include "editor/media/IntermediateCache.h"
#include "editor/media/MediaFileKind.h"
#include "editor/media/VideoDecoder.h"
#include "framework/base/Text.h"
#include "framework/platform/FileFacts.h"

namespace kvr::media {

namespace {

constexpr int kMemoryBufferBytes = 65'536;
constexpr std::size_t kMaxMetadataBytes = 65'536;

std::mutex gRuntimeOverrideMutex;
std::optional<FFmpegRuntimeInfo> gRuntimeOverride;

vy::Rational Reduced(std::int64_t num, std::int64_t den) {
    const std::int64_t divisor = std::gcd(num, den);
    return {num / divisor, den / divisor};
}

int ReduceDegrees(long long degrees) {
    long long reduced = degrees % 360;
    if (reduced < 0) reduced += 360;
    return static_cast<int>(reduced);
}

// Clockwise degrees from a display matrix; none when it is too short or gives no angle.
std::optional<int> RotationFromMatrix(const std::uint8_t* data, std::size_t size) {
    if (!data || size < 36) return std::nullopt;
    const double angle = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(data));
    if (std::isnan(angle)) return std::nullopt;
    return ReduceDegrees(std::llround(-angle));
}

// Rounded to nearest and saturated; 128 bits, since a stream's time base numerator may be large.
std::int64_t DurationTicks(std::int64_t duration, AVRational timeBase) {
    const __int128 product = static_cast<__int128>(duration) * timeBase.num * vy::kTicksPerSecond;
    const __int128 den = timeBase.den;
    __int128 quotient = product / den;
    const __int128 remainder = product % den;
    const __int128 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
    if (twice >= (den < 0 ? -den : den)) quotient += (product < 0) != (den < 0) ? -1 : 1;
    const __int128 limit = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::clamp<__int128>(quotient, -limit - 1, limit));
}

kvr::project::MediaFieldOrder FieldOrderOf(int order) {
    switch (order) {
        case AV_FIELD_TT:
        case AV_FIELD_TB:
            return kvr::project::MediaFieldOrder::UpperFirst;
        case AV_FIELD_BB:
        case AV_FIELD_BT:
            return kvr::project::MediaFieldOrder::LowerFirst;
        default:
            return kvr::project::MediaFieldOrder::Progressive;
    }
}

std::wstring MetadataValue(const AVDictionary* container, const AVDictionary* stream,
                           std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        for (const AVDictionary* dictionary : {container, stream}) {
            if (!dictionary) continue;
            const AVDictionaryEntry* entry = av_dict_get(dictionary, key, nullptr, 0);
            if (!entry || !entry->value) continue;
            const std::size_t length = std::strlen(entry->value);
            if (length > 0 && length <= kMaxMetadataBytes) return vy::ToWide({entry->value, length});
        }
    }
    return {};
}

std::string DecodeXmlEntities(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        bool named = false;
        for (const auto& [entity, character] : kNamed) {
            if (text.substr(i, entity.size()) == entity) {
                out += character;
                i += entity.size();
                named = true;
                break;
            }
        }
        if (named) continue;
        const std::size_t semicolon = text.find(';', i);
        const std::size_t end = semicolon == std::string_view::npos ? i + 1 : semicolon + 1;
        out.append(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// The still picture's first frame, decoded small on one thread, for the orientation its decoder reports.
int StillImageRotation(AVFormatContext* format, int streamIndex) {
    const AVCodecParameters* parameters = format->streams[streamIndex]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) return 0;
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int rotation = 0;
    bool decoded = false;
    if (codec && packet && frame && avcodec_parameters_to_context(codec, parameters) >= 0) {
        codec->thread_count = 1;
        codec->lowres = decoder->max_lowres;
        if (avcodec_open2(codec, decoder, nullptr) >= 0) {
            while (!decoded && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == streamIndex && avcodec_send_packet(codec, packet) >= 0)
                    decoded = avcodec_receive_frame(codec, frame) >= 0;
                av_packet_unref(packet);
            }
            if (!decoded && avcodec_send_packet(codec, nullptr) >= 0)
                decoded = avcodec_receive_frame(codec, frame) >= 0;
        }
    }
    if (decoded) {
        const AVFrameSideData* side = av_frame_get_side_data(frame, AV_FRAME_DATA_DISPLAYMATRIX);
        if (side) rotation = RotationFromMatrix(side->data, side->size).value_or(0);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    return rotation;
}

struct FormatCloser {
    AVFormatContext** format;
    ~FormatCloser() { avformat_close_input(format); }
};

void CompleteProbe(AVFormatContext** formatSlot, CoreMediaProbeResult& result) {
    FormatCloser closer{formatSlot};
    AVFormatContext* format = *formatSlot;
    if (const int code = avformat_find_stream_info(format, nullptr); code < 0) {
        result.error = detail::FfmpegFailure("FFmpeg could not read stream metadata: ", code);
        return;
    }
    const bool still = IsStillImagePath(result.path);

    int video = -1, firstVideo = -1, audio = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (!stream->codecpar) continue;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++result.videoStreams;
            if (firstVideo < 0) firstVideo = static_cast<int>(i);
            if (video < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                video = static_cast<int>(i);
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++result.audioStreams;
            if (audio < 0) audio = static_cast<int>(i);
        }
    }
    if (video < 0) video = firstVideo;

    std::int64_t running = 0;
    if (video >= 0) {
        AVStream* stream = format->streams[video];
        const AVCodecParameters* p = stream->codecpar;
        result.width = std::max(p->width, 0);
        result.height = std::max(p->height, 0);
        AVRational rate = av_guess_frame_rate(format, stream, nullptr);
        if (rate.num <= 0 || rate.den <= 0) rate = stream->avg_frame_rate;
        if (rate.num > 0 && rate.den > 0) result.frameRate = Reduced(rate.num, rate.den);
        result.codec = vy::ToWide(avcodec_get_name(p->codec_id));
        result.codecProfile = p->profile;
        result.codecLevel = p->level;
        if (const AVPixFmtDescriptor* pixel = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(p->format))) {
            result.pixelFormat = vy::ToWide(pixel->name);
            for (int c = 0; c < pixel->nb_components; ++c)
                result.videoBitDepth = std::max(result.videoBitDepth, pixel->comp[c].depth);
            result.alphaMode = (pixel->flags & AV_PIX_FMT_FLAG_ALPHA) ? kvr::project::MediaAlphaMode::Straight
                                                                      : kvr::project::MediaAlphaMode::Ignore;
        }
        AVRational aspect = stream->sample_aspect_ratio;
        if (aspect.num < 1 || aspect.den < 1) aspect = p->sample_aspect_ratio;
        if (aspect.num > 0 && aspect.den > 0) result.pixelAspect = Reduced(aspect.num, aspect.den);
        result.fieldOrder = FieldOrderOf(p->field_order);

        std::size_t matrixSize = 0;
        const std::uint8_t* matrix = compat::StreamDisplayMatrix(stream, &matrixSize);
        if (const auto rotation = RotationFromMatrix(matrix, matrixSize)) {
            result.rotationDegrees = *rotation;
        } else if (const AVDictionaryEntry* rotate = av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
            result.rotationDegrees = ReduceDegrees(std::atoi(rotate->value));
        } else if (still) {
            result.rotationDegrees = StillImageRotation(format, video);
        }
        result.color = ReadMediaColorInfo(p->color_space, p->color_range, p->color_trc, p->color_primaries,
                                          p->format, result.width, result.height, still);
        if (stream->duration >= 1 && stream->time_base.den != 0)
            result.videoDuration = DurationTicks(stream->duration, stream->time_base);
        running = std::max<std::int64_t>(result.videoDuration, 0);
    }
    if (audio >= 0) {
        const AVStream* stream = format->streams[audio];
        const AVCodecParameters* p = stream->codecpar;
        result.sampleRate = std::max(p->sample_rate, 0);
        result.channelCount = std::max(p->ch_layout.nb_channels, 0);
        if (result.codec.empty()) result.codec = vy::ToWide(avcodec_get_name(p->codec_id));
        if (stream->duration > 0 && stream->time_base.den != 0)
            running = std::max(running, DurationTicks(stream->duration, stream->time_base));
    }

    const AVDictionary* streamDictionary = video >= 0   ? format->streams[video]->metadata
                                           : audio >= 0 ? format->streams[audio]->metadata
                                                        : nullptr;
    const AVDictionary* container = format->metadata;
    auto& m = result.metadata;
    m.title = MetadataValue(container, streamDictionary, {"title"});
    m.creator = MetadataValue(container, streamDictionary, {"artist", "author", "creator"});
    m.description = MetadataValue(container, streamDictionary, {"description", "comment", "synopsis"});
    m.rights = MetadataValue(container, streamDictionary, {"copyright", "rights"});
    m.date = MetadataValue(container, streamDictionary, {"date", "creation_time", "year"});
    std::wstring keywords = MetadataValue(container, streamDictionary, {"keywords", "subject", "genre"});
    if (const AVDictionaryEntry* xmp = av_dict_get(container, "xmp", nullptr, 0); xmp && xmp->value) {
        const std::string_view packet = xmp->value;
        const auto fill = [&](std::wstring& text, std::string_view element, bool joinAll) {
            if (text.empty()) text = XmpListValue(packet, element, joinAll);
        };
        fill(m.title, "title", false);
        fill(m.creator, "creator", false);
        fill(m.description, "description", false);
        fill(m.rights, "rights", false);
        fill(m.date, "date", false);
        fill(keywords, "subject", true);
    }
    if (!keywords.empty()) m.keywords = {std::move(keywords)};

    result.duration = format->duration > 0
                          ? vy::detail::MulDivRound(format->duration, vy::kTicksPerSecond, AV_TIME_BASE)
                          : running;
    result.offline = false;
    if (result.videoStreams == 0 && result.audioStreams == 0)
        result.error = "The file has no supported video or audio streams.";
}

CoreMediaProbeResult StartProbe(const std::filesystem::path& path) {
    CoreMediaProbeResult result;
    result.path = path;
    result.name = path.filename().wstring();
    if (!QueryFFmpegRuntime().supported)
        result.error = "The loaded FFmpeg libraries are unsupported or enable GPL/nonfree components.";
    return result;
}

AVFormatContext* AllocateFormat(CoreMediaProbeResult& result) {
    AVFormatContext* format = avformat_alloc_context();
    if (!format) {
        result.error = "FFmpeg could not allocate a format context.";
        return nullptr;
    }
    format->flags |= AVFMT_FLAG_FAST_SEEK;
    return format;
}

}  // namespace

FFmpegRuntimeInfo DescribeFFmpegRuntime(unsigned avformatVersion, unsigned avcodecVersion,
                                        unsigned avutilVersion, const char* configuration) {
    FFmpegRuntimeInfo info;
    info.avformatMajor = avformatVersion >> 16;
    info.avcodecMajor = avcodecVersion >> 16;
    info.avutilMajor = avutilVersion >> 16;
    info.configuration = configuration ? configuration : "";
    info.gpl = info.configuration.find("--enable-gpl") != std::string::npos;
    info.nonfree = info.configuration.find("--enable-nonfree") != std::string::npos;
    // Debian's FFmpeg is a GPL build of older majors; what matters here is that the libraries match the
    // headers this code was built with and carry no nonfree parts.
    info.supported = !info.nonfree && info.avformatMajor == LIBAVFORMAT_VERSION_MAJOR &&
                     info.avcodecMajor == LIBAVCODEC_VERSION_MAJOR;
    return info;
}

FFmpegRuntimeInfo QueryFFmpegRuntime() {
    {
        std::lock_guard lock(gRuntimeOverrideMutex);
        if (gRuntimeOverride) return *gRuntimeOverride;
    }
    return DescribeFFmpegRuntime(avformat_version(), avcodec_version(), avutil_version(),
                                 avcodec_configuration());
}

void SetFFmpegRuntimeForTesting(const FFmpegRuntimeInfo* info) {
    std::lock_guard lock(gRuntimeOverrideMutex);
    gRuntimeOverride = info ? std::optional<FFmpegRuntimeInfo>(*info) : std::nullopt;
}

std::uint64_t HashInodeText(std::wstring_view text) {
    std::uint64_t hash = 0x14650FB0739D0383ull;
    for (const wchar_t unit : text) {
        hash ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(unit)));
        hash *= 0x100000001B3ull;
    }
    return hash;
}

ProbedFileIdentity ReadProbedFileIdentity(const std::filesystem::path& path) {
    ProbedFileIdentity fields;
    const vy::platform::FileIdentity identity = vy::platform::ReadFileIdentity(path);
    if (identity.valid) {
        fields.identityHigh = identity.device;
        fields.identityLow = HashInodeText(identity.fileId);
        fields.fileSize = identity.size;
        fields.sourceWriteStamp = identity.modifiedTimeNs;
        fields.sourceChangeStamp = identity.changeTimeNs;
    } else {
        std::error_code code;
        const std::uintmax_t size = std::filesystem::file_size(path, code);
        fields.fileSize = code ? 0 : size;
    }
    return fields;
}

std::wstring XmpListValue(std::string_view xmp, std::string_view name, bool joinAll) {
    const std::string open = "<dc:" + std::string(name);
    const std::string close = "</dc:" + std::string(name) + ">";
    const std::size_t start = xmp.find(open);
    if (start == std::string_view::npos) return {};
    const std::size_t end = xmp.find(close, start);
    if (end == std::string_view::npos) return {};
    std::wstring joined;
    std::size_t at = start;
    while (true) {
        const std::size_t item = xmp.find("<rdf:li", at);
        if (item == std::string_view::npos || item >= end) break;
        const std::size_t tagEnd = xmp.find('>', item);
        if (tagEnd == std::string_view::npos) break;
        const std::size_t itemEnd = xmp.find("</rdf:li>", tagEnd + 1);
        if (itemEnd == std::string_view::npos || itemEnd > end) break;
        const std::wstring text = vy::ToWide(DecodeXmlEntities(xmp.substr(tagEnd + 1, itemEnd - tagEnd - 1)));
        at = itemEnd + 9;
        if (text.empty()) continue;
        if (!joinAll) return text;
        if (!joined.empty()) joined += L", ";
        joined += text;
    }
    return joined;
}

CoreMediaProbeResult ProbeMediaCore(const std::filesystem::path& path) {
    CoreMediaProbeResult result = StartProbe(path);
    if (!result.error.empty()) return result;
    std::error_code code;
    if (path.empty() || !std::filesystem::is_regular_file(path, code) || code) {
        result.error = "The media file does not exist or is not a regular file.";
        return result;
    }
    ApplyProbedFileIdentity(result, ReadProbedFileIdentity(path));
    AVFormatContext* format = AllocateFormat(result);
    if (!format) return result;
    AllowSourceDeletionWhileReading(format);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "export_xmp", "1", 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path.string();
    const int opened = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        avformat_free_context(format);
        result.error = detail::FfmpegFailure("FFmpeg could not open the media: ", opened);
        return result;
    }
    CompleteProbe(&format, result);
    return result;
}

CoreMediaProbeResult ProbeMediaCore(const std::filesystem::path& path,
                                    std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    CoreMediaProbeResult result = StartProbe(path);
    if (!result.error.empty()) return result;
    result.fileSize = bytes ? bytes->size() : 0;
    if (!bytes || bytes->empty()) {
        result.error = "The RAM media asset is empty.";
        return result;
    }
    detail::MemoryReader reader;
    reader.bytes = std::move(bytes);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kMemoryBufferBytes));
    if (!buffer) {
        result.error = "FFmpeg could not allocate a RAM media buffer.";
        return result;
    }
    AVIOContext* io = avio_alloc_context(buffer, kMemoryBufferBytes, 0, &reader, &detail::ReadMemory, nullptr,
                                         &detail::SeekMemory);
    if (!io) {
        av_free(buffer);
        result.error = "FFmpeg could not allocate a RAM media context.";
        return result;
    }
    if (AVFormatContext* format = AllocateFormat(result)) {
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "export_xmp", "1", 0);
        av_dict_set(&options, "protocol_whitelist", "file", 0);  // for anything the data names
        const int opened = avformat_open_input(&format, nullptr, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) {
            // avformat_open_input frees the context on failure.
            result.error = detail::FfmpegFailure("FFmpeg could not open RAM media: ", opened);
        } else {
            CompleteProbe(&format, result);
        }
    }
    detail::FreeMemoryIo(&io);
    return result;
}

}  // namespace kvr::media
