#include "editor/media/EncoderSettings.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

#include "editor/media/CodecLevels.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

namespace kvr::media {

namespace {

using kvr::project::ColorInfo;
using kvr::project::ColorMatrix;
using kvr::project::ColorPrimaries;
using kvr::project::ColorRange;
using kvr::project::ColorTransfer;
using Codec = ExportVideoCodec;

constexpr std::int64_t kMaximumXmpBytes = 16'777'216;
constexpr char kInvalidSettings[] = "The export encoder settings are invalid.";

struct SoftwareEncoder {
    const char* name;
    AVPixelFormat eightBit;
    AVPixelFormat tenBit;
};

// Codecs 3 to 26; H.264 and HEVC have their own list.
constexpr std::array<SoftwareEncoder, 24> kSoftwareEncoders = {{
    {"prores_ks", AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV422P10LE},
    {"dnxhd", AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV422P},
    {"ffv1", AV_PIX_FMT_BGRA, AV_PIX_FMT_BGRA},
    {"libsvtav1", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P10LE},
    {"libvpx-vp9", AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},  // by chroma
    {"libvpx", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P},
    {"libtheora", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P},
    {"mpeg2video", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P},
    {"mpeg1video", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P},
    {"mpeg4", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P},
    {"mjpeg", AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},  // by chroma
    {"huffyuv", AV_PIX_FMT_BGRA, AV_PIX_FMT_BGRA},
    {"utvideo", AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV422P},
    {"qtrle", AV_PIX_FMT_ARGB, AV_PIX_FMT_ARGB},
    {"cfhd", AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV422P10LE},
    {"jpeg2000", AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV422P10LE},
    {"bmp", AV_PIX_FMT_BGRA, AV_PIX_FMT_BGRA},
    {"dpx", AV_PIX_FMT_GBRP10LE, AV_PIX_FMT_GBRP10LE},
    {"gif", AV_PIX_FMT_PAL8, AV_PIX_FMT_PAL8},
    {"mjpeg", AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUVJ444P},
    {"exr", AV_PIX_FMT_GBRPF32LE, AV_PIX_FMT_GBRPF32LE},
    {"png", AV_PIX_FMT_RGBA, AV_PIX_FMT_RGBA},
    {"targa", AV_PIX_FMT_BGRA, AV_PIX_FMT_BGRA},
    {"tiff", AV_PIX_FMT_RGBA, AV_PIX_FMT_RGBA},
}};

template <typename Enum>
bool In(Enum value, std::initializer_list<Enum> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool IsH264OrHevc(Codec codec) {
    return codec == Codec::H264 || codec == Codec::Hevc;
}

// Frame size in the codec's units: macroblocks for H.264, luma samples for HEVC.
struct FrameUnits {
    std::uint64_t w = 0;
    std::uint64_t h = 0;
    std::uint64_t size() const { return w * h; }
};

FrameUnits UnitsFor(Codec codec, int width, int height) {
    if (codec == Codec::H264) {
        return {static_cast<std::uint64_t>((width + 15) / 16),
                static_cast<std::uint64_t>((height + 15) / 16)};
    }
    return {static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)};
}

bool FitsSizeAndRate(const CodecLevelLimits& limits, const FrameUnits& units, vy::Rational frameRate) {
    const std::uint64_t s = units.size();
    if (s > limits.maxFrameSize) return false;
    if (units.w * units.w > 8 * limits.maxFrameSize || units.h * units.h > 8 * limits.maxFrameSize)
        return false;
    return static_cast<double>(frameRate.num) * static_cast<double>(s) <=
           static_cast<double>(frameRate.den) * static_cast<double>(limits.maxRate);
}

std::uint64_t BitRateFactor(Codec codec, VideoProfile profile) {
    return codec == Codec::H264 && profile == VideoProfile::High ? 1250 : 1000;
}

bool FitsBitRate(const CodecLevelLimits& limits, std::int64_t bitRate, std::uint64_t factor) {
    return bitRate <= 0 || static_cast<std::uint64_t>(bitRate) <= limits.maxBitRate * factor;
}

bool IsRgbFormat(int pixelFormat) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    return descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_RGB) != 0;
}

bool CaptionsValid(const EncoderSettings& s) {
    if (s.captionMode == 0) return s.captionCues.empty();
    const bool hasVideo = s.videoCodec != Codec::None;
    if (s.captionMode == 1) {
        if (!hasVideo || !In(s.container, {ExportContainer::Mp4, ExportContainer::QuickTime})) return false;
    } else if (s.captionMode == 2) {
        if (!hasVideo || s.container != ExportContainer::Matroska) return false;
    } else {
        return false;
    }
    if (s.captionCues.empty()) return false;
    std::int64_t previousStart = 0;
    for (const EncoderSubtitleCue& cue : s.captionCues) {
        if (cue.start < 0 || cue.end <= cue.start || cue.text.empty() || cue.start < previousStart)
            return false;
        previousStart = cue.start;
    }
    return true;
}

bool AnyMetadata(const EncoderMetadata& m) {
    return !m.title.empty() || !m.creator.empty() || !m.description.empty() || !m.rights.empty() ||
           !m.date.empty() || !m.keywords.empty() || !m.xmpPacket.empty();
}

bool SettingsValid(const EncoderSettings& s, bool hasGraphicsDevice) {
    const Codec v = s.videoCodec;
    const bool hasVideo = v != Codec::None;
    if (!CaptionsValid(s)) return false;
    if ((!hasVideo && !s.exportAudio) || s.path.empty()) return false;
    if (AnyMetadata(s.metadata) &&
        !In(s.container,
            {ExportContainer::Mp4, ExportContainer::QuickTime, ExportContainer::Matroska,
             ExportContainer::Wave, ExportContainer::WebM, ExportContainer::Ogg, ExportContainer::Avi,
             ExportContainer::Mp3, ExportContainer::Flac, ExportContainer::Opus})) {
        return false;
    }
    bool stillSequence = false;
    if (!s.metadata.xmpPacket.empty()) {
        if (!In(s.container, {ExportContainer::Mp4, ExportContainer::QuickTime})) return false;
        if (static_cast<std::int64_t>(s.metadata.xmpPacket.size()) > kMaximumXmpBytes) return false;
    } else if (s.container == ExportContainer::ImageSequence) {
        if (s.exportAudio || v < Codec::Bmp || v > Codec::Tiff) return false;
        stillSequence = true;
    }
    if (!stillSequence) {
        if (s.exportAsSequence) return false;
        if (s.container == ExportContainer::Gif) {
            if (s.exportAudio || v != Codec::Gif || s.gifLoop < -1 || s.gifColors < 2 || s.gifColors > 256) {
                return false;
            }
        } else if (!hasVideo) {
            return true;
        }
    }
    if (s.width <= 0 || s.height <= 0 || s.frameRate.num == 0 || s.frameRate.den == 0 || !hasGraphicsDevice) {
        return false;
    }
    if (s.videoRateControl == VideoRateControl::Cbr &&
        (!In(v, {Codec::H264, Codec::Hevc, Codec::Vp9, Codec::Vp8, Codec::Theora, Codec::Mpeg2, Codec::Mpeg1,
                 Codec::Mpeg4}) ||
         s.videoMaximumBitRate != 0)) {
        return false;
    }
    if (s.videoProfile != VideoProfile::Auto) {
        if (v == Codec::Hevc) {
            if (!In(s.videoProfile, {VideoProfile::Main, VideoProfile::Main10})) return false;
        } else if (v == Codec::H264) {
            if (!In(s.videoProfile, {VideoProfile::Baseline, VideoProfile::Main, VideoProfile::High}))
                return false;
        } else {
            return false;
        }
    }
    if (!VideoLevelSupported(v, s.videoLevel)) return false;
    const std::int64_t deliveryRate = s.videoMaximumBitRate > 0 ? s.videoMaximumBitRate : s.videoBitRate;
    if (!VideoLevelSupportsDelivery(v, s.videoLevel, s.width, s.height, s.frameRate, s.videoProfile,
                                    deliveryRate)) {
        return false;
    }
    if (s.videoBitDepth != 0 &&
        ((s.videoBitDepth != 8 && s.videoBitDepth != 10) || !In(v, {Codec::Hevc, Codec::Av1, Codec::Vp9}))) {
        return false;
    }
    if (s.videoChromaSubsampling != VideoChromaSubsampling::Auto && !In(v, {Codec::Mjpeg, Codec::Vp9}))
        return false;
    if (s.requireHardwareEncoder && !s.allowHardwareEncoder) return false;
    if (s.pass != 0) {
        if ((s.pass != 1 && s.pass != 2) ||
            !In(v, {Codec::Vp9, Codec::Vp8, Codec::Theora, Codec::Mpeg2, Codec::Mpeg1, Codec::Mpeg4})) {
            return false;
        }
        if (s.pass == 2 && s.passStatistics.empty()) return false;
    }
    if (v == Codec::Hevc) {
        const int depth = ResolvedVideoBitDepth(s);
        if (depth == 10 && (!s.allowHardwareEncoder || s.videoProfile == VideoProfile::Main)) return false;
        if (depth == 8 && s.videoProfile == VideoProfile::Main10) return false;
    }
    if (s.videoMaximumBitRate != 0 &&
        (In(v, {Codec::ProRes, Codec::DnxHr, Codec::Ffv1, Codec::Av1, Codec::Theora}) || v > Codec::Mpeg4 ||
         s.videoMaximumBitRate < s.videoBitRate)) {
        return false;
    }
    if (s.keyFrameDistance != 0 && !In(v, {Codec::H264, Codec::Hevc, Codec::Av1, Codec::Vp9, Codec::Vp8,
                                           Codec::Theora, Codec::Mpeg2, Codec::Mpeg1, Codec::Mpeg4})) {
        return false;
    }
    return true;
}

}  // namespace

std::vector<VideoEncoderChoice> VideoEncoderCandidates(ExportVideoCodec codec, int bitDepth,
                                                       VideoChromaSubsampling chroma, std::wstring_view) {
    const bool tenBit = bitDepth >= 10;
    const auto pick = [tenBit](AVPixelFormat eight, AVPixelFormat ten) { return tenBit ? ten : eight; };
    std::vector<VideoEncoderChoice> choices;
    if (IsH264OrHevc(codec)) {
        // Hardware first: VA-API takes its own surfaces (uploaded), NVENC takes nv12 / p010le; libx265
        // takes neither of those, so it gets planar 4:2:0.
        const bool h264 = codec == Codec::H264;
        choices.push_back({h264 ? "h264_vaapi" : "hevc_vaapi", true, AV_PIX_FMT_VAAPI});
        choices.push_back(
            {h264 ? "h264_nvenc" : "hevc_nvenc", true, pick(AV_PIX_FMT_NV12, AV_PIX_FMT_P010LE)});
        if (h264) {
            choices.push_back({"libx264", false, pick(AV_PIX_FMT_NV12, AV_PIX_FMT_YUV420P10LE)});
        } else {
            choices.push_back({"libx265", false, pick(AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P10LE)});
        }
        return choices;
    }
    if (codec < Codec::ProRes || codec > Codec::Tiff) return choices;
    const SoftwareEncoder& encoder = kSoftwareEncoders[static_cast<std::size_t>(codec) - 3];
    AVPixelFormat format = pick(encoder.eightBit, encoder.tenBit);
    if (codec == Codec::Vp9 || codec == Codec::Mjpeg) {
        if (chroma == VideoChromaSubsampling::Auto) {
            chroma = codec == Codec::Mjpeg ? VideoChromaSubsampling::Yuv422 : VideoChromaSubsampling::Yuv420;
        }
        if (codec == Codec::Mjpeg) {
            format = chroma == VideoChromaSubsampling::Yuv420   ? AV_PIX_FMT_YUVJ420P
                     : chroma == VideoChromaSubsampling::Yuv444 ? AV_PIX_FMT_YUVJ444P
                                                                : AV_PIX_FMT_YUVJ422P;
        } else {
            format =
                chroma == VideoChromaSubsampling::Yuv422   ? pick(AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV422P10LE)
                : chroma == VideoChromaSubsampling::Yuv444 ? pick(AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUV444P10LE)
                                                           : pick(AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P10LE);
        }
    }
    choices.push_back({encoder.name, false, format});
    return choices;
}

bool VideoCodecUsesBitRate(ExportVideoCodec codec) {
    return In(codec, {Codec::H264, Codec::Hevc, Codec::Av1, Codec::Vp9, Codec::Vp8, Codec::Theora,
                      Codec::Mpeg2, Codec::Mpeg1, Codec::Mpeg4, Codec::Mjpeg});
}

std::optional<std::string> ExportContainerFormatName(ExportContainer container) {
    static constexpr std::array<const char*, 15> kNames = {"mp4",  "mov",  "mxf",  "matroska", "wav",
                                                           "adts", "webm", "ogg",  "avi",      "mpeg",
                                                           "mp3",  "flac", "opus", "image2",   "gif"};
    const auto index = static_cast<std::size_t>(container);
    if (index >= kNames.size()) return std::nullopt;
    return kNames[index];
}

std::optional<std::string> ExportAudioCodecName(ExportAudioCodec codec) {
    static constexpr std::array<const char*, 7> kNames = {"aac",        "pcm_s16le", "libopus", "libvorbis",
                                                          "libmp3lame", "flac",      "mp2"};
    const auto index = static_cast<std::size_t>(codec);
    if (index < 1 || index > kNames.size()) return std::nullopt;
    return kNames[index - 1];
}

bool VideoLevelSupported(ExportVideoCodec codec, int level) {
    if (level == 0) return true;
    if (level < 0) return false;
    if (codec == Codec::H264) return FindH264LevelLimits(static_cast<std::uint32_t>(level)) != nullptr;
    if (codec == Codec::Hevc) return FindHevcLevelLimits(static_cast<std::uint32_t>(level)) != nullptr;
    return false;
}

bool VideoLevelSupportsDelivery(ExportVideoCodec codec, int level, int width, int height,
                                vy::Rational frameRate, VideoProfile profile, std::int64_t bitRate) {
    if (level == 0) return true;
    if (!VideoLevelSupported(codec, level)) return false;
    const CodecLevelLimits* limits = codec == Codec::H264
                                         ? FindH264LevelLimits(static_cast<std::uint32_t>(level))
                                         : FindHevcLevelLimits(static_cast<std::uint32_t>(level));
    if (width <= 0 || height <= 0 || frameRate.num == 0) return true;
    if (frameRate.num <= 0 || frameRate.den <= 0) return false;
    return FitsSizeAndRate(*limits, UnitsFor(codec, width, height), frameRate) &&
           FitsBitRate(*limits, bitRate, BitRateFactor(codec, profile));
}

int MinimumVideoLevelForDelivery(ExportVideoCodec codec, int width, int height, vy::Rational frameRate,
                                 VideoProfile profile, std::int64_t bitRate) {
    if (width <= 0 || height <= 0 || frameRate.num == 0 || !IsH264OrHevc(codec)) return 0;
    if (frameRate.num <= 0 || frameRate.den <= 0) return -1;
    const FrameUnits units = UnitsFor(codec, width, height);
    const std::uint64_t factor = BitRateFactor(codec, profile);
    const std::span<const CodecLevelLimits> table =
        codec == Codec::H264 ? std::span<const CodecLevelLimits>(kH264LevelLimits) : kHevcLevelLimits;
    for (const CodecLevelLimits& limits : table) {
        if (FitsSizeAndRate(limits, units, frameRate) && FitsBitRate(limits, bitRate, factor)) {
            return static_cast<int>(limits.level);
        }
    }
    if (codec == Codec::Hevc || units.size() > kH264Level62.maxFrameSize) return -1;
    const std::uint64_t squareLimit = 8 * kH264Level62.maxFrameSize;
    const std::int64_t level62BitRate = profile == VideoProfile::High ? 1'000'000'000 : 800'000'000;
    if (units.w * units.w <= squareLimit && units.h * units.h <= squareLimit &&
        static_cast<double>(frameRate.num) * static_cast<double>(units.size()) <=
            static_cast<double>(frameRate.den) * static_cast<double>(kH264Level62.maxRate) &&
        (bitRate <= 0 || bitRate <= level62BitRate)) {
        return static_cast<int>(kH264Level62.level);
    }
    return -1;
}

int PixelFormatBitDepth(int pixelFormat) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    if (descriptor == nullptr) return 8;
    int depth = 8;
    for (int i = 0; i < descriptor->nb_components; ++i) depth = std::max(depth, descriptor->comp[i].depth);
    return depth;
}

int ColorTransferToAv(ColorTransfer transfer) {
    switch (transfer) {
        case ColorTransfer::Srgb:
            return AVCOL_TRC_IEC61966_2_1;
        case ColorTransfer::Bt1886:
            return AVCOL_TRC_BT709;
        case ColorTransfer::Gamma22:
            return AVCOL_TRC_GAMMA22;
        case ColorTransfer::Linear:
            return AVCOL_TRC_LINEAR;
        case ColorTransfer::Pq:
            return AVCOL_TRC_SMPTE2084;
        case ColorTransfer::Hlg:
            return AVCOL_TRC_ARIB_STD_B67;
        default:
            return AVCOL_TRC_UNSPECIFIED;
    }
}

int ColorMatrixToAv(ColorMatrix matrix) {
    switch (matrix) {
        case ColorMatrix::Rgb:
            return AVCOL_SPC_RGB;
        case ColorMatrix::Bt601:
            return AVCOL_SPC_SMPTE170M;
        case ColorMatrix::Bt709:
            return AVCOL_SPC_BT709;
        case ColorMatrix::Bt2020:
            return AVCOL_SPC_BT2020_NCL;
        default:
            return AVCOL_SPC_UNSPECIFIED;
    }
}

int ColorPrimariesToAv(ColorPrimaries primaries) {
    switch (primaries) {
        case ColorPrimaries::Bt601:
            return AVCOL_PRI_SMPTE170M;
        case ColorPrimaries::Bt709:
            return AVCOL_PRI_BT709;
        case ColorPrimaries::Bt2020:
            return AVCOL_PRI_BT2020;
        case ColorPrimaries::Dcip3:
            return AVCOL_PRI_SMPTE432;
        default:
            return AVCOL_PRI_UNSPECIFIED;
    }
}

int ColorRangeToAv(ColorRange range) {
    switch (range) {
        case ColorRange::Limited:
            return AVCOL_RANGE_MPEG;
        case ColorRange::Full:
            return AVCOL_RANGE_JPEG;
        default:
            return AVCOL_RANGE_UNSPECIFIED;
    }
}

ColorInfo ResolveCodecColorInfo(ExportVideoCodec codec, const ColorInfo& color, int pixelFormat) {
    ColorInfo out;
    if (IsRgbFormat(pixelFormat)) {
        out.matrix = ColorMatrix::Rgb;
        out.range = ColorRange::Full;
    } else {
        const bool known = In(color.matrix, {ColorMatrix::Bt601, ColorMatrix::Bt709, ColorMatrix::Bt2020});
        out.matrix = known ? color.matrix : ColorMatrix::Bt709;
        const bool fullFormat = pixelFormat == AV_PIX_FMT_YUVJ420P || pixelFormat == AV_PIX_FMT_YUVJ422P ||
                                pixelFormat == AV_PIX_FMT_YUVJ444P;
        out.range = fullFormat || color.range == ColorRange::Full ? ColorRange::Full : ColorRange::Limited;
    }
    if (codec == Codec::Mjpeg || codec == Codec::Jpeg) {
        out.matrix = ColorMatrix::Bt601;
        out.range = ColorRange::Full;
    }
    out.transfer = color.transfer == ColorTransfer::Auto ? ColorTransfer::Bt1886 : color.transfer;
    out.primaries = color.primaries == ColorPrimaries::Auto ? ColorPrimaries::Bt709 : color.primaries;
    out.bitDepth = static_cast<std::uint8_t>(PixelFormatBitDepth(pixelFormat));
    return out;
}

ColorInfo DeliveredColorInfo(ExportVideoCodec codec, const ColorInfo& color) {
    if (codec == Codec::None) return ColorInfo{};
    const bool tenBit =
        (In(codec, {Codec::Hevc, Codec::Av1, Codec::Vp9}) && color.bitDepth >= 10) ||
        In(codec, {Codec::ProRes, Codec::CineForm, Codec::Jpeg2000, Codec::Dpx, Codec::OpenExr});
    const int depth = tenBit ? 10 : 8;
    const std::vector<VideoEncoderChoice> candidates =
        VideoEncoderCandidates(codec, depth, VideoChromaSubsampling::Auto, {});
    if (candidates.empty()) return color;
    ColorInfo out = ResolveCodecColorInfo(codec, color, candidates.front().pixelFormat);
    out.bitDepth = static_cast<std::uint8_t>(depth);
    return out;
}

int ResolvedVideoBitDepth(const EncoderSettings& settings) {
    if (settings.videoBitDepth == 8 || settings.videoBitDepth == 10) return settings.videoBitDepth;
    const Codec v = settings.videoCodec;
    if (settings.videoProfile == VideoProfile::Main10) return 10;
    if (In(v, {Codec::Hevc, Codec::Av1, Codec::Vp9}) && settings.color.bitDepth > 9) return 10;
    if (In(v, {Codec::ProRes, Codec::CineForm, Codec::Jpeg2000, Codec::Dpx, Codec::OpenExr})) return 10;
    return 8;
}

bool ValidateEncoderSettings(const EncoderSettings& settings, bool hasGraphicsDevice, std::string* error) {
    if (SettingsValid(settings, hasGraphicsDevice)) return true;
    if (error) *error = kInvalidSettings;
    return false;
}

}  // namespace kvr::media
