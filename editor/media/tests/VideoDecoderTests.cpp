#include "editor/media/VideoDecoder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "editor/media/HardwareDeviceRegistry.h"
#include "editor/media/IntermediateCache.h"
#include "editor/media/VideoTiming.h"
#include "framework/ui/GraphicsDevice.h"
#include "testing/MediaFixtures.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::media::VideoDecoder;
using kvr::media::VideoFrame;
using kvr::project::ColorInfo;
using kvr::project::ColorMatrix;
using kvr::project::ColorPrimaries;
using kvr::project::ColorRange;
using kvr::project::ColorTransfer;
using kvr::project::MediaItem;

constexpr int64_t kSecond = vy::kTicksPerSecond;
constexpr int64_t kFrame25 = kSecond / 25;

MediaItem ItemFor(const fs::path& path) {
    MediaItem item;
    item.path = path;
    return item;
}

// What a probe records of the long-GOP fixture.
MediaItem ProbedLongGop() {
    MediaItem item = ItemFor(kvr::testing::LongGopH264AacFixture());
    item.codec = L"h264";
    item.pixelFormat = L"yuv420p";
    item.width = 1920;
    item.height = 1080;
    item.frameRate = {25, 1};
    item.videoStreams = 1;
    item.audioStreams = 1;
    return item;
}

VideoFrame DecodeFirst(const MediaItem& item, kvr::media::IntermediateCache* cache = nullptr) {
    VideoDecoder decoder;
    EXPECT_TRUE(decoder.Open(item, nullptr, cache)) << decoder.LastError();
    std::optional<VideoFrame> frame = decoder.DecodeNext();
    EXPECT_TRUE(frame.has_value()) << decoder.LastError();
    return frame.value_or(VideoFrame());
}

TEST(VideoDecoder, DecodesSoftwarePicturesAsBgraWithTheirTiming) {
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(ItemFor(kvr::testing::LongGopH264AacFixture()), nullptr, nullptr))
        << decoder.LastError();
    EXPECT_TRUE(decoder.IsOpen());
    EXPECT_FALSE(decoder.HardwareAccelerated());
    for (int i = 0; i < 3; ++i) {
        std::optional<VideoFrame> frame = decoder.DecodeNext();
        ASSERT_TRUE(frame.has_value()) << decoder.LastError();
        EXPECT_EQ(frame->pts, i * kFrame25);
        EXPECT_EQ(frame->duration, kFrame25);
        EXPECT_EQ(frame->width, 1920);
        EXPECT_EQ(frame->height, 1080);
        EXPECT_EQ(frame->displayWidth, 0);
        EXPECT_EQ(frame->storage, kvr::media::VideoFrameStorage::Cpu);
        EXPECT_EQ(frame->format, kvr::media::VideoSurfaceFormat::Rgb32);
        EXPECT_EQ(frame->rowBytes, 1920u * 4);
        ASSERT_NE(frame->pixels, nullptr);
        EXPECT_EQ(frame->pixels->size(), 1920u * 4 * 1080);
        EXPECT_EQ(frame->nativeHandle, nullptr);
        EXPECT_EQ((*frame->pixels)[3], 255);  // opaque
    }
    decoder.Close();
    EXPECT_FALSE(decoder.IsOpen());
    EXPECT_FALSE(decoder.DecodeNext().has_value());
    EXPECT_FALSE(decoder.Seek(0));
}

TEST(VideoDecoder, SeeksLandOnTheKeyframeAtOrBeforeTheTarget) {
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(ItemFor(kvr::testing::LongGopH264AacFixture()), nullptr, nullptr));
    struct Case {
        int64_t target;
        int64_t landed;
    };
    // Keyframes every 250 pictures: at 0 s and 10 s.
    const Case cases[] = {
        {11 * kSecond, 10 * kSecond}, {5 * kSecond, 0}, {-kSecond, 0}, {10 * kSecond, 10 * kSecond}};
    for (const Case& c : cases) {
        ASSERT_TRUE(decoder.Seek(c.target)) << decoder.LastError();
        std::optional<VideoFrame> frame = decoder.DecodeNext();
        ASSERT_TRUE(frame.has_value()) << decoder.LastError();
        EXPECT_EQ(frame->pts, c.landed) << c.target;
    }
}

TEST(VideoDecoder, ReadsToTheEndWithoutAnError) {
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(ItemFor(kvr::testing::OffsetStartFixture("mkv")), nullptr, nullptr));
    int count = 0;
    while (decoder.DecodeNext()) ++count;
    EXPECT_EQ(count, 50);
    EXPECT_EQ(decoder.LastError(), "");
    EXPECT_FALSE(decoder.DecodeNext().has_value());
    ASSERT_TRUE(decoder.Seek(0));
    EXPECT_TRUE(decoder.DecodeNext().has_value());
}

TEST(VideoDecoder, AStreamStartingLateIsTimedFromItsStart) {
    for (const char* container : {"mp4", "mkv"}) {
        SCOPED_TRACE(container);
        VideoDecoder decoder;
        ASSERT_TRUE(decoder.Open(ItemFor(kvr::testing::OffsetStartFixture(container)), nullptr, nullptr));
        std::optional<VideoFrame> first = decoder.DecodeNext();
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->pts, 0);
        // Keyframes every 10 pictures; 1.2 s is picture 30.
        ASSERT_TRUE(decoder.Seek(30 * kFrame25));
        std::optional<VideoFrame> landed = decoder.DecodeNext();
        ASSERT_TRUE(landed.has_value());
        EXPECT_EQ(landed->pts, 30 * kFrame25);
    }
}

TEST(VideoDecoder, AStillImageDecodesOnceAndSeeksAnywhere) {
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(ItemFor(kvr::testing::PngFixture()), nullptr, nullptr)) << decoder.LastError();
    std::optional<VideoFrame> first = decoder.DecodeNext();
    ASSERT_TRUE(first.has_value()) << decoder.LastError();
    EXPECT_EQ(first->width, 64);
    EXPECT_EQ(first->height, 48);
    EXPECT_EQ(first->color,
              (ColorInfo{ColorMatrix::Rgb, ColorRange::Full, ColorTransfer::Srgb, ColorPrimaries::Bt709, 8}));
    EXPECT_TRUE(decoder.Seek(7 * kSecond));
    EXPECT_TRUE(decoder.Seek(-kSecond));
    std::optional<VideoFrame> again = decoder.DecodeNext();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->pixels.get(), first->pixels.get());
}

TEST(VideoDecoder, SoftwareFramesAreFullRangeRgbWithTheSourcesTransferAndPrimaries) {
    struct Case {
        const char* label;
        fs::path path;
        ColorInfo override;
        ColorInfo expected;
    };
    const Case cases[] = {
        {"untagged 576 rows",
         kvr::testing::Untagged576Fixture(),
         {},
         {ColorMatrix::Rgb, ColorRange::Full, ColorTransfer::Bt1886, ColorPrimaries::Bt601, 8}},
        {"untagged 1080 rows",
         kvr::testing::Untagged1080Fixture(),
         {},
         {ColorMatrix::Rgb, ColorRange::Full, ColorTransfer::Bt1886, ColorPrimaries::Bt709, 8}},
        {"10-bit BT.2020 PQ",
         kvr::testing::Hdr10HevcFixture(),
         {},
         {ColorMatrix::Rgb, ColorRange::Full, ColorTransfer::Pq, ColorPrimaries::Bt2020, 8}},
        {"the user's interpretation wins",
         kvr::testing::Untagged576Fixture(),
         {ColorMatrix::Bt709, ColorRange::Auto, ColorTransfer::Hlg, ColorPrimaries::Dcip3, 10},
         {ColorMatrix::Rgb, ColorRange::Full, ColorTransfer::Hlg, ColorPrimaries::Dcip3, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MediaItem item = ItemFor(c.path);
        item.colorOverride = c.override;
        EXPECT_EQ(DecodeFirst(item).color, c.expected);
    }
}

TEST(VideoDecoder, ColourFieldsBecomeAColourDescription) {
    struct Case {
        const char* label;
        int space, range, transfer, primaries, format, height;
        bool still;
        ColorInfo expected;
    };
    const int unspecified = AVCOL_SPC_UNSPECIFIED;
    const Case cases[] = {
        {"untagged 1080 YUV",
         unspecified,
         AVCOL_RANGE_UNSPECIFIED,
         AVCOL_TRC_UNSPECIFIED,
         AVCOL_PRI_UNSPECIFIED,
         AV_PIX_FMT_YUV420P,
         1080,
         false,
         {ColorMatrix::Bt709, ColorRange::Limited, ColorTransfer::Bt1886, ColorPrimaries::Bt709, 8}},
        {"untagged 576 YUV",
         unspecified,
         AVCOL_RANGE_UNSPECIFIED,
         AVCOL_TRC_UNSPECIFIED,
         AVCOL_PRI_UNSPECIFIED,
         AV_PIX_FMT_YUV420P,
         576,
         false,
         {ColorMatrix::Bt601, ColorRange::Limited, ColorTransfer::Bt1886, ColorPrimaries::Bt601, 8}},
        {"untagged 576 YUV still",
         unspecified,
         AVCOL_RANGE_UNSPECIFIED,
         AVCOL_TRC_UNSPECIFIED,
         AVCOL_PRI_UNSPECIFIED,
         AV_PIX_FMT_YUV420P,
         576,
         true,
         {ColorMatrix::Bt601, ColorRange::Limited, ColorTransfer::Srgb, ColorPrimaries::Bt709, 8}},
        {"untagged RGB",
         unspecified,
         AVCOL_RANGE_UNSPECIFIED,
         AVCOL_TRC_UNSPECIFIED,
         AVCOL_PRI_UNSPECIFIED,
         AV_PIX_FMT_RGB24,
         1080,
         false,
         {ColorMatrix::Rgb, ColorRange::Full, ColorTransfer::Srgb, ColorPrimaries::Bt709, 8}},
        {"HDR10",
         AVCOL_SPC_BT2020_NCL,
         AVCOL_RANGE_MPEG,
         AVCOL_TRC_SMPTE2084,
         AVCOL_PRI_BT2020,
         AV_PIX_FMT_YUV420P10LE,
         2160,
         false,
         {ColorMatrix::Bt2020, ColorRange::Limited, ColorTransfer::Pq, ColorPrimaries::Bt2020, 10}},
        {"HLG untagged primaries",
         AVCOL_SPC_BT2020_CL,
         AVCOL_RANGE_JPEG,
         AVCOL_TRC_ARIB_STD_B67,
         AVCOL_PRI_UNSPECIFIED,
         AV_PIX_FMT_P010LE,
         1080,
         false,
         {ColorMatrix::Bt2020, ColorRange::Full, ColorTransfer::Hlg, ColorPrimaries::Bt2020, 10}},
        {"P3 gamma 2.2",
         AVCOL_SPC_SMPTE170M,
         AVCOL_RANGE_MPEG,
         AVCOL_TRC_GAMMA22,
         AVCOL_PRI_SMPTE432,
         AV_PIX_FMT_YUV422P,
         480,
         false,
         {ColorMatrix::Bt601, ColorRange::Limited, ColorTransfer::Gamma22, ColorPrimaries::Dcip3, 8}},
        {"linear 16-bit",
         AVCOL_SPC_RGB,
         AVCOL_RANGE_UNSPECIFIED,
         AVCOL_TRC_LINEAR,
         AVCOL_PRI_BT709,
         AV_PIX_FMT_RGBA64LE,
         100,
         false,
         {ColorMatrix::Rgb, ColorRange::Full, ColorTransfer::Linear, ColorPrimaries::Bt709, 16}},
        {"unknown format",
         AVCOL_SPC_BT709,
         AVCOL_RANGE_MPEG,
         AVCOL_TRC_IEC61966_2_1,
         AVCOL_PRI_SMPTE240M,
         AV_PIX_FMT_NONE,
         100,
         false,
         {ColorMatrix::Bt709, ColorRange::Limited, ColorTransfer::Srgb, ColorPrimaries::Bt601, 8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvr::media::ReadMediaColorInfo(c.space, c.range, c.transfer, c.primaries, c.format, 1920,
                                                 c.height, c.still),
                  c.expected)
            << c.label;
    }
}

// The Matroska muxer of the ffmpeg CLI always writes real picture durations (checked), so the one-unit
// rule is tested on the timing function itself.
TEST(VideoDecoder, MatroskaOneUnitDurationsGiveWayToTheNominalOne) {
    const vy::Rational millis{1, 1000};
    struct Case {
        const char* label;
        int64_t duration;
        bool matroska;
        int64_t nominal;
        int64_t expected;
    };
    const Case cases[] = {
        {"one unit in Matroska", 1, true, kFrame25, kFrame25},
        {"one unit elsewhere", 1, false, kFrame25, kSecond / 1000},
        {"one unit without a nominal duration", 1, true, 0, kSecond / 1000},
        {"one unit that is a whole frame", 1, true, kSecond / 1000, kSecond / 1000},
        {"real duration", 40, true, kFrame25 * 2, kFrame25},
        {"no duration", 0, true, kFrame25, kFrame25},
        {"no duration and no nominal", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvr::media::detail::PictureDurationTicks(c.duration, millis, c.matroska, c.nominal),
                  c.expected)
            << c.label;
    }
    EXPECT_EQ(kvr::media::detail::FramePeriodTicks({30000, 1001}), 8'475'667'200);
    EXPECT_EQ(kvr::media::detail::FramePeriodTicks({0, 1}), 0);
}

TEST(VideoDecoder, UnchangedItemsOpenFromCachedParametersAndChangedOnesAreAnalysed) {
    struct Case {
        const char* label;
        std::function<void(MediaItem&)> change;
        bool enabled;
        bool cached;
    };
    const Case cases[] = {
        {"unchanged", [](MediaItem&) {}, true, true},
        {"switched off", [](MediaItem&) {}, false, false},
        {"another codec", [](MediaItem& item) { item.codec = L"hevc"; }, true, false},
        {"non-ASCII codec", [](MediaItem& item) { item.codec = L"h264\u00e9"; }, true, false},
        {"another size", [](MediaItem& item) { item.width = 1280; }, true, false},
        {"another rate",
         [](MediaItem& item) {
             item.frameRate = {30, 1};
         },
         true, false},
        {"same rate written differently",
         [](MediaItem& item) {
             item.frameRate = {50, 2};
         },
         true, true},
        {"unknown pixel format", [](MediaItem& item) { item.pixelFormat = L"not-a-format"; }, true, false},
        {"two video streams", [](MediaItem& item) { item.videoStreams = 2; }, true, false},
        {"a still", [](MediaItem& item) { item.stillImage = true; }, true, false},
        {"unknown duration", [](MediaItem& item) { item.videoDuration = 0; }, true, true},
        {"another duration", [](MediaItem& item) { item.videoDuration = 3 * kSecond; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MediaItem item = ProbedLongGop();
        item.videoDuration = 12 * kSecond;
        c.change(item);
        kvr::media::SetVideoDecoderCachedParametersEnabled(c.enabled);
        kvr::media::ResetVideoDecoderOpenCounts();
        VideoDecoder decoder;
        ASSERT_TRUE(decoder.Open(item, nullptr, nullptr)) << decoder.LastError();
        EXPECT_EQ(decoder.OpenedFromCachedParameters(), c.cached);
        EXPECT_EQ(kvr::media::VideoDecoderCachedParameterOpenCount(), c.cached ? 1u : 0u);
        EXPECT_EQ(kvr::media::VideoDecoderAnalyzedOpenCount(), c.cached ? 0u : 1u);
        std::optional<VideoFrame> frame = decoder.DecodeNext();
        ASSERT_TRUE(frame.has_value()) << decoder.LastError();
        EXPECT_EQ(frame->pts, 0);
        EXPECT_EQ(frame->width, 1920);
    }
    kvr::media::SetVideoDecoderCachedParametersEnabled(true);
    EXPECT_TRUE(kvr::media::VideoDecoderCachedParametersEnabled());
}

TEST(VideoDecoder, TheCodecLevelIsNeededOnlyWhileAnotherPlatformsDecoderSettingsAreOn) {
    const auto cached = [](int level, bool softwareOnly) {
        MediaItem item = ProbedLongGop();
        item.codecLevel = level;
        item.softwareDecodeOnly = softwareOnly;
        VideoDecoder decoder;
        EXPECT_TRUE(decoder.Open(item, nullptr, nullptr)) << decoder.LastError();
        return decoder.OpenedFromCachedParameters();
    };
    EXPECT_TRUE(cached(-99, false));
    kvr::media::D3D12DecodeSettings settings;
    settings.enabled = true;
    settings.device = std::make_shared<int>(0);
    kvr::media::SetD3D12DecodeSettings(settings);
    EXPECT_FALSE(cached(-99, false));
    EXPECT_TRUE(cached(-99, true));
    EXPECT_TRUE(cached(40, false));
    kvr::media::SetD3D12DecodeSettings({});
    EXPECT_TRUE(cached(-99, false));
}

TEST(VideoDecoder, TheOptimizedCopyIsUsedOnlyWhenReadyWithAPath) {
    kvr::testing::TempDir dir;
    struct Case {
        const char* label;
        kvr::project::MediaOptimizedState state;
        fs::path optimized;
        int width;
    };
    const Case cases[] = {
        {"ready", kvr::project::MediaOptimizedState::Ready, kvr::testing::PngFixture(), 64},
        {"ready without a path", kvr::project::MediaOptimizedState::Ready, {}, 720},
        {"queued", kvr::project::MediaOptimizedState::Queued, kvr::testing::PngFixture(), 720},
        {"failed", kvr::project::MediaOptimizedState::Failed, kvr::testing::PngFixture(), 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MediaItem item = ItemFor(kvr::testing::Untagged576Fixture());
        item.optimizedState = c.state;
        item.optimizedPath = c.optimized;
        EXPECT_EQ(DecodeFirst(item).width, c.width);
    }
}

TEST(VideoDecoder, BadInputFailsWithASentence) {
    kvr::testing::TempDir dir;
    kvr::testing::WriteFileBytes(dir / "anim.lottie", "PK");
    kvr::testing::WriteFileBytes(dir / "logo.svg", "<svg/>");
    struct Case {
        const char* label;
        fs::path path;
        std::string error;  // a prefix
    };
    const Case cases[] = {
        {"missing", dir / "missing.mp4", "FFmpeg could not open video: No such file or directory"},
        {"cut in half", kvr::testing::TruncatedMp4Fixture(), "FFmpeg could not open video: "},
        {"noise", kvr::testing::RandomBytesMp4Fixture(), "FFmpeg could not open video: "},
        {"sound only", kvr::testing::Wav48kFixture(), "The media has no decodable video stream."},
        {"lottie", dir / "anim.lottie", "Lottie animations cannot be decoded in this build."},
        {"svg", dir / "logo.svg", "SVG pictures cannot be decoded in this build."},
        {"concat protocol", "concat:" + kvr::testing::PngFixture().string(), "FFmpeg could not open video: "},
        {"http", "http://127.0.0.1:9/clip.mp4", "FFmpeg could not open video: "},
        {"pipe", "pipe:0", "FFmpeg could not open video: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VideoDecoder decoder;
        EXPECT_FALSE(decoder.Open(ItemFor(c.path), nullptr, nullptr));
        EXPECT_FALSE(decoder.IsOpen());
        EXPECT_EQ(decoder.LastError().substr(0, c.error.size()), c.error) << decoder.LastError();
        if (c.error.ends_with(": ")) {
            EXPECT_GT(decoder.LastError().size(), c.error.size());
        }
    }
}

TEST(VideoDecoder, AFileNameWithAColonIsAFile) {
    kvr::testing::TempDir dir;
    fs::copy_file(kvr::testing::PngFixture(), dir / "a:b.png");
    kvr::media::IntermediateCache cache(1 << 20);
    for (kvr::media::IntermediateCache* used :
         {static_cast<kvr::media::IntermediateCache*>(nullptr), &cache}) {
        if (used) {
            ASSERT_TRUE(cache.WarmFile(dir / "a:b.png", 0));
        }
        EXPECT_EQ(DecodeFirst(ItemFor(dir / "a:b.png"), used).width, 64);
    }
}

TEST(VideoDecoder, TheRamCopyDecodesLikeTheFile) {
    const fs::path file = kvr::testing::Untagged576Fixture();
    kvr::media::IntermediateCache cache(64 << 20);
    ASSERT_TRUE(cache.WarmFile(file, 0));
    const VideoFrame fromRam = DecodeFirst(ItemFor(file), &cache);
    EXPECT_EQ(cache.GetStats().hits, 1u);
    const VideoFrame fromDisk = DecodeFirst(ItemFor(file));
    ASSERT_NE(fromRam.pixels, nullptr);
    ASSERT_NE(fromDisk.pixels, nullptr);
    EXPECT_EQ(*fromRam.pixels, *fromDisk.pixels);
    EXPECT_EQ(fromRam.pts, fromDisk.pts);
}

TEST(VideoDecoder, ADecoderCanBeMovedAndUsedOnAnotherThread) {
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(ItemFor(kvr::testing::OffsetStartFixture("mkv")), nullptr, nullptr));
    ASSERT_TRUE(decoder.DecodeNext().has_value());
    VideoDecoder moved = std::move(decoder);
    std::optional<VideoFrame> second;
    std::thread([&] { second = moved.DecodeNext(); }).join();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->pts, kFrame25);
}

TEST(VideoDecoder, ProcessSettingsOfOtherPlatformsAreKeptButInert) {
    kvr::media::SetVideoDecoderHardwareThreadCount(-3);
    EXPECT_EQ(kvr::media::VideoDecoderHardwareThreadCount(), 0);
    kvr::media::SetVideoDecoderHardwareThreadCount(1);
    kvr::media::SetVideoDecoderVaapiPolicy(kvr::media::VaapiDecodePolicy::Off);
    EXPECT_EQ(kvr::media::VideoDecoderVaapiPolicy(), kvr::media::VaapiDecodePolicy::Automatic);
    EXPECT_EQ(kvr::media::VideoDecoderD3D12ReservedBytes(), 0u);
    kvr::media::D3D12DecodeSettings settings;
    settings.enabled = true;
    settings.memoryCapacityBytes = 1 << 30;
    settings.sessionLimit = 0;
    kvr::media::SetD3D12DecodeSettings(settings);
    EXPECT_EQ(kvr::media::CurrentD3D12DecodeSettings().sessionLimit, 1u);
    EXPECT_EQ(kvr::media::CurrentD3D12DecodeSettings().memoryCapacityBytes, 1u << 30);
    EXPECT_EQ(kvr::media::VideoDecoderD3D12SessionCount(), 0u);
    EXPECT_EQ(kvr::media::VideoDecoderD3D12ReservedBytes(), 0u);
    EXPECT_FALSE(VideoDecoder().DecodesOnD3D12());
}

// Run under ThreadSanitizer too.
TEST(HardwareDeviceRegistry, ThreadsOpeningForSeveralDevicesAtOnceShareOneEntryEach) {
    kvr::testing::ScopedEnv driver("LIBVA_DRIVER_NAME", "kvr-missing-driver");
    namespace detail = kvr::media::detail;
    std::vector<std::shared_ptr<int>> devices = {std::make_shared<int>(1), std::make_shared<int>(2)};
    detail::AcquireSharedHardwareDevice(devices[0]);  // also sweeps what earlier tests left
    const size_t entries = detail::SharedHardwareDeviceCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                EXPECT_EQ(detail::AcquireSharedHardwareDevice(devices[(t + i) % 2]), nullptr);
                kvr::media::VideoDecoderSharedHardwareDeviceCount();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(detail::SharedHardwareDeviceCount(), entries + 1);
}

// A device that reports a hardware adapter without needing one: only its flags are read.
std::shared_ptr<vy::ui::GraphicsDevice> HardwareDevice(bool hardware = true) {
    auto device = std::make_shared<vy::ui::GraphicsDevice>();
    device->capabilities.backend = 3;
    device->capabilities.hardware = hardware;
    return device;
}

// With a VA-API driver that does not exist, a hardware device decodes in software, its missing hardware
// device is remembered and never tried again, a second device adds its own entry, and a destroyed one is
// swept at the next hardware open.
TEST(VideoDecoder, AHardwareDeviceWithoutAWorkingDriverDecodesInSoftwareAndIsNotTriedAgain) {
    kvr::testing::ScopedEnv driver("LIBVA_DRIVER_NAME", "kvr-missing-driver");
    namespace detail = kvr::media::detail;
    const MediaItem item = ItemFor(kvr::testing::Untagged576Fixture());
    const auto open = [&](const MediaItem& what, std::shared_ptr<vy::ui::GraphicsDevice> device) {
        VideoDecoder decoder;
        EXPECT_TRUE(decoder.Open(what, std::move(device), nullptr)) << decoder.LastError();
        EXPECT_FALSE(decoder.HardwareAccelerated());
        std::optional<VideoFrame> frame = decoder.DecodeNext();
        ASSERT_TRUE(frame.has_value()) << decoder.LastError();
        EXPECT_EQ(frame->storage, kvr::media::VideoFrameStorage::Cpu);
        EXPECT_EQ(frame->format, kvr::media::VideoSurfaceFormat::Rgb32);
    };
    const uint64_t attempts = detail::SharedHardwareDeviceCreationAttempts();
    auto first = HardwareDevice();
    open(item, first);
    const size_t entries = kvr::media::VideoDecoderSharedHardwareDeviceCount();
    EXPECT_GE(entries, 1u);
    EXPECT_EQ(detail::SharedHardwareDeviceCreationAttempts(), attempts + 1);
    open(item, first);
    EXPECT_EQ(detail::SharedHardwareDeviceCreationAttempts(), attempts + 1);

    auto second = HardwareDevice();
    open(item, second);
    EXPECT_EQ(kvr::media::VideoDecoderSharedHardwareDeviceCount(), entries + 1);
    second.reset();
    open(item, first);
    EXPECT_EQ(kvr::media::VideoDecoderSharedHardwareDeviceCount(), entries);

    // Never tried: a software adapter, a copy that asks for software, a still picture, no device.
    MediaItem softwareOnly = item;
    softwareOnly.softwareDecodeOnly = true;
    open(item, HardwareDevice(false));
    open(softwareOnly, HardwareDevice());
    open(ItemFor(kvr::testing::PngFixture()), HardwareDevice());
    open(item, nullptr);
    EXPECT_EQ(detail::SharedHardwareDeviceCreationAttempts(), attempts + 2);
}

}  // namespace
