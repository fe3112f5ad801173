#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/MediaItem.h"
#include "framework/core/TimeBase.h"

namespace kvr::media {

enum class ExportContainer : std::uint32_t {
    Mp4 = 0,
    QuickTime = 1,
    Mxf = 2,
    Matroska = 3,
    Wave = 4,
    Adts = 5,
    WebM = 6,
    Ogg = 7,
    Avi = 8,
    MpegProgram = 9,
    Mp3 = 10,
    Flac = 11,
    Opus = 12,
    ImageSequence = 13,
    Gif = 14
};

enum class ExportVideoCodec : std::uint32_t {
    None = 0,
    H264 = 1,
    Hevc = 2,
    ProRes = 3,
    DnxHr = 4,
    Ffv1 = 5,
    Av1 = 6,
    Vp9 = 7,
    Vp8 = 8,
    Theora = 9,
    Mpeg2 = 10,
    Mpeg1 = 11,
    Mpeg4 = 12,
    Mjpeg = 13,
    HuffYuv = 14,
    UtVideo = 15,
    QtRle = 16,
    CineForm = 17,
    Jpeg2000 = 18,
    Bmp = 19,
    Dpx = 20,
    Gif = 21,
    Jpeg = 22,
    OpenExr = 23,
    Png = 24,
    Targa = 25,
    Tiff = 26
};

enum class ExportAudioCodec : std::uint32_t {
    None = 0,
    Aac = 1,
    Pcm = 2,
    Opus = 3,
    Vorbis = 4,
    Mp3 = 5,
    Flac = 6,
    Mp2 = 7
};

enum class EncoderSpeed : std::uint32_t { Fastest = 0, Balanced = 1, HighestQuality = 2 };
enum class VideoRateControl : std::uint32_t { Vbr = 0, Vbr2Pass = 1, Cbr = 2 };
enum class VideoProfile : std::uint32_t { Auto = 0, Baseline = 1, Main = 2, Main10 = 3, High = 4 };
enum class VideoChromaSubsampling : std::uint32_t { Auto = 0, Yuv420 = 1, Yuv422 = 2, Yuv444 = 3 };
enum class GifDither : std::uint32_t { None = 0, Bayer = 1, FloydSteinberg = 2 };
enum class VideoEncodingPerformance : std::uint32_t { Hardware = 0, Software = 1 };

struct EncoderMetadata {
    std::wstring title;
    std::wstring creator;
    std::wstring description;
    std::wstring rights;
    std::wstring date;
    std::wstring keywords;
    std::string xmpPacket;  // UTF-8
};

struct EncoderSubtitleCue {
    std::int64_t start = 0;  // ticks of vy::kTicksPerSecond
    std::int64_t end = 0;
    std::wstring text;
};

struct EncoderSettings {
    std::filesystem::path path;
    std::int32_t width = 0;
    std::int32_t height = 0;
    vy::Rational frameRate{24, 1};
    ExportVideoCodec videoCodec = ExportVideoCodec::H264;
    ExportAudioCodec audioCodec = ExportAudioCodec::Aac;
    ExportContainer container = ExportContainer::Mp4;
    EncoderSpeed speed = EncoderSpeed::Fastest;
    std::int64_t videoBitRate = 20'000'000;
    VideoRateControl videoRateControl = VideoRateControl::Vbr;
    std::int32_t pass = 0;  // 0 single, 1 first of two, 2 second
    std::string passStatistics;
    VideoProfile videoProfile = VideoProfile::Auto;
    std::int32_t videoLevel = 0;
    std::int32_t videoBitDepth = 0;
    VideoChromaSubsampling videoChromaSubsampling = VideoChromaSubsampling::Auto;
    std::int64_t videoMaximumBitRate = 0;
    std::int32_t keyFrameDistance = 0;
    std::vector<std::int64_t> forcedKeyFrames;
    bool exportAsSequence = false;
    std::int32_t startNumber = 0;
    bool exportAudio = true;
    std::int32_t audioSampleRate = 48000;
    std::int32_t audioChannelCount = 2;
    std::int64_t audioBitRate = 320'000;
    bool allowHardwareEncoder = true;
    bool requireHardwareEncoder = false;
    bool durableFragments = false;
    EncoderMetadata metadata;
    std::uint32_t captionMode = 0;  // 0 none, 1 MPEG-4 timed text, 2 SubRip
    std::vector<EncoderSubtitleCue> captionCues;
    std::int32_t gifLoop = 0;
    std::int32_t gifColors = 256;
    GifDither gifDither = GifDither::FloydSteinberg;
    kvr::project::ColorInfo color{kvr::project::ColorMatrix::Bt709, kvr::project::ColorRange::Limited,
                                  kvr::project::ColorTransfer::Bt1886, kvr::project::ColorPrimaries::Bt709,
                                  8};
};

struct VideoEncoderChoice {
    std::string name;
    bool hardware = false;
    int pixelFormat = -1;  // AVPixelFormat
    bool hardwareFrames = false;
    bool trustedWithoutTrial = false;
};

std::vector<VideoEncoderChoice> VideoEncoderCandidates(ExportVideoCodec codec, int bitDepth,
                                                       VideoChromaSubsampling chroma,
                                                       std::wstring_view adapterName);
bool VideoCodecUsesBitRate(ExportVideoCodec codec);
std::optional<std::string> ExportContainerFormatName(ExportContainer container);
std::optional<std::string> ExportAudioCodecName(ExportAudioCodec codec);

bool VideoLevelSupported(ExportVideoCodec codec, int level);
bool VideoLevelSupportsDelivery(ExportVideoCodec codec, int level, int width, int height,
                                vy::Rational frameRate, VideoProfile profile, std::int64_t bitRate);
// The lowest admitting level; 0 when the question cannot be asked, -1 when none suffices.
int MinimumVideoLevelForDelivery(ExportVideoCodec codec, int width, int height, vy::Rational frameRate,
                                 VideoProfile profile, std::int64_t bitRate);

int PixelFormatBitDepth(int pixelFormat);
int ColorTransferToAv(kvr::project::ColorTransfer transfer);
int ColorMatrixToAv(kvr::project::ColorMatrix matrix);
int ColorPrimariesToAv(kvr::project::ColorPrimaries primaries);
int ColorRangeToAv(kvr::project::ColorRange range);

// What the encoder writes for this codec and pixel format.
kvr::project::ColorInfo ResolveCodecColorInfo(ExportVideoCodec codec, const kvr::project::ColorInfo& color,
                                              int pixelFormat);
kvr::project::ColorInfo DeliveredColorInfo(ExportVideoCodec codec, const kvr::project::ColorInfo& color);

int ResolvedVideoBitDepth(const EncoderSettings& settings);
// Whether the encoder accepts the record; a refusal gives "The export encoder settings are invalid."
bool ValidateEncoderSettings(const EncoderSettings& settings, bool hasGraphicsDevice,
                             std::string* error = nullptr);

}  // namespace kvr::media
