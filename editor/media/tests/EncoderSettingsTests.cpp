#include "editor/media/EncoderSettings.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "editor/media/CodecLevels.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

using namespace kvr::media;
using kvr::project::ColorInfo;
using kvr::project::ColorMatrix;
using kvr::project::ColorPrimaries;
using kvr::project::ColorRange;
using kvr::project::ColorTransfer;

TEST(CodecLevels, LimitsNeverFallAsTheLevelRises) {
    const auto check = [](std::span<const CodecLevelLimits> table, const char* label) {
        for (std::size_t i = 1; i < table.size(); ++i) {
            const CodecLevelLimits& a = table[i - 1];
            const CodecLevelLimits& b = table[i];
            EXPECT_LT(a.level, b.level) << label << " " << b.level;
            EXPECT_LE(a.maxFrameSize, b.maxFrameSize) << label << " " << b.level;
            EXPECT_LE(a.maxRate, b.maxRate) << label << " " << b.level;
            EXPECT_LE(a.maxBitRate, b.maxBitRate) << label << " " << b.level;
            EXPECT_LE(a.maxDpbSize, b.maxDpbSize) << label << " " << b.level;
        }
    };
    std::vector<CodecLevelLimits> h264(std::begin(kH264LevelLimits), std::end(kH264LevelLimits));
    h264.push_back(kH264Level62);
    check(h264, "H.264");
    check(kHevcLevelLimits, "HEVC");
    EXPECT_EQ(std::size(kH264LevelLimits), 18u);
    EXPECT_EQ(std::size(kHevcLevelLimits), 13u);
}

TEST(EncoderLevels, LowestLevelFollowsSizeRateAndBitRate) {
    struct Case {
        const char* label;
        ExportVideoCodec codec;
        int width, height;
        vy::Rational rate;
        VideoProfile profile;
        std::int64_t bitRate;
        int level;
    };
    const Case cases[] = {
        {"1080p30 H.264 without a bit rate",
         ExportVideoCodec::H264,
         1920,
         1080,
         {30, 1},
         VideoProfile::Auto,
         0,
         40},
        {"1080p30 H.264 main at 30 Mb/s",
         ExportVideoCodec::H264,
         1920,
         1080,
         {30, 1},
         VideoProfile::Main,
         30'000'000,
         41},
        {"1080p30 H.264 high at 30 Mb/s",
         ExportVideoCodec::H264,
         1920,
         1080,
         {30, 1},
         VideoProfile::High,
         30'000'000,
         41},
        {"1080p30 H.264 main at 22 Mb/s",
         ExportVideoCodec::H264,
         1920,
         1080,
         {30, 1},
         VideoProfile::Main,
         22'000'000,
         41},
        {"1080p30 H.264 high at 22 Mb/s",
         ExportVideoCodec::H264,
         1920,
         1080,
         {30, 1},
         VideoProfile::High,
         22'000'000,
         40},
        {"2160p60 HEVC", ExportVideoCodec::Hevc, 3840, 2160, {60, 1}, VideoProfile::Auto, 0, 153},
        {"2160p120 HEVC", ExportVideoCodec::Hevc, 3840, 2160, {120, 1}, VideoProfile::Auto, 0, 156},
        {"8K at 120 in H.264 needs 6.2",
         ExportVideoCodec::H264,
         7680,
         4320,
         {120, 1},
         VideoProfile::Auto,
         0,
         62},
        {"8K at 240 in H.264 has no level",
         ExportVideoCodec::H264,
         7680,
         4320,
         {240, 1},
         VideoProfile::Auto,
         0,
         -1},
        {"a frame too large for H.264",
         ExportVideoCodec::H264,
         16384,
         16384,
         {1, 1},
         VideoProfile::Auto,
         0,
         -1},
        {"2160p HEVC at 1 Gb/s has no level",
         ExportVideoCodec::Hevc,
         3840,
         2160,
         {30, 1},
         VideoProfile::Auto,
         1'000'000'000,
         -1},
        {"a zero frame rate cannot be asked",
         ExportVideoCodec::H264,
         1920,
         1080,
         {0, 1},
         VideoProfile::Auto,
         0,
         0},
        {"a negative frame rate fits nothing",
         ExportVideoCodec::H264,
         1920,
         1080,
         {-30, 1},
         VideoProfile::Auto,
         0,
         -1},
        {"another codec cannot be asked",
         ExportVideoCodec::Vp9,
         1920,
         1080,
         {30, 1},
         VideoProfile::Auto,
         0,
         0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MinimumVideoLevelForDelivery(c.codec, c.width, c.height, c.rate, c.profile, c.bitRate),
                  c.level)
            << c.label;
    }
}

TEST(EncoderLevels, LevelChecksAdmitOnlyWhatFits) {
    struct Case {
        const char* label;
        ExportVideoCodec codec;
        int level;
        int width, height;
        vy::Rational rate;
        VideoProfile profile;
        std::int64_t bitRate;
        bool supported;
    };
    const Case cases[] = {
        {"automatic always", ExportVideoCodec::ProRes, 0, 1920, 1080, {30, 1}, VideoProfile::Auto, 0, true},
        {"4.0 admits 1080p30", ExportVideoCodec::H264, 40, 1920, 1080, {30, 1}, VideoProfile::Auto, 0, true},
        {"4.0 admits 25 Mb/s in high",
         ExportVideoCodec::H264,
         40,
         1920,
         1080,
         {30, 1},
         VideoProfile::High,
         25'000'000,
         true},
        {"4.0 refuses 25 Mb/s in main",
         ExportVideoCodec::H264,
         40,
         1920,
         1080,
         {30, 1},
         VideoProfile::Main,
         25'000'000,
         false},
        {"3.1 refuses 1080p", ExportVideoCodec::H264, 31, 1920, 1080, {30, 1}, VideoProfile::Auto, 0, false},
        {"6.2 is a level of H.264",
         ExportVideoCodec::H264,
         62,
         7680,
         4320,
         {120, 1},
         VideoProfile::Auto,
         0,
         true},
        {"a long thin frame breaks the square rule",
         ExportVideoCodec::H264,
         40,
         8192,
         16,
         {1, 1},
         VideoProfile::Auto,
         0,
         false},
        {"no size yet", ExportVideoCodec::Hevc, 30, 0, 0, {30, 1}, VideoProfile::Auto, 0, true},
        {"a zero frame rate", ExportVideoCodec::H264, 40, 1920, 1080, {0, 1}, VideoProfile::Auto, 0, true},
        {"a negative frame rate",
         ExportVideoCodec::H264,
         40,
         1920,
         1080,
         {-30, 1},
         VideoProfile::Auto,
         0,
         false},
        {"HEVC 4.1 in thirtieths is not 41",
         ExportVideoCodec::Hevc,
         41,
         1920,
         1080,
         {30, 1},
         VideoProfile::Auto,
         0,
         false},
        {"a level on another codec",
         ExportVideoCodec::Vp9,
         40,
         1920,
         1080,
         {30, 1},
         VideoProfile::Auto,
         0,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            VideoLevelSupportsDelivery(c.codec, c.level, c.width, c.height, c.rate, c.profile, c.bitRate),
            c.supported)
            << c.label;
    }
    EXPECT_FALSE(VideoLevelSupported(ExportVideoCodec::Hevc, 41));
    EXPECT_TRUE(VideoLevelSupported(ExportVideoCodec::Hevc, 123));
    EXPECT_TRUE(VideoLevelSupported(ExportVideoCodec::ProRes, 0));
    EXPECT_FALSE(VideoLevelSupported(ExportVideoCodec::ProRes, 40));
    EXPECT_FALSE(VideoLevelSupported(ExportVideoCodec::H264, 15));
}

TEST(EncoderCandidates, EachCodecNamesItsEncodersAndPixelFormats) {
    struct Case {
        const char* label;
        ExportVideoCodec codec;
        int bitDepth;
        VideoChromaSubsampling chroma;
        std::vector<std::pair<std::string, int>> encoders;  // name, pixel format
        int hardwareCount;
    };
    const Case cases[] = {
        {"H.264 8-bit",
         ExportVideoCodec::H264,
         8,
         VideoChromaSubsampling::Auto,
         {{"h264_vaapi", AV_PIX_FMT_VAAPI}, {"h264_nvenc", AV_PIX_FMT_NV12}, {"libx264", AV_PIX_FMT_NV12}},
         2},
        {"HEVC 10-bit",
         ExportVideoCodec::Hevc,
         10,
         VideoChromaSubsampling::Auto,
         {{"hevc_vaapi", AV_PIX_FMT_VAAPI},
          {"hevc_nvenc", AV_PIX_FMT_P010LE},
          {"libx265", AV_PIX_FMT_YUV420P10LE}},
         2},
        {"HEVC 8-bit software is planar",
         ExportVideoCodec::Hevc,
         8,
         VideoChromaSubsampling::Auto,
         {{"hevc_vaapi", AV_PIX_FMT_VAAPI}, {"hevc_nvenc", AV_PIX_FMT_NV12}, {"libx265", AV_PIX_FMT_YUV420P}},
         2},
        {"Motion JPEG defaults to 4:2:2",
         ExportVideoCodec::Mjpeg,
         8,
         VideoChromaSubsampling::Auto,
         {{"mjpeg", AV_PIX_FMT_YUVJ422P}},
         0},
        {"VP9 4:4:4 at 10 bits",
         ExportVideoCodec::Vp9,
         10,
         VideoChromaSubsampling::Yuv444,
         {{"libvpx-vp9", AV_PIX_FMT_YUV444P10LE}},
         0},
        {"VP9 defaults to 4:2:0",
         ExportVideoCodec::Vp9,
         8,
         VideoChromaSubsampling::Auto,
         {{"libvpx-vp9", AV_PIX_FMT_YUV420P}},
         0},
        {"AV1 at 10 bits",
         ExportVideoCodec::Av1,
         10,
         VideoChromaSubsampling::Auto,
         {{"libsvtav1", AV_PIX_FMT_YUV420P10LE}},
         0},
        {"ProRes",
         ExportVideoCodec::ProRes,
         10,
         VideoChromaSubsampling::Auto,
         {{"prores_ks", AV_PIX_FMT_YUV422P10LE}},
         0},
        {"JPEG stills",
         ExportVideoCodec::Jpeg,
         8,
         VideoChromaSubsampling::Auto,
         {{"mjpeg", AV_PIX_FMT_YUVJ444P}},
         0},
        {"GIF", ExportVideoCodec::Gif, 8, VideoChromaSubsampling::Auto, {{"gif", AV_PIX_FMT_PAL8}}, 0},
        {"TIFF, the last codec",
         ExportVideoCodec::Tiff,
         8,
         VideoChromaSubsampling::Auto,
         {{"tiff", AV_PIX_FMT_RGBA}},
         0},
        {"no video", ExportVideoCodec::None, 8, VideoChromaSubsampling::Auto, {}, 0},
        {"past the table", static_cast<ExportVideoCodec>(27), 8, VideoChromaSubsampling::Auto, {}, 0},
    };
    for (const Case& c : cases) {
        const std::vector<VideoEncoderChoice> choices =
            VideoEncoderCandidates(c.codec, c.bitDepth, c.chroma, L"");
        ASSERT_EQ(choices.size(), c.encoders.size()) << c.label;
        int hardware = 0;
        for (std::size_t i = 0; i < choices.size(); ++i) {
            EXPECT_EQ(choices[i].name, c.encoders[i].first) << c.label;
            EXPECT_EQ(choices[i].pixelFormat, c.encoders[i].second) << c.label << " " << choices[i].name;
            EXPECT_FALSE(choices[i].hardwareFrames) << c.label;
            EXPECT_FALSE(choices[i].trustedWithoutTrial) << c.label;
            hardware += choices[i].hardware ? 1 : 0;
        }
        EXPECT_EQ(hardware, c.hardwareCount) << c.label;
    }
}

TEST(EncoderCandidates, NamesMuxersAndAudioEncoders) {
    EXPECT_EQ(ExportContainerFormatName(ExportContainer::QuickTime), "mov");
    EXPECT_EQ(ExportContainerFormatName(ExportContainer::ImageSequence), "image2");
    EXPECT_EQ(ExportContainerFormatName(ExportContainer::Gif), "gif");
    EXPECT_FALSE(ExportContainerFormatName(static_cast<ExportContainer>(15)));
    EXPECT_EQ(ExportAudioCodecName(ExportAudioCodec::Pcm), "pcm_s16le");
    EXPECT_EQ(ExportAudioCodecName(ExportAudioCodec::Mp2), "mp2");
    EXPECT_FALSE(ExportAudioCodecName(ExportAudioCodec::None));
    EXPECT_FALSE(ExportAudioCodecName(static_cast<ExportAudioCodec>(8)));
    EXPECT_TRUE(VideoCodecUsesBitRate(ExportVideoCodec::Mjpeg));
    EXPECT_FALSE(VideoCodecUsesBitRate(ExportVideoCodec::ProRes));
}

TEST(EncoderColor, DeliveredColourFollowsTheCodecsPixelFormat) {
    const ColorInfo hdr{ColorMatrix::Bt2020, ColorRange::Limited, ColorTransfer::Pq, ColorPrimaries::Bt2020,
                        10};
    const ColorInfo automatic{};
    struct Case {
        const char* label;
        ExportVideoCodec codec;
        ColorInfo in;
        ColorInfo out;
    };
    const Case cases[] = {
        {"HEVC keeps HDR at 10 bits", ExportVideoCodec::Hevc, hdr, hdr},
        {"H.264 drops to 8 bits",
         ExportVideoCodec::H264,
         hdr,
         {ColorMatrix::Bt2020, ColorRange::Limited, ColorTransfer::Pq, ColorPrimaries::Bt2020, 8}},
        {"automatic becomes BT.709 limited",
         ExportVideoCodec::H264,
         automatic,
         {ColorMatrix::Bt709, ColorRange::Limited, ColorTransfer::Bt1886, ColorPrimaries::Bt709, 8}},
        {"Motion JPEG is BT.601 full whatever is asked",
         ExportVideoCodec::Mjpeg,
         hdr,
         {ColorMatrix::Bt601, ColorRange::Full, ColorTransfer::Pq, ColorPrimaries::Bt2020, 8}},
        {"RGB formats are RGB full",
         ExportVideoCodec::Png,
         automatic,
         {ColorMatrix::Rgb, ColorRange::Full, ColorTransfer::Bt1886, ColorPrimaries::Bt709, 8}},
        {"ProRes is 10 bits",
         ExportVideoCodec::ProRes,
         automatic,
         {ColorMatrix::Bt709, ColorRange::Limited, ColorTransfer::Bt1886, ColorPrimaries::Bt709, 10}},
        {"no video is all automatic", ExportVideoCodec::None, hdr, automatic},
        {"an unknown codec passes through", static_cast<ExportVideoCodec>(40), hdr, hdr},
    };
    for (const Case& c : cases) EXPECT_EQ(DeliveredColorInfo(c.codec, c.in), c.out) << c.label;

    EXPECT_EQ(PixelFormatBitDepth(AV_PIX_FMT_P010LE), 10);
    EXPECT_EQ(PixelFormatBitDepth(AV_PIX_FMT_GBRPF32LE), 32);
    EXPECT_EQ(PixelFormatBitDepth(AV_PIX_FMT_NONE), 8);
    EXPECT_EQ(ColorTransferToAv(ColorTransfer::Hlg), 18);
    EXPECT_EQ(ColorTransferToAv(ColorTransfer::Bt1886), 1);
    EXPECT_EQ(ColorPrimariesToAv(ColorPrimaries::Dcip3), 12);
    EXPECT_EQ(ColorMatrixToAv(ColorMatrix::Bt601), 6);
    EXPECT_EQ(ColorRangeToAv(ColorRange::Auto), 0);
}

EncoderSettings Video1080() {
    EncoderSettings s;
    s.path = "/tmp/out.mp4";
    s.width = 1920;
    s.height = 1080;
    s.frameRate = {30, 1};
    return s;
}

TEST(EncoderSettingsValidity, RefusesWhatTheEncoderCannotWrite) {
    struct Case {
        const char* label;
        void (*edit)(EncoderSettings&);
        bool valid;
    };
    const Case cases[] = {
        {"plain 1080p H.264", [](EncoderSettings&) {}, true},
        {"metadata with MXF",
         [](EncoderSettings& s) { s.container = ExportContainer::Mxf, s.metadata.title = L"t"; }, false},
        {"MXF without metadata", [](EncoderSettings& s) { s.container = ExportContainer::Mxf; }, true},
        {"timed text in Matroska",
         [](EncoderSettings& s) {
             s.container = ExportContainer::Matroska;
             s.captionMode = 1;
             s.captionCues = {{0, 10, L"a"}};
         },
         false},
        {"SubRip in Matroska",
         [](EncoderSettings& s) {
             s.container = ExportContainer::Matroska;
             s.captionMode = 2;
             s.captionCues = {{0, 10, L"a"}, {5, 20, L"b"}};
         },
         true},
        {"unordered cues",
         [](EncoderSettings& s) {
             s.captionMode = 1;
             s.captionCues = {{10, 20, L"a"}, {5, 30, L"b"}};
         },
         false},
        {"a cue ending where it starts",
         [](EncoderSettings& s) {
             s.captionMode = 1, s.captionCues = {{10, 10, L"a"}};
         },
         false},
        {"cues without a mode",
         [](EncoderSettings& s) {
             s.captionCues = {{0, 10, L"a"}};
         },
         false},
        {"no path", [](EncoderSettings& s) { s.path.clear(); }, false},
        {"neither video nor audio",
         [](EncoderSettings& s) { s.videoCodec = ExportVideoCodec::None, s.exportAudio = false; }, false},
        {"audio only skips the video rules",
         [](EncoderSettings& s) { s.videoCodec = ExportVideoCodec::None, s.width = 0; }, true},
        {"XMP in Matroska",
         [](EncoderSettings& s) { s.container = ExportContainer::Matroska, s.metadata.xmpPacket = "<x/>"; },
         false},
        {"XMP too large", [](EncoderSettings& s) { s.metadata.xmpPacket.assign(16'777'217, 'x'); }, false},
        {"a PNG sequence",
         [](EncoderSettings& s) {
             s.container = ExportContainer::ImageSequence, s.videoCodec = ExportVideoCodec::Png;
             s.exportAudio = false, s.exportAsSequence = true;
         },
         true},
        {"a sequence with audio",
         [](EncoderSettings& s) {
             s.container = ExportContainer::ImageSequence, s.videoCodec = ExportVideoCodec::Png;
         },
         false},
        {"a sequence of H.264", [](EncoderSettings& s) { s.container = ExportContainer::ImageSequence; },
         false},
        {"exportAsSequence into MP4", [](EncoderSettings& s) { s.exportAsSequence = true; }, false},
        {"a GIF",
         [](EncoderSettings& s) {
             s.container = ExportContainer::Gif, s.videoCodec = ExportVideoCodec::Gif, s.exportAudio = false;
         },
         true},
        {"a GIF of one colour",
         [](EncoderSettings& s) {
             s.container = ExportContainer::Gif, s.videoCodec = ExportVideoCodec::Gif, s.exportAudio = false;
             s.gifColors = 1;
         },
         false},
        {"no frame rate",
         [](EncoderSettings& s) {
             s.frameRate = {30, 0};
         },
         false},
        {"CBR for ProRes",
         [](EncoderSettings& s) {
             s.videoCodec = ExportVideoCodec::ProRes, s.videoRateControl = VideoRateControl::Cbr;
         },
         false},
        {"CBR with a peak",
         [](EncoderSettings& s) {
             s.videoRateControl = VideoRateControl::Cbr, s.videoMaximumBitRate = 30'000'000;
         },
         false},
        {"main10 for H.264", [](EncoderSettings& s) { s.videoProfile = VideoProfile::Main10; }, false},
        {"level 3.1 for 1080p", [](EncoderSettings& s) { s.videoLevel = 31; }, false},
        {"level 4.0 within a 20 Mb/s peak",
         [](EncoderSettings& s) { s.videoLevel = 40, s.videoMaximumBitRate = 20'000'000; }, true},
        {"level 4.0 under a 30 Mb/s peak",
         [](EncoderSettings& s) { s.videoLevel = 40, s.videoMaximumBitRate = 30'000'000; }, false},
        {"10-bit H.264", [](EncoderSettings& s) { s.videoBitDepth = 10; }, false},
        {"12-bit HEVC",
         [](EncoderSettings& s) { s.videoCodec = ExportVideoCodec::Hevc, s.videoBitDepth = 12; }, false},
        {"4:4:4 H.264", [](EncoderSettings& s) { s.videoChromaSubsampling = VideoChromaSubsampling::Yuv444; },
         false},
        {"hardware required but not allowed",
         [](EncoderSettings& s) { s.allowHardwareEncoder = false, s.requireHardwareEncoder = true; }, false},
        {"two passes of H.264", [](EncoderSettings& s) { s.pass = 1; }, false},
        {"a second VP9 pass without statistics",
         [](EncoderSettings& s) {
             s.container = ExportContainer::WebM, s.videoCodec = ExportVideoCodec::Vp9, s.pass = 2;
         },
         false},
        {"a second VP9 pass with statistics",
         [](EncoderSettings& s) {
             s.container = ExportContainer::WebM, s.videoCodec = ExportVideoCodec::Vp9, s.pass = 2;
             s.passStatistics = "stats";
         },
         true},
        {"10-bit HEVC without hardware",
         [](EncoderSettings& s) {
             s.videoCodec = ExportVideoCodec::Hevc, s.videoBitDepth = 10, s.allowHardwareEncoder = false;
         },
         false},
        {"10-bit HEVC in profile main",
         [](EncoderSettings& s) {
             s.videoCodec = ExportVideoCodec::Hevc, s.videoBitDepth = 10;
             s.videoProfile = VideoProfile::Main;
         },
         false},
        {"8-bit HEVC in profile main10",
         [](EncoderSettings& s) {
             s.videoCodec = ExportVideoCodec::Hevc, s.videoBitDepth = 8;
             s.videoProfile = VideoProfile::Main10;
         },
         false},
        {"HEVC main10 from the project colour",
         [](EncoderSettings& s) {
             s.videoCodec = ExportVideoCodec::Hevc, s.color.bitDepth = 10;
             s.videoProfile = VideoProfile::Main10;
         },
         true},
        {"a peak below the target", [](EncoderSettings& s) { s.videoMaximumBitRate = 10'000'000; }, false},
        {"a peak for FFV1",
         [](EncoderSettings& s) {
             s.videoCodec = ExportVideoCodec::Ffv1, s.videoMaximumBitRate = 30'000'000;
         },
         false},
        {"a key-frame distance for ProRes",
         [](EncoderSettings& s) { s.videoCodec = ExportVideoCodec::ProRes, s.keyFrameDistance = 12; }, false},
    };
    for (const Case& c : cases) {
        EncoderSettings s = Video1080();
        c.edit(s);
        std::string error;
        EXPECT_EQ(ValidateEncoderSettings(s, true, &error), c.valid) << c.label;
        EXPECT_EQ(error, c.valid ? "" : "The export encoder settings are invalid.") << c.label;
    }
    std::string error;
    EXPECT_FALSE(ValidateEncoderSettings(Video1080(), false, &error)) << "video needs a graphics device";
}

TEST(EncoderSettingsValidity, ResolvesTheBitDepth) {
    EncoderSettings s = Video1080();
    EXPECT_EQ(ResolvedVideoBitDepth(s), 8);
    s.videoCodec = ExportVideoCodec::Av1;
    s.color.bitDepth = 10;
    EXPECT_EQ(ResolvedVideoBitDepth(s), 10);
    s.videoBitDepth = 8;
    EXPECT_EQ(ResolvedVideoBitDepth(s), 8);
    s.videoCodec = ExportVideoCodec::Dpx;
    s.videoBitDepth = 0;
    s.color.bitDepth = 8;
    EXPECT_EQ(ResolvedVideoBitDepth(s), 10);
}

}  // namespace
