#include "editor/media/VideoDecoder.h"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "editor/media/FfmpegSupport.h"
#include "editor/media/HardwareDeviceRegistry.h"
#include "editor/media/MediaFileKind.h"
#include "editor/media/MediaLibrary.h"
#include "editor/media/MediaResidency.h"
#include "editor/media/VideoTiming.h"
#include "framework/ui/GraphicsDevice.h"

namespace kvr::media {

using kvr::project::ColorInfo;
using kvr::project::ColorMatrix;
using kvr::project::ColorPrimaries;
using kvr::project::ColorRange;
using kvr::project::ColorTransfer;

namespace {

constexpr int kFastProbeBytes = 1'048'576;
constexpr int kFastAnalyzeMicroseconds = 100'000;

std::atomic<bool> gCachedParametersEnabled{true};
std::atomic<int> gHardwareThreadCount{1};
std::atomic<std::uint64_t> gCachedParameterOpens{0};
std::atomic<std::uint64_t> gAnalyzedOpens{0};

struct D3D12State {
    std::mutex mutex;
    D3D12DecodeSettings settings;
    std::unique_ptr<DecodeAdmission> admission;
};

D3D12State& TheD3D12State() {
    static D3D12State* state = new D3D12State;
    return *state;
}

// Hardware decoding needs a hardware adapter (lavapipe is not one) on an initialized device, which stands
// in for the video flag every device carries. GPU decode itself stays unavailable: pictures come back to
// memory.
bool DeviceDecodesVideo(const vy::ui::GraphicsDevice* device) {
    return device && device->capabilities.hardware && device->capabilities.backend != 0;
}

// Another platform's decoder reserves its memory from the codec level before opening; here that matters
// only when its settings were turned on with a device.
bool LevelNeededBeforeOpening(AVCodecID codec) {
    D3D12State& state = TheD3D12State();
    std::lock_guard lock(state.mutex);
    if (!state.settings.enabled || !state.settings.device) return false;
    return DecodeCodecUsesLevel(codec == AV_CODEC_ID_H264   ? DecodeCodec::H264
                                : codec == AV_CODEC_ID_HEVC ? DecodeCodec::Hevc
                                                            : DecodeCodec::Unknown);
}

bool IsRgbFormat(int pixelFormat) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

int LargestComponentDepth(int pixelFormat) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    if (!descriptor) return 8;
    int depth = 0;
    for (int i = 0; i < descriptor->nb_components; ++i) depth = std::max(depth, descriptor->comp[i].depth);
    return depth > 0 ? depth : 8;
}

void ApplyOverride(ColorInfo* color, const ColorInfo& chosen) {
    if (chosen.matrix != ColorMatrix::Auto) color->matrix = chosen.matrix;
    if (chosen.range != ColorRange::Auto) color->range = chosen.range;
    if (chosen.transfer != ColorTransfer::Auto) color->transfer = chosen.transfer;
    if (chosen.primaries != ColorPrimaries::Auto) color->primaries = chosen.primaries;
}

// Compares an FFmpeg codec name with the item's, ASCII only.
bool SameAsciiName(const char* name, const std::wstring& item) {
    if (!name) return false;
    std::string ascii;
    for (wchar_t c : item) {
        if (c < 0 || c > 0x7f) return false;
        ascii += static_cast<char>(c);
    }
    return ascii == name;
}

std::string AsciiText(const std::wstring& text) {
    std::string ascii;
    for (wchar_t c : text) {
        if (c < 0 || c > 0x7f) return {};
        ascii += static_cast<char>(c);
    }
    return ascii;
}

bool SameFraction(AVRational a, const vy::Rational& b) {
    return vy::SameRatio({a.num, a.den}, b);
}

int CountVideoStreams(const AVFormatContext* format) {
    int count = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) ++count;
    }
    return count;
}

}  // namespace

namespace detail {

std::int64_t FramePeriodTicks(const vy::Rational& rate) {
    if (rate.num == 0 || rate.den == 0) return 0;
    return vy::detail::MulDivRound(1, rate.den * vy::kTicksPerSecond, rate.num);
}

std::int64_t PictureDurationTicks(std::int64_t pictureDuration, const vy::Rational& timeBase, bool matroska,
                                  std::int64_t nominalTicks) {
    if (pictureDuration <= 0) return std::max<std::int64_t>(nominalTicks, 0);
    const std::int64_t ticks =
        timeBase.den == 0
            ? 0
            : vy::detail::MulDivRound(pictureDuration, timeBase.num * vy::kTicksPerSecond, timeBase.den);
    if (pictureDuration == 1 && matroska && nominalTicks > 0 && 2 * ticks < nominalTicks) return nominalTicks;
    return ticks;
}

}  // namespace detail

struct VideoDecoder::Impl : detail::DecodeObjects {
    std::shared_ptr<vy::ui::GraphicsDevice> device;
    FileBytes cachedBytes;
    AVBufferRef* hardwareDevice = nullptr;
    SwsContext* scaler = nullptr;
    int streamIndex = -1;
    int hardwarePixelFormat = -1;
    bool stillImage = false;
    bool draining = false;
    bool hardwareAccelerated = false;
    bool hardwareAllowed = true;
    std::int64_t nominalFrameDuration = 0;
    std::int64_t startOffset = 0;
    bool packetPending = false;
    bool openedFromCachedParameters = false;
    bool fellBack = false;
    std::int64_t position = 0;
    std::string lastError;
    ColorInfo colorInterpretation;
    std::optional<VideoFrame> stillFrame;

    ~Impl() {
        sws_freeContext(scaler);
        av_buffer_unref(&hardwareDevice);
    }

    AVStream* Stream() const { return format->streams[streamIndex]; }
    bool Fail(std::string text) {
        lastError = std::move(text);
        return false;
    }

    bool OpenInput(const std::filesystem::path& path, IntermediateCache* cache,
                   const kvr::project::MediaItem* item, bool fastProbe);
    bool TryCachedParameters(const std::filesystem::path& path, const kvr::project::MediaItem& item);
    bool OpenCodec();
    bool ConfigureSoftwareCodec(const AVCodec* decoder);
    bool FinishOpen();
    std::int64_t StartFromFirstPacket();
    bool SetUpHardwareDevice();
    bool FallBackToSoftware();
    std::optional<VideoFrame> MakeFrame();
    bool ConvertToBgra(const AVFrame* picture, VideoFrame* out);
};

static enum AVPixelFormat ChooseHardwareFormat(AVCodecContext* context, const enum AVPixelFormat* offered) {
    const auto* impl = static_cast<const VideoDecoder::Impl*>(context->opaque);
    for (const enum AVPixelFormat* format = offered; *format != AV_PIX_FMT_NONE; ++format) {
        if (impl && *format == impl->hardwarePixelFormat) return *format;
    }
    return offered[0];
}

bool VideoDecoder::Impl::OpenInput(const std::filesystem::path& path, IntermediateCache* cache,
                                   const kvr::project::MediaItem* item, bool fastProbe) {
    if (cache) cachedBytes = cache->Acquire(path);
    format = avformat_alloc_context();
    if (!format) return Fail("FFmpeg could not allocate a video input context.");
    format->flags |= AVFMT_FLAG_FAST_SEEK;
    if (fastProbe) {
        format->probesize = kFastProbeBytes;
        format->max_analyze_duration = kFastAnalyzeMicroseconds;
    }
    if (cachedBytes) {
        reader.bytes = cachedBytes;
        reader.position = 0;
        switch (detail::AttachMemoryIo(format, &reader, &io)) {
            case detail::MemoryIoResult::NoBuffer:
                return Fail("FFmpeg could not allocate a RAM video buffer.");
            case detail::MemoryIoResult::NoIo:
                return Fail("FFmpeg could not allocate RAM video I/O.");
            case detail::MemoryIoResult::Ok:
                break;
        }
    }
    const int opened = detail::OpenInputSafely(&format, path, cachedBytes != nullptr);
    if (opened < 0) return Fail(detail::FfmpegFailure("FFmpeg could not open video: ", opened));

    if (item && TryCachedParameters(path, *item)) {
        openedFromCachedParameters = true;
        ++gCachedParameterOpens;
        return true;
    }
    const int analyzed = avformat_find_stream_info(format, nullptr);
    if (analyzed < 0) return Fail(detail::FfmpegFailure("FFmpeg could not read video streams: ", analyzed));
    const int best = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (best < 0) return Fail("The media has no decodable video stream.");
    streamIndex = best;
    ++gAnalyzedOpens;
    return true;
}

bool VideoDecoder::Impl::TryCachedParameters(const std::filesystem::path& path,
                                             const kvr::project::MediaItem& item) {
    if (!gCachedParametersEnabled.load() || path != item.path) return false;
    if (item.stillImage || stillImage || item.videoStreams < 1 || item.width <= 0 || item.height <= 0)
        return false;
    if (item.codec.empty() || item.pixelFormat.empty() || item.frameRate.num == 0 ||
        item.frameRate.den == 0) {
        return false;
    }
    const int best = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (best < 0) return false;
    AVStream* stream = format->streams[best];
    AVCodecParameters* parameters = stream->codecpar;
    if (parameters->codec_type != AVMEDIA_TYPE_VIDEO || !avcodec_find_decoder(parameters->codec_id))
        return false;
    if (!SameAsciiName(avcodec_get_name(parameters->codec_id), item.codec)) return false;
    if (parameters->width != item.width || parameters->height != item.height) return false;
    if (CountVideoStreams(format) != item.videoStreams) return false;
    if (hardwareAllowed && item.codecLevel <= 0 && LevelNeededBeforeOpening(parameters->codec_id))
        return false;
    if (stream->time_base.num <= 0 || stream->time_base.den <= 0) return false;
    if (item.videoDuration > 0 && stream->duration > 0 &&
        detail::StreamTimeToTicks(stream->duration, stream->time_base) != item.videoDuration) {
        return false;
    }
    if (stream->avg_frame_rate.num <= 0 || stream->avg_frame_rate.den <= 0 ||
        !SameFraction(stream->avg_frame_rate, item.frameRate)) {
        return false;
    }
    const std::string pixelFormatName = AsciiText(item.pixelFormat);
    const AVPixelFormat itemFormat =
        pixelFormatName.empty() ? AV_PIX_FMT_NONE : av_get_pix_fmt(pixelFormatName.c_str());
    if (itemFormat == AV_PIX_FMT_NONE) return false;
    if (parameters->format != AV_PIX_FMT_NONE && parameters->format != itemFormat) return false;

    if (parameters->format == AV_PIX_FMT_NONE) parameters->format = itemFormat;
    if ((parameters->sample_aspect_ratio.num <= 0 || parameters->sample_aspect_ratio.den <= 0) &&
        item.pixelAspect.num > 0 && item.pixelAspect.den > 0) {
        parameters->sample_aspect_ratio = {static_cast<int>(item.pixelAspect.num),
                                           static_cast<int>(item.pixelAspect.den)};
    }
    if (parameters->level < 1 && item.codecLevel > 0) parameters->level = item.codecLevel;
    if (parameters->profile == compat::kProfileUnknown && item.codecProfile != compat::kProfileUnknown) {
        parameters->profile = item.codecProfile;
    }
    streamIndex = best;
    return true;
}

bool VideoDecoder::Impl::SetUpHardwareDevice() {
    if (!hardwareAllowed || !device || stillImage || !DeviceDecodesVideo(device.get())) return false;
    hardwareDevice = detail::AcquireSharedHardwareDevice(std::shared_ptr<const void>(device));
    return hardwareDevice != nullptr;
}

bool VideoDecoder::Impl::ConfigureSoftwareCodec(const AVCodec* decoder) {
    codec = avcodec_alloc_context3(decoder);
    if (!codec) return false;
    const int copied = avcodec_parameters_to_context(codec, Stream()->codecpar);
    if (copied < 0) return false;
    codec->pkt_timebase = Stream()->time_base;
    codec->thread_count = 0;
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    return true;
}

bool VideoDecoder::Impl::OpenCodec() {
    const AVCodec* decoder = avcodec_find_decoder(Stream()->codecpar->codec_id);
    if (!decoder) return Fail("FFmpeg has no decoder for this video codec.");
    codec = avcodec_alloc_context3(decoder);
    if (!codec) return Fail("FFmpeg could not allocate a video decoder.");
    const int copied = avcodec_parameters_to_context(codec, Stream()->codecpar);
    if (copied < 0)
        return Fail(detail::FfmpegFailure("FFmpeg could not configure the video decoder: ", copied));
    codec->pkt_timebase = Stream()->time_base;
    codec->thread_count = 0;
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;

    if (SetUpHardwareDevice()) {
        for (int i = 0;; ++i) {
            const AVCodecHWConfig* config = avcodec_get_hw_config(decoder, i);
            if (!config) break;
            if (config->device_type == AV_HWDEVICE_TYPE_VAAPI &&
                (config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX)) {
                hardwarePixelFormat = config->pix_fmt;
                break;
            }
        }
        if (hardwarePixelFormat < 0) {
            av_buffer_unref(&hardwareDevice);
        } else {
            codec->hw_device_ctx = av_buffer_ref(hardwareDevice);
            codec->opaque = this;
            codec->get_format = &ChooseHardwareFormat;
            const int threads = gHardwareThreadCount.load();
            if (threads > 0) {
                codec->thread_count = threads;
                codec->thread_type = FF_THREAD_SLICE;
            }
        }
    }

    int opened = avcodec_open2(codec, decoder, nullptr);
    if (opened >= 0) return FinishOpen();
    if (hardwareDevice) {
        av_buffer_unref(&hardwareDevice);
        hardwarePixelFormat = -1;
        avcodec_free_context(&codec);
        if (!ConfigureSoftwareCodec(decoder))
            return Fail("FFmpeg could not create a software video fallback.");
        opened = avcodec_open2(codec, decoder, nullptr);
        if (opened >= 0) return FinishOpen();
    }
    return Fail(detail::FfmpegFailure("FFmpeg could not open the video decoder: ", opened));
}

bool VideoDecoder::Impl::FinishOpen() {
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!packet || !frame) return Fail("FFmpeg could not allocate video decode buffers.");
    hardwareAccelerated = hardwareDevice != nullptr;
    packetPending = false;
    const AVStream* stream = Stream();
    if (stream->start_time != AV_NOPTS_VALUE) {
        startOffset = stream->start_time;
    } else if (format->start_time != AV_NOPTS_VALUE) {
        startOffset = av_rescale_q(format->start_time, AV_TIME_BASE_Q, stream->time_base);
    } else {
        startOffset = StartFromFirstPacket();
    }
    return true;
}

std::int64_t VideoDecoder::Impl::StartFromFirstPacket() {
    // A short analysis can leave the start unknown (Matroska does), and a stream that starts late would
    // then be timed from zero. Its first packet tells; it stays pending for the first decode.
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index != streamIndex) {
            av_packet_unref(packet);
            continue;
        }
        packetPending = true;
        if (packet->pts != AV_NOPTS_VALUE) return packet->pts;
        return packet->dts != AV_NOPTS_VALUE ? packet->dts : 0;
    }
    return 0;
}

bool VideoDecoder::Impl::FallBackToSoftware() {
    if (fellBack || !hardwareAccelerated) return false;
    fellBack = true;
    hardwareAllowed = false;
    av_buffer_unref(&hardwareDevice);
    hardwarePixelFormat = -1;
    hardwareAccelerated = false;
    avcodec_free_context(&codec);
    draining = false;
    const AVCodec* decoder = avcodec_find_decoder(Stream()->codecpar->codec_id);
    if (!decoder || !ConfigureSoftwareCodec(decoder) || avcodec_open2(codec, decoder, nullptr) < 0)
        return false;
    if (packetPending) av_packet_unref(packet);
    packetPending = false;
    const std::int64_t target = vy::TicksToStreamTime(std::max<std::int64_t>(position, 0),
                                                      {Stream()->time_base.num, Stream()->time_base.den}) +
                                startOffset;
    if (av_seek_frame(format, streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(codec);
    lastError.clear();
    return true;
}

bool VideoDecoder::Impl::ConvertToBgra(const AVFrame* picture, VideoFrame* out) {
    const int width = picture->width;
    const int height = picture->height;
    if (width < 1 || height < 1 || width > 1'073'741'823)
        return Fail("The software video frame dimensions are invalid.");
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t size = stride * static_cast<std::size_t>(height);
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(size + std::max<std::size_t>(stride, 256));
    const auto source = static_cast<AVPixelFormat>(picture->format);
    scaler = sws_getCachedContext(scaler, width, height, source, width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                  nullptr, nullptr, nullptr);
    if (!scaler) return Fail("FFmpeg could not prepare the software video frame.");
    if (!IsRgbFormat(source)) {
        const int space = out->color.matrix == ColorMatrix::Bt601    ? SWS_CS_ITU601
                          : out->color.matrix == ColorMatrix::Bt2020 ? SWS_CS_BT2020
                                                                     : SWS_CS_ITU709;
        const int* coefficients = sws_getCoefficients(space);
        const int sourceFull = out->color.range == ColorRange::Full ? 1 : 0;
        sws_setColorspaceDetails(scaler, coefficients, sourceFull, coefficients, 1, 0, 1 << 16, 1 << 16);
    }
    std::uint8_t* destination[4] = {pixels->data(), nullptr, nullptr, nullptr};
    const int destinationStride[4] = {static_cast<int>(stride), 0, 0, 0};
    const int rows =
        sws_scale(scaler, picture->data, picture->linesize, 0, height, destination, destinationStride);
    if (rows != height) return Fail("FFmpeg could not convert the software video frame.");
    pixels->resize(size);
    out->storage = VideoFrameStorage::Cpu;
    out->format = VideoSurfaceFormat::Rgb32;
    out->pixels = std::move(pixels);
    out->rowBytes = static_cast<std::uint32_t>(stride);
    out->color.matrix = ColorMatrix::Rgb;
    out->color.range = ColorRange::Full;
    out->color.bitDepth = 8;
    return true;
}

std::optional<VideoFrame> VideoDecoder::Impl::MakeFrame() {
    const AVStream* stream = Stream();
    const vy::Rational timeBase{stream->time_base.num, stream->time_base.den};
    VideoFrame made;
    std::int64_t time =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (time != AV_NOPTS_VALUE)
        made.pts =
            detail::StreamTimeToTicks(std::max<std::int64_t>(time - startOffset, 0), stream->time_base);

    std::int64_t nominal = nominalFrameDuration;
    if (nominal < 1) {
        const AVRational average = stream->avg_frame_rate;
        const AVRational real = stream->r_frame_rate;
        const std::int64_t fromAverage =
            average.num > 0 && average.den > 0 ? detail::FramePeriodTicks({average.num, average.den}) : 0;
        nominal = fromAverage > 0                ? fromAverage
                  : real.num > 0 && real.den > 0 ? detail::FramePeriodTicks({real.num, real.den})
                                                 : 0;
    }
    const bool matroska =
        format->iformat && format->iformat->name && std::strstr(format->iformat->name, "matroska");
    made.duration = detail::PictureDurationTicks(compat::FrameDuration(frame), timeBase, matroska, nominal);
    made.width = frame->width;
    made.height = frame->height;

    const bool hardwarePicture = hardwarePixelFormat >= 0 && frame->format == hardwarePixelFormat;
    const int pixelFormat =
        hardwarePicture && codec->sw_pix_fmt != AV_PIX_FMT_NONE ? codec->sw_pix_fmt : frame->format;
    const auto pick = [](int own, int fallback, int unspecified) {
        return own == unspecified ? fallback : own;
    };
    made.color =
        ReadMediaColorInfo(pick(frame->colorspace, codec->colorspace, AVCOL_SPC_UNSPECIFIED),
                           pick(frame->color_range, codec->color_range, AVCOL_RANGE_UNSPECIFIED),
                           pick(frame->color_trc, codec->color_trc, AVCOL_TRC_UNSPECIFIED),
                           pick(frame->color_primaries, codec->color_primaries, AVCOL_PRI_UNSPECIFIED),
                           pixelFormat, frame->width, frame->height, stillImage);
    ApplyOverride(&made.color, colorInterpretation);

    bool converted = false;
    if (hardwarePicture) {
        // VA-API pictures come to memory as NV12 or P010 and are then converted like software ones.
        AVFrame* transferred = av_frame_alloc();
        if (transferred && av_hwframe_transfer_data(transferred, frame, 0) >= 0) {
            converted = ConvertToBgra(transferred, &made);
        } else {
            lastError = "FFmpeg could not retain a GPU video surface.";
        }
        av_frame_free(&transferred);
    } else {
        converted = ConvertToBgra(frame, &made);
    }
    av_frame_unref(frame);
    if (!converted) return std::nullopt;
    return made;
}

VideoDecoder::VideoDecoder() : impl_(std::make_unique<Impl>()) {
    QuietMediaLibraryLogOnce();
}
VideoDecoder::~VideoDecoder() = default;
VideoDecoder::VideoDecoder(VideoDecoder&&) noexcept = default;
VideoDecoder& VideoDecoder::operator=(VideoDecoder&&) noexcept = default;

bool VideoDecoder::Open(const kvr::project::MediaItem& item, std::shared_ptr<vy::ui::GraphicsDevice> device,
                        IntermediateCache* cache) {
    Close();
    const bool useOptimized =
        item.optimizedState == kvr::project::MediaOptimizedState::Ready && !item.optimizedPath.empty();
    const std::filesystem::path path = useOptimized ? item.optimizedPath : item.path;
    if (IsLottiePath(path)) {
        impl_->lastError = "Lottie animations cannot be decoded in this build.";
        return false;
    }
    if (IsSvgPath(path)) {
        impl_->lastError = "SVG pictures cannot be decoded in this build.";
        return false;
    }
    const auto prepare = [&](Impl& impl) {
        impl.device = device;
        impl.colorInterpretation = item.colorOverride;
        impl.colorInterpretation.bitDepth = 8;
        impl.stillImage = IsStillImagePath(path);
        impl.hardwareAllowed = !item.softwareDecodeOnly;
        const std::int64_t overridden = detail::FramePeriodTicks(item.interpretation.frameRate);
        impl.nominalFrameDuration = overridden != 0 ? overridden : detail::FramePeriodTicks(item.frameRate);
    };
    prepare(*impl_);
    if (impl_->OpenInput(path, cache, &item, true) && impl_->OpenCodec()) return true;
    impl_ = std::make_unique<Impl>();
    prepare(*impl_);
    return impl_->OpenInput(path, cache, nullptr, false) && impl_->OpenCodec();
}

void VideoDecoder::Close() {
    impl_ = std::make_unique<Impl>();
}

bool VideoDecoder::IsOpen() const {
    return impl_ && impl_->format && impl_->codec && impl_->streamIndex >= 0;
}

bool VideoDecoder::Seek(std::int64_t ticks) {
    if (!IsOpen()) return false;
    Impl& impl = *impl_;
    if (impl.stillImage) {
        impl.position = ticks;
        return true;
    }
    if (impl.packetPending) av_packet_unref(impl.packet);
    impl.packetPending = false;
    const AVRational base = impl.Stream()->time_base;
    const std::int64_t target =
        vy::TicksToStreamTime(std::max<std::int64_t>(ticks, 0), {base.num, base.den}) + impl.startOffset;
    const int sought = av_seek_frame(impl.format, impl.streamIndex, target, AVSEEK_FLAG_BACKWARD);
    if (sought < 0) return impl.Fail(detail::FfmpegFailure("FFmpeg could not seek video: ", sought));
    avcodec_flush_buffers(impl.codec);
    impl.draining = false;
    impl.position = ticks;
    return true;
}

std::optional<VideoFrame> VideoDecoder::DecodeNext() {
    if (!IsOpen()) return std::nullopt;
    Impl& impl = *impl_;
    if (impl.stillImage && impl.stillFrame) return impl.stillFrame;
    while (true) {
        const int received = avcodec_receive_frame(impl.codec, impl.frame);
        if (received >= 0) {
            std::optional<VideoFrame> made = impl.MakeFrame();
            if (made) {
                if (impl.stillImage) impl.stillFrame = made;
                return made;
            }
            if (impl.FallBackToSoftware()) continue;
            return std::nullopt;
        }
        if (received == AVERROR(EAGAIN)) {
            if (impl.draining) return std::nullopt;
            if (!impl.packetPending) {
                while (true) {
                    const int read = av_read_frame(impl.format, impl.packet);
                    if (read < 0) {
                        if (read != AVERROR_EOF) {
                            impl.lastError =
                                detail::FfmpegFailure("FFmpeg could not read from the media: ", read);
                        }
                        avcodec_send_packet(impl.codec, nullptr);
                        impl.draining = true;
                        break;
                    }
                    if (impl.packet->stream_index == impl.streamIndex) {
                        impl.packetPending = true;
                        break;
                    }
                    av_packet_unref(impl.packet);
                }
                if (!impl.packetPending) continue;
            }
            const int sent = avcodec_send_packet(impl.codec, impl.packet);
            if (sent == AVERROR(EAGAIN)) continue;
            av_packet_unref(impl.packet);
            impl.packetPending = false;
            if (sent >= 0) continue;
            if (impl.FallBackToSoftware()) continue;
            impl.lastError = detail::FfmpegFailure("FFmpeg rejected a video packet: ", sent);
            return std::nullopt;
        }
        if (received == AVERROR_EOF) return std::nullopt;
        if (impl.FallBackToSoftware()) continue;
        impl.lastError = detail::FfmpegFailure("FFmpeg video decode failed: ", received);
        return std::nullopt;
    }
}

bool VideoDecoder::HardwareAccelerated() const {
    return impl_ && impl_->hardwareAccelerated;
}
bool VideoDecoder::OpenedFromCachedParameters() const {
    return impl_ && impl_->openedFromCachedParameters;
}
const std::string& VideoDecoder::LastError() const {
    static const std::string none;
    return impl_ ? impl_->lastError : none;
}

ColorInfo ReadMediaColorInfo(int colorSpace, int colorRange, int transfer, int primaries, int pixelFormat,
                             int, int height, bool stillImage) {
    const bool rgbFormat = IsRgbFormat(pixelFormat);
    ColorInfo color;
    switch (colorSpace) {
        case AVCOL_SPC_RGB:
            color.matrix = ColorMatrix::Rgb;
            break;
        case AVCOL_SPC_BT709:
            color.matrix = ColorMatrix::Bt709;
            break;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
        case AVCOL_SPC_SMPTE240M:
            color.matrix = ColorMatrix::Bt601;
            break;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            color.matrix = ColorMatrix::Bt2020;
            break;
        default:
            color.matrix = rgbFormat      ? ColorMatrix::Rgb
                           : height > 719 ? ColorMatrix::Bt709
                                          : ColorMatrix::Bt601;
    }
    switch (colorRange) {
        case AVCOL_RANGE_MPEG:
            color.range = ColorRange::Limited;
            break;
        case AVCOL_RANGE_JPEG:
            color.range = ColorRange::Full;
            break;
        default:
            color.range =
                rgbFormat || color.matrix == ColorMatrix::Rgb ? ColorRange::Full : ColorRange::Limited;
    }
    switch (transfer) {
        case AVCOL_TRC_BT709:
        case AVCOL_TRC_SMPTE170M:
        case AVCOL_TRC_BT2020_10:
        case AVCOL_TRC_BT2020_12:
            color.transfer = ColorTransfer::Bt1886;
            break;
        case AVCOL_TRC_GAMMA22:
            color.transfer = ColorTransfer::Gamma22;
            break;
        case AVCOL_TRC_LINEAR:
            color.transfer = ColorTransfer::Linear;
            break;
        case AVCOL_TRC_IEC61966_2_1:
            color.transfer = ColorTransfer::Srgb;
            break;
        case AVCOL_TRC_SMPTE2084:
            color.transfer = ColorTransfer::Pq;
            break;
        case AVCOL_TRC_ARIB_STD_B67:
            color.transfer = ColorTransfer::Hlg;
            break;
        default:
            color.transfer = stillImage || rgbFormat ? ColorTransfer::Srgb : ColorTransfer::Bt1886;
    }
    switch (primaries) {
        case AVCOL_PRI_BT709:
            color.primaries = ColorPrimaries::Bt709;
            break;
        case AVCOL_PRI_BT470BG:
        case AVCOL_PRI_SMPTE170M:
        case AVCOL_PRI_SMPTE240M:
            color.primaries = ColorPrimaries::Bt601;
            break;
        case AVCOL_PRI_BT2020:
            color.primaries = ColorPrimaries::Bt2020;
            break;
        case AVCOL_PRI_SMPTE431:
        case AVCOL_PRI_SMPTE432:
            color.primaries = ColorPrimaries::Dcip3;
            break;
        default:
            color.primaries = color.matrix == ColorMatrix::Bt2020                 ? ColorPrimaries::Bt2020
                              : color.matrix == ColorMatrix::Bt601 && !stillImage ? ColorPrimaries::Bt601
                                                                                  : ColorPrimaries::Bt709;
    }
    color.bitDepth = static_cast<std::uint8_t>(LargestComponentDepth(pixelFormat));
    return color;
}

void SetVideoDecoderCachedParametersEnabled(bool enabled) {
    gCachedParametersEnabled = enabled;
}
bool VideoDecoderCachedParametersEnabled() {
    return gCachedParametersEnabled.load();
}
std::uint64_t VideoDecoderCachedParameterOpenCount() {
    return gCachedParameterOpens.load();
}
std::uint64_t VideoDecoderAnalyzedOpenCount() {
    return gAnalyzedOpens.load();
}
void ResetVideoDecoderOpenCounts() {
    gCachedParameterOpens = 0;
    gAnalyzedOpens = 0;
}
void SetVideoDecoderHardwareThreadCount(int count) {
    gHardwareThreadCount = std::max(count, 0);
}
int VideoDecoderHardwareThreadCount() {
    return gHardwareThreadCount.load();
}
std::size_t VideoDecoderSharedHardwareDeviceCount() {
    return detail::SharedHardwareDeviceCount();
}

void SetVideoDecoderVaapiPolicy(VaapiDecodePolicy) {}
VaapiDecodePolicy VideoDecoderVaapiPolicy() {
    return VaapiDecodePolicy::Automatic;
}

void SetD3D12DecodeSettings(D3D12DecodeSettings settings) {
    if (settings.sessionLimit == 0) settings.sessionLimit = 1;
    D3D12State& state = TheD3D12State();
    std::lock_guard lock(state.mutex);
    const DecodeCapacity capacity{settings.memoryCapacityBytes, settings.realTimeCapacity};
    if (state.admission) {
        state.admission->SetCapacity(capacity);
    } else {
        state.admission = std::make_unique<DecodeAdmission>(capacity);
    }
    state.settings = std::move(settings);
}

D3D12DecodeSettings CurrentD3D12DecodeSettings() {
    D3D12State& state = TheD3D12State();
    std::lock_guard lock(state.mutex);
    return state.settings;
}

std::size_t VideoDecoderD3D12SessionCount() {
    return 0;
}

std::uint64_t VideoDecoderD3D12ReservedBytes() {
    D3D12State& state = TheD3D12State();
    std::lock_guard lock(state.mutex);
    return state.admission ? state.admission->ReservedBytes() : 0;
}

}  // namespace kvr::media
