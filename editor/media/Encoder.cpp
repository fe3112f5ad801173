#include "editor/media/Encoder.h"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/rational.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "editor/media/EncoderImpl.h"
#include "editor/media/FfmpegSupport.h"
#include "editor/media/HardwareDeviceRegistry.h"
#include "editor/media/MediaLibrary.h"
#include "framework/base/Text.h"
#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Context.h"
#include "framework/ui/GraphicsDevice.h"

namespace kvr::media {

namespace vk = vy::gpu::vk;
using Codec = ExportVideoCodec;
using kvr::project::ColorInfo;
using kvr::project::ColorMatrix;
using kvr::project::ColorRange;

const std::string_view kEmbeddedCaptionAssHeader =
    "[Script Info]\n"
    "ScriptType: v4.00+\n"
    "PlayResX: 384\n"
    "PlayResY: 288\n"
    "ScaledBorderAndShadow: yes\n"
    "YCbCr Matrix: None\n"
    "\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
    "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
    "MarginL, MarginR, MarginV, Encoding\n"
    "Style: Default,Arial,16,&Hffffff,&Hffffff,&H000000,&H000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1\n"
    "\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

namespace {

constexpr int kCaptionHeaderAllocation = 612;
constexpr std::int64_t kReadbackRowAlignment = 256;
constexpr char kEncoderTag[] = "Drovane";

bool IsH264OrHevc(Codec codec) {
    return codec == Codec::H264 || codec == Codec::Hevc;
}

const char* BySpeed(EncoderSpeed speed, const char* highest, const char* balanced, const char* fastest) {
    return speed == EncoderSpeed::HighestQuality ? highest
           : speed == EncoderSpeed::Balanced     ? balanced
                                                 : fastest;
}

VideoProfile EffectiveProfile(const EncoderSettings& s, int depth) {
    if (s.videoProfile == VideoProfile::Auto && s.videoCodec == Codec::Hevc && depth == 10) {
        return VideoProfile::Main10;
    }
    return s.videoProfile;
}

int ProfileCode(VideoProfile profile, Codec codec) {
    switch (profile) {
        case VideoProfile::Baseline:
            return 66;
        case VideoProfile::Main:
            return codec == Codec::Hevc ? 1 : 77;
        case VideoProfile::Main10:
            return 2;
        case VideoProfile::High:
            return 100;
        default:
            return compat::kProfileUnknown;
    }
}

const char* ProfileName(VideoProfile profile) {
    switch (profile) {
        case VideoProfile::Baseline:
            return "baseline";
        case VideoProfile::Main:
            return "main";
        case VideoProfile::Main10:
            return "main10";
        case VideoProfile::High:
            return "high";
        default:
            return nullptr;
    }
}

int GopSize(const EncoderSettings& s) {
    if (s.keyFrameDistance >= 1) return s.keyFrameDistance;
    const double fps = static_cast<double>(s.frameRate.num) / static_cast<double>(s.frameRate.den);
    const double gop = std::nearbyint(fps * (s.durableFragments ? 1.0 : 2.0));
    if (!(gop >= 2.0)) return 1;
    return gop > INT_MAX ? INT_MAX : static_cast<int>(gop);
}

void SetRateControl(AVCodecContext* c, const EncoderSettings& s) {
    const std::int64_t bitRate = std::max<std::int64_t>(s.videoBitRate, 1'000'000);
    c->bit_rate = bitRate;
    if (s.videoRateControl == VideoRateControl::Cbr) {
        c->rc_max_rate = bitRate;
        c->rc_min_rate = bitRate;
        c->rc_buffer_size = static_cast<int>(std::min<std::int64_t>(bitRate, INT_MAX));
        c->rc_initial_buffer_occupancy =
            static_cast<int>(static_cast<std::int64_t>(c->rc_buffer_size) * 3 / 4);
    } else if (s.videoMaximumBitRate > 0) {
        c->rc_max_rate = s.videoMaximumBitRate;
        c->rc_buffer_size = static_cast<int>(std::min<std::int64_t>(s.videoMaximumBitRate, INT_MAX));
    }
    c->gop_size = GopSize(s);
    const bool bFrames = IsH264OrHevc(s.videoCodec) && s.videoProfile != VideoProfile::Baseline &&
                         s.speed != EncoderSpeed::Fastest;
    c->max_b_frames = bFrames ? 2 : 0;
}

// The encoder's private options: by encoder name, then by codec, then profile and level.
AVDictionary* EncoderOptions(const EncoderSettings& s, const std::string& name, VideoProfile profile) {
    AVDictionary* options = nullptr;
    const auto set = [&options](const char* key, const std::string& value) {
        av_dict_set(&options, key, value.c_str(), 0);
    };
    const EncoderSpeed speed = s.speed;
    const bool cbr = s.videoRateControl == VideoRateControl::Cbr;
    if (name == "libx264" || name == "libx265") {
        set("preset", BySpeed(speed, "slow", "medium", "veryfast"));
        if (name == "libx264" && cbr) set("nal-hrd", "cbr");
        if (name == "libx265") {
            // libx265 ignores the generic level; its own is level_idc × 10 (general_level_idc / 3).
            std::string params = "log-level=error";
            if (s.videoLevel > 0) params += ":level-idc=" + std::to_string(s.videoLevel / 3);
            if (cbr) params += ":hrd=1:strict-cbr=1";
            set("x265-params", params);
        }
    } else if (name.ends_with("_nvenc")) {
        set("preset", BySpeed(speed, "p7", "p4", "p1"));
        if (cbr) set("rc", "cbr");
    } else if (name.ends_with("_vaapi")) {
        if (cbr) set("rc_mode", "CBR");
    } else if (name == "ffv1") {
        set("level", "3");
        set("slicecrc", "1");
    } else if (name == "dnxhd") {
        set("profile", "dnxhr_hq");
    } else if (name == "prores_ks") {
        set("profile", "hq");
    } else if (name == "libsvtav1") {
        set("preset", BySpeed(speed, "6", "10", "13"));
    } else if (name == "libvpx" || name == "libvpx-vp9") {
        set("deadline", speed == EncoderSpeed::Fastest ? "realtime" : "good");
        set("cpu-used", BySpeed(speed, "1", "4", "8"));
        if (name == "libvpx-vp9") set("row-mt", "1");
    }
    switch (s.videoCodec) {
        case Codec::Png:
            set("pred", BySpeed(speed, "mixed", "sub", "none"));
            break;
        case Codec::Tiff:
            set("compression_algo", speed == EncoderSpeed::Fastest ? "raw" : "lzw");
            break;
        case Codec::Gif:
            set("global_palette", "0");
            if (s.container == ExportContainer::ImageSequence) set("gifimage", "1");
            break;
        case Codec::OpenExr:
            set("compression", BySpeed(speed, "zip16", "zip1", "none"));
            break;
        default:
            break;
    }
    if (const char* profileName = ProfileName(profile)) set("profile", profileName);
    if (IsH264OrHevc(s.videoCodec) && s.videoLevel > 0) set("level", std::to_string(s.videoLevel));
    return options;
}

// Rewrites the colour fields of the stream headers that a hardware encoder may leave out. Any failure
// leaves the output unfiltered.
AVBSFContext* ColorSignallingFilter(AVCodecContext* c, Codec codec, const ColorInfo& color) {
    const AVBitStreamFilter* filter =
        av_bsf_get_by_name(codec == Codec::H264 ? "h264_metadata" : "hevc_metadata");
    AVBSFContext* bsf = nullptr;
    if (filter == nullptr || av_bsf_alloc(filter, &bsf) < 0) return nullptr;
    bsf->time_base_in = c->time_base;
    const bool ok =
        avcodec_parameters_from_context(bsf->par_in, c) >= 0 &&
        av_opt_set_int(bsf->priv_data, "matrix_coefficients", ColorMatrixToAv(color.matrix), 0) >= 0 &&
        av_opt_set_int(bsf->priv_data, "colour_primaries", ColorPrimariesToAv(color.primaries), 0) >= 0 &&
        av_opt_set_int(bsf->priv_data, "transfer_characteristics", ColorTransferToAv(color.transfer), 0) >=
            0 &&
        av_opt_set_int(bsf->priv_data, "video_full_range_flag", color.range == ColorRange::Full ? 1 : 0, 0) >=
            0 &&
        av_bsf_init(bsf) >= 0;
    if (!ok) av_bsf_free(&bsf);
    return bsf;
}

bool IsRgbPixelFormat(int pixelFormat) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    return d != nullptr && (d->flags & AV_PIX_FMT_FLAG_RGB) != 0;
}

// The second-pass statistics belong to the caller of the codec library.
void FreeVideoContext(AVCodecContext** c) {
    if (*c != nullptr) av_freep(&(*c)->stats_in);
    avcodec_free_context(c);
}

// VA-API encoders take pictures in their own surfaces: a pool of them over nv12 or p010, on the graphics
// device's shared VA-API device, which a software adapter never has. Gives the uploaded format.
int AttachHardwareFrames(Encoder::Impl& s, AVCodecContext* c, int depth, int* softwareFormat) {
    if (!s.device || !s.device->capabilities.hardware) return AVERROR(ENODEV);
    AVBufferRef* hardware = detail::AcquireSharedHardwareDevice(std::shared_ptr<const void>(s.device));
    if (hardware == nullptr) return AVERROR(ENODEV);
    AVBufferRef* frames = av_hwframe_ctx_alloc(hardware);
    av_buffer_unref(&hardware);
    if (frames == nullptr) return AVERROR(ENOMEM);
    auto* pool = reinterpret_cast<AVHWFramesContext*>(frames->data);
    pool->format = AV_PIX_FMT_VAAPI;
    pool->sw_format = depth == 10 ? AV_PIX_FMT_P010LE : AV_PIX_FMT_NV12;
    pool->width = c->width;
    pool->height = c->height;
    pool->initial_pool_size = 20;
    const int result = av_hwframe_ctx_init(frames);
    if (result < 0) {
        av_buffer_unref(&frames);
        return result;
    }
    *softwareFormat = pool->sw_format;
    c->hw_frames_ctx = frames;
    return 0;
}

// One candidate: a negative FFmpeg code when it does not open.
int TryCandidate(Encoder::Impl& s, const VideoEncoderChoice& choice, const AVCodec* encoder, int depth) {
    const EncoderSettings& st = s.settings;
    AVCodecContext* c = avcodec_alloc_context3(encoder);
    if (c == nullptr) return AVERROR(ENOMEM);
    c->width = st.width;
    c->height = st.height;
    // FFmpeg's rationals are 32-bit; a rate beyond them is approximated.
    av_reduce(&c->framerate.num, &c->framerate.den, st.frameRate.num, st.frameRate.den, INT_MAX);
    c->time_base = av_inv_q(c->framerate);
    c->pix_fmt = static_cast<AVPixelFormat>(choice.pixelFormat);

    ColorInfo color = ResolveCodecColorInfo(st.videoCodec, st.color, choice.pixelFormat);
    color.bitDepth = static_cast<std::uint8_t>(depth);
    c->color_primaries = static_cast<AVColorPrimaries>(ColorPrimariesToAv(color.primaries));
    c->color_trc = static_cast<AVColorTransferCharacteristic>(ColorTransferToAv(color.transfer));
    c->colorspace = static_cast<AVColorSpace>(ColorMatrixToAv(color.matrix));
    c->color_range = static_cast<AVColorRange>(ColorRangeToAv(color.range));

    const VideoProfile profile = EffectiveProfile(st, depth);
    c->profile = ProfileCode(profile, st.videoCodec);
    if (st.videoLevel > 0) c->level = st.videoLevel;

    if (VideoCodecUsesBitRate(st.videoCodec)) SetRateControl(c, st);
    if (st.videoCodec == Codec::Jpeg) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * (st.speed == EncoderSpeed::HighestQuality ? 2
                                            : st.speed == EncoderSpeed::Balanced     ? 3
                                                                                     : 5);
    }
    if (st.pass == 2) {
        c->flags |= AV_CODEC_FLAG_PASS2;
        c->stats_in = av_strdup(st.passStatistics.c_str());
        if (c->stats_in == nullptr) {
            FreeVideoContext(&c);
            return AVERROR(ENOMEM);
        }
    } else if (st.pass == 1) {
        c->flags |= AV_CODEC_FLAG_PASS1;
    }
    if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    int softwareFormat = -1;
    if (choice.pixelFormat == AV_PIX_FMT_VAAPI) {
        const int attached = AttachHardwareFrames(s, c, depth, &softwareFormat);
        if (attached < 0) {
            FreeVideoContext(&c);
            return attached;
        }
    }
    AVDictionary* options = EncoderOptions(st, choice.name, profile);
    const int result = avcodec_open2(c, encoder, &options);
    av_dict_free(&options);
    if (result < 0) {
        FreeVideoContext(&c);
        return result;
    }
    s.video = c;
    s.pixelFormat = choice.pixelFormat;
    s.softwarePixelFormat = softwareFormat;
    s.encodedColor = color;
    s.hardwareFrames = choice.hardwareFrames;
    s.hardware = choice.hardware;
    s.encoderName = vy::ToWide(choice.name);
    if (s.hardware && IsH264OrHevc(st.videoCodec))
        s.colorFilter = ColorSignallingFilter(c, st.videoCodec, color);
    return 0;
}

bool OpenVideoEncoder(Encoder::Impl& s) {
    const EncoderSettings& st = s.settings;
    const int depth = ResolvedVideoBitDepth(st);
    const std::vector<VideoEncoderChoice> candidates = VideoEncoderCandidates(
        st.videoCodec, depth, st.videoChromaSubsampling, s.device ? s.device->capabilities.name : L"");
    std::string tried;
    int lastCode = AVERROR_ENCODER_NOT_FOUND;
    for (const VideoEncoderChoice& choice : candidates) {
        if (st.requireHardwareEncoder && (!choice.hardware || !st.allowHardwareEncoder)) continue;
        if (choice.hardware && !st.allowHardwareEncoder) continue;
        const AVCodec* encoder = avcodec_find_encoder_by_name(choice.name.c_str());
        if (encoder == nullptr) continue;
        if (!tried.empty()) tried += ", ";
        tried += choice.name;
        const int result = TryCandidate(s, choice, encoder, depth);
        if (result >= 0) return true;
        lastCode = result;
    }
    std::string message;
    if (tried.empty()) {
        message = st.requireHardwareEncoder ? "No hardware encoder for the selected video format is present"
                                            : "No encoder for the selected video format is present";
    } else {
        message =
            std::string(st.requireHardwareEncoder ? "Could not open any selected hardware video encoder ("
                                                  : "Could not open any selected video encoder (") +
            tried + ")";
    }
    return s.Fail(message, lastCode);
}

bool PrepareReadback(Encoder::Impl& s) {
    const EncoderSettings& st = s.settings;
    const int converted = s.ConvertedPixelFormat();
    s.surfaceBitDepth = PixelFormatBitDepth(converted) <= 8 ? 8 : 10;
    const std::int64_t rowBytes = static_cast<std::int64_t>(st.width) * 4;
    s.readbackRowBytes =
        (rowBytes + kReadbackRowAlignment - 1) / kReadbackRowAlignment * kReadbackRowAlignment;
    s.readback = vk::Buffer::Create(s.context, s.readbackRowBytes * st.height, nullptr);
    if (!s.readback) return s.Fail("Could not allocate the encoder readback surface.");
    if (st.videoCodec == Codec::Gif && s.pixelFormat == AV_PIX_FMT_PAL8) return true;
    const AVPixelFormat surface = s.surfaceBitDepth == 8 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_X2BGR10LE;
    s.converter =
        sws_getContext(st.width, st.height, surface, st.width, st.height,
                       static_cast<AVPixelFormat>(s.pixelFormat), SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (s.converter == nullptr) return s.Fail("Could not initialize the export color converter.");
    if (IsRgbPixelFormat(converted)) return true;
    const int space = s.encodedColor.matrix == ColorMatrix::Bt601    ? SWS_CS_ITU601
                      : s.encodedColor.matrix == ColorMatrix::Bt2020 ? SWS_CS_BT2020
                                                                     : SWS_CS_ITU709;
    const int* table = sws_getCoefficients(space);
    const int destinationFull = s.encodedColor.range == ColorRange::Full ? 1 : 0;
    if (sws_setColorspaceDetails(s.converter, table, 1, table, destinationFull, 0, 1 << 16, 1 << 16) < 0) {
        return s.Fail("Could not configure the export color transform.");
    }
    return true;
}

bool CreateVideoStream(Encoder::Impl& s) {
    s.videoStream = avformat_new_stream(s.format, nullptr);
    if (s.videoStream == nullptr) return s.Fail("Could not create the export video stream.");
    s.videoStream->time_base = s.video->time_base;
    s.videoStream->avg_frame_rate = s.video->framerate;
    int result = avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
    if (result < 0) return s.Fail("Could not configure the export video stream", result);
    if (s.colorFilter != nullptr) {
        result = avcodec_parameters_copy(s.videoStream->codecpar, s.colorFilter->par_out);
        if (result < 0) return s.Fail("Could not apply the export color signalling", result);
    }
    return true;
}

bool OpenCaptions(Encoder::Impl& s) {
    const EncoderSettings& st = s.settings;
    const AVCodec* encoder =
        avcodec_find_encoder(st.captionMode == 1 ? AV_CODEC_ID_MOV_TEXT : AV_CODEC_ID_SUBRIP);
    if (encoder == nullptr) return s.Fail("The embedded caption encoder is unavailable.");
    s.caption = avcodec_alloc_context3(encoder);
    if (s.caption == nullptr) return s.Fail("Could not allocate the embedded caption encoder.");
    s.caption->time_base = AVRational{1, 1000};
    s.caption->width = st.width;
    s.caption->height = st.height;
    auto* header = static_cast<std::uint8_t*>(av_mallocz(kCaptionHeaderAllocation));
    if (header == nullptr) return s.Fail("Could not allocate the embedded caption style header.");
    std::memcpy(header, kEmbeddedCaptionAssHeader.data(), kEmbeddedCaptionAssHeader.size());
    s.caption->subtitle_header = header;
    s.caption->subtitle_header_size = static_cast<int>(kEmbeddedCaptionAssHeader.size());
    if (st.captionMode == 1) {
        // The timed-text encoder sizes its text box from these; "width" lands on the context itself.
        av_opt_set_int(s.caption, "width", st.width, AV_OPT_SEARCH_CHILDREN);
        av_opt_set_int(s.caption, "height", st.height, AV_OPT_SEARCH_CHILDREN);
    }
    if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) s.caption->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(s.caption, encoder, nullptr);
    if (result < 0) return s.Fail("Could not open the embedded caption encoder", result);
    s.captionStream = avformat_new_stream(s.format, nullptr);
    if (s.captionStream == nullptr) return s.Fail("Could not create the embedded caption stream.");
    s.captionStream->time_base = AVRational{1, 1000};
    s.captionStream->disposition |= AV_DISPOSITION_DEFAULT;
    result = avcodec_parameters_from_context(s.captionStream->codecpar, s.caption);
    if (result < 0) return s.Fail("Could not configure the embedded caption stream", result);
    return true;
}

void SetMetadata(Encoder::Impl& s) {
    const EncoderMetadata& m = s.settings.metadata;
    av_dict_set(&s.format->metadata, "encoder", kEncoderTag, 0);
    const std::pair<const char*, const std::wstring*> tags[] = {
        {"title", &m.title},      {"artist", &m.creator}, {"comment", &m.description},
        {"copyright", &m.rights}, {"date", &m.date},      {"keywords", &m.keywords},
    };
    for (const auto& [key, value] : tags) {
        if (!value->empty()) av_dict_set(&s.format->metadata, key, vy::ToUtf8(*value).c_str(), 0);
    }
}

// The muxer's options; false when durable fragments are asked of a container that cannot hold them.
bool MuxerOptions(Encoder::Impl& s, AVDictionary** options) {
    const EncoderSettings& st = s.settings;
    if (st.container == ExportContainer::ImageSequence) {
        if (st.exportAsSequence) {
            av_dict_set_int(options, "start_number", st.startNumber, 0);
        } else {
            av_dict_set(options, "update", "1", 0);
        }
    } else if (st.container == ExportContainer::Gif) {
        av_dict_set_int(options, "loop", st.gifLoop, 0);
    }
    if (st.durableFragments) {
        if (st.container != ExportContainer::Mp4 && st.container != ExportContainer::QuickTime) {
            return s.Fail("Durable fragmented recording requires MP4 or QuickTime.");
        }
        s.format->flags |= AVFMT_FLAG_FLUSH_PACKETS;
        av_dict_set(options, "movflags", "empty_moov+default_base_moof+frag_keyframe", 0);
        av_dict_set(options, "frag_duration", "1000000", 0);
    }
    return true;
}

bool OpenOutput(Encoder::Impl& s) {
    const EncoderSettings& st = s.settings;
    // Only a local file, reached as "file:" + path, so a name with a colon stays a file name; the
    // whitelist also holds for the files the image-sequence muxer opens through the context.
    const std::string url = "file:" + st.path.string();
    const std::optional<std::string> muxer = ExportContainerFormatName(st.container);
    int result =
        avformat_alloc_output_context2(&s.format, nullptr, muxer ? muxer->c_str() : nullptr, url.c_str());
    if (result >= 0 && s.format == nullptr) result = AVERROR(ENOMEM);
    if (result < 0) return s.Fail("Could not create the export container", result);
    s.format->protocol_whitelist = av_strdup("file");
    if (s.format->protocol_whitelist == nullptr)
        return s.Fail("Could not create the export container", AVERROR(ENOMEM));
    return true;
}

}  // namespace

void Encoder::Impl::Release() {
    if (audio) audio->Close();
    audio.reset();
    av_bsf_free(&colorFilter);
    sws_freeContext(converter);
    converter = nullptr;
    av_frame_free(&frame);
    av_frame_free(&hardwareFrame);
    av_packet_free(&packet);
    FreeVideoContext(&video);
    avcodec_free_context(&caption);
    if (format != nullptr) {
        if (format->pb != nullptr && (format->oformat->flags & AVFMT_NOFILE) == 0) avio_closep(&format->pb);
        avformat_free_context(format);
        format = nullptr;
    }
    videoStream = nullptr;
    captionStream = nullptr;
    readback.reset();
    readbackRowBytes = 0;
    queue.reset();
    context.reset();
    device.reset();
    settings = EncoderSettings{};
    nextCue = 0;
    encoderName.clear();
    passStats.clear();
    encodedColor = ColorInfo{};
    encodedColor.bitDepth = 8;
    pixelFormat = -1;
    surfaceBitDepth = 8;
    hardwareFrames = false;
    hardware = false;
    softwarePixelFormat = -1;
    headerWritten = false;
    finished = false;
}

bool Encoder::Impl::Fail(std::string_view message, int code) {
    lastError = std::string(message);
    if (code < 0) lastError += ": " + detail::FfmpegErrorText(code);
    return false;
}

bool Encoder::Impl::HasAudio() const {
    return audio && audio->IsOpen();
}

Encoder::Encoder() : impl_(std::make_unique<Impl>()) {
    QuietMediaLibraryLogOnce();
}

Encoder::~Encoder() = default;

bool Encoder::Open(const EncoderSettings& settings, std::shared_ptr<vy::ui::GraphicsDevice> device) {
    Impl& s = *impl_;
    s.Release();
    s.lastError.clear();
    s.timings = EncoderTimings{};
    if (!ValidateEncoderSettings(settings, device != nullptr, &s.lastError)) return false;

    s.settings = settings;
    std::vector<std::int64_t>& forced = s.settings.forcedKeyFrames;
    std::sort(forced.begin(), forced.end());
    forced.erase(std::unique(forced.begin(), forced.end()), forced.end());
    s.device = std::move(device);
    if (s.device) {
        if (auto* native = static_cast<vk::Context*>(s.device->NativeDevice())) {
            // The device holds the process's shared context for its adapter; asking again hands it out.
            auto shared = vk::AcquireSharedContext(native->AdapterId(), nullptr);
            if (shared.get() == native) {
                s.context = std::move(shared);
                s.queue = std::make_unique<vk::Queue>(s.context);
            }
        }
    }
    const bool hasVideo = settings.videoCodec != Codec::None;
    if (hasVideo && (!s.context || !s.queue))
        return s.Fail("The shared GPU does not expose a Vulkan export device.");

    if (!OpenOutput(s)) return false;
    if (hasVideo && (!OpenVideoEncoder(s) || !PrepareReadback(s) || !CreateVideoStream(s))) return false;
    if (settings.exportAudio) {
        s.audio = std::make_unique<detail::AttachedAudioEncoder>();
        AudioEncoderSettings audio;
        audio.codec = settings.audioCodec;
        audio.container = settings.container;
        audio.sampleRate = settings.audioSampleRate;
        audio.channelCount = settings.audioChannelCount;
        audio.bitRate = settings.audioBitRate;
        if (!s.audio->Open(s.format, audio)) return s.Fail(s.audio->LastError());
        if (!hasVideo) s.encoderName = s.audio->EncoderName();
    }
    if ((settings.captionMode == 1 || settings.captionMode == 2) && !OpenCaptions(s)) return false;
    SetMetadata(s);

    if ((s.format->oformat->flags & AVFMT_NOFILE) == 0) {
        AVDictionary* ioOptions = nullptr;
        av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
        const int result = avio_open2(&s.format->pb, s.format->url, AVIO_FLAG_WRITE, nullptr, &ioOptions);
        av_dict_free(&ioOptions);
        if (result < 0) return s.Fail("Could not open the export destination", result);
    }
    AVDictionary* options = nullptr;
    if (!MuxerOptions(s, &options)) {
        av_dict_free(&options);
        return false;
    }
    // The muxer's set-up stamps its own "encoder" tag over ours, so ours goes in after it.
    int result = avformat_init_output(s.format, &options);
    av_dict_free(&options);
    if (result >= 0) {
        av_dict_set(&s.format->metadata, "encoder", kEncoderTag, 0);
        // The MP4 muxer writes its tool tag from this key and its own name otherwise.
        if (settings.container == ExportContainer::Mp4 || settings.container == ExportContainer::QuickTime) {
            av_dict_set(&s.format->metadata, "encoding_tool", kEncoderTag, 0);
        }
        result = avformat_write_header(s.format, nullptr);
    }
    if (result < 0) return s.Fail("Could not write the export header", result);
    s.headerWritten = true;
    if (settings.durableFragments && s.format->pb != nullptr) avio_flush(s.format->pb);

    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (s.softwarePixelFormat >= 0) s.hardwareFrame = av_frame_alloc();
    if (s.frame == nullptr || s.packet == nullptr ||
        (s.softwarePixelFormat >= 0 && s.hardwareFrame == nullptr)) {
        return s.Fail("Could not allocate export frame state.");
    }
    return true;
}

void Encoder::Close() {
    impl_->Release();
}

bool Encoder::IsOpen() const {
    const Impl& s = *impl_;
    return s.format != nullptr && (s.video != nullptr || s.HasAudio()) && s.headerWritten && !s.finished;
}

bool Encoder::HardwareAccelerated() const {
    return IsOpen() && impl_->video != nullptr && impl_->hardware;
}

std::wstring Encoder::EncoderName() const {
    return impl_->encoderName;
}

int Encoder::RequiredSurfaceBitDepth() const {
    return impl_->surfaceBitDepth;
}

ColorInfo Encoder::EncodedColorInfo() const {
    return impl_->video != nullptr ? impl_->encodedColor : impl_->settings.color;
}

std::string Encoder::LastError() const {
    return impl_->lastError;
}

std::string Encoder::VideoPassStats() const {
    return impl_->passStats;
}

std::int64_t Encoder::LastConvertMicros() const {
    return impl_->timings.convertMicros;
}
std::int64_t Encoder::LastPacketMicros() const {
    return impl_->timings.packetMicros;
}
std::int64_t Encoder::LastReadbackMicros() const {
    return impl_->timings.readbackMicros;
}
std::int64_t Encoder::LastColorConvertMicros() const {
    return impl_->timings.colorConvertMicros;
}
std::int64_t Encoder::LastHardwareUploadMicros() const {
    return impl_->timings.hardwareUploadMicros;
}
bool Encoder::LastUsedGpuNv12Conversion() const {
    return impl_->timings.gpuNv12;
}
bool Encoder::LastUsedGpuP010Conversion() const {
    return impl_->timings.gpuP010;
}
bool Encoder::LastUsedDirectVaapiInterop() const {
    return impl_->timings.directVaapi;
}
std::uint64_t Encoder::YuvViewCreations() const {
    return impl_->timings.yuvViewCreations;
}

std::string ExportFinalizeFailureMessage(bool closing) {
    return closing ? "Could not close the export" : "Could not finish the export";
}

}  // namespace kvr::media
