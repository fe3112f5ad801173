#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "editor/media/Encoder.h"
#include "framework/base/Text.h"
#include "framework/core/TimeBase.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GpuWriteTracking.h"
#include "framework/ui/GraphicsDevice.h"
#include "testing/GpuTextures.h"
#include "testing/GraphicsDeviceTest.h"
#include "testing/JsonTesting.h"
#include "testing/MediaFixtures.h"
#include "testing/TempDir.h"

namespace {

using namespace kvr::media;
using kvr::testing::ParseJson;
using kvr::testing::ProbeJson;
using vy::platform::Json;
namespace vk = vy::gpu::vk;

constexpr int kWidth = 128;
constexpr int kHeight = 72;

EncoderSettings VideoSettings(const std::filesystem::path& path, ExportVideoCodec codec,
                              ExportContainer container) {
    EncoderSettings s;
    s.path = path;
    s.width = kWidth;
    s.height = kHeight;
    s.frameRate = {30, 1};
    s.videoCodec = codec;
    s.container = container;
    s.exportAudio = false;
    s.videoBitRate = 2'000'000;
    // Software encoders, so that results do not depend on the machine; 10-bit HEVC still needs hardware
    // allowed, and falls back on libx265 where none opens.
    s.allowHardwareEncoder = ResolvedVideoBitDepth(s) == 10;
    return s;
}

// Moving gradients, so that encoders see changing pictures.
std::vector<std::uint8_t> Bgra(int frame, int width = kWidth, int height = kHeight) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 2 + frame);
            p[1] = static_cast<std::uint8_t>(y * 3);
            p[2] = static_cast<std::uint8_t>(x + y + frame * 2);
            p[3] = 255;
        }
    }
    return pixels;
}

std::vector<std::uint32_t> Rgb10(int frame) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            pixels[static_cast<std::size_t>(y) * kWidth + x] =
                kvr::testing::PackRgb10A2(x * 8 + frame, y * 12, (x + y) * 4 + frame * 2);
        }
    }
    return pixels;
}

std::vector<Json> Streams(const std::filesystem::path& file) {
    const Json probe = ParseJson(ProbeJson(file, {"-show_streams"}));
    return probe["streams"].AsArray();
}

// ffprobe's key-frame flags of the video pictures, in order.
std::vector<int> KeyFrames(const std::filesystem::path& file) {
    const Json probe = ParseJson(
        ProbeJson(file, {"-select_streams", "v", "-show_entries", "frame=key_frame", "-show_frames"}));
    std::vector<int> keys;
    for (const Json& frame : probe["frames"].AsArray())
        keys.push_back(static_cast<int>(frame["key_frame"].AsInt(-1)));
    return keys;
}

std::string ReadTail(const std::filesystem::path& file, std::size_t bytes) {
    const std::string all = kvr::testing::ReadFileBytes(file);
    return all.size() < bytes ? all : all.substr(all.size() - bytes);
}

class EncoderOnDevice : public kvr::testing::GraphicsDeviceTest {
protected:
    std::shared_ptr<vk::Texture> Texture(int bitDepth, int frame) {
        std::string error;
        std::shared_ptr<vk::Texture> texture;
        if (bitDepth == 10) {
            const std::vector<std::uint32_t> pixels = Rgb10(frame);
            texture = kvr::testing::MakeFilledTexture(context_, vk::Format::Rgb10A2, kWidth, kHeight,
                                                      pixels.data(), &error);
        } else {
            const std::vector<std::uint8_t> pixels = Bgra(frame);
            texture = kvr::testing::MakeFilledTexture(context_, vk::Format::Bgra8, kWidth, kHeight,
                                                      pixels.data(), &error);
        }
        EXPECT_TRUE(texture) << error;
        return texture;
    }

    // Writes pictures 0 .. count-1, with the texture's content changing every few pictures unless still.
    bool WritePictures(Encoder& encoder, int count, bool still = false) {
        std::shared_ptr<vk::Texture> texture;
        for (int i = 0; i < count; ++i) {
            if (i == 0 || (i % 4 == 0 && !still)) texture = Texture(encoder.RequiredSurfaceBitDepth(), i);
            if (!texture || !encoder.WriteVideoTexture(texture.get(), i)) return false;
        }
        return true;
    }

    bool Encode(const EncoderSettings& settings, int pictures, Encoder* encoder, bool still = false) {
        if (!encoder->Open(settings, device_)) return false;
        return WritePictures(*encoder, pictures, still) && encoder->Finish();
    }

    kvr::testing::TempDir dir_;
};

TEST_F(EncoderOnDevice, EachCodecWritesItsPicturesInItsContainer) {
    struct Case {
        const char* label;
        ExportVideoCodec codec;
        ExportContainer container;
        const char* file;
        int bitDepth;
        const char* encoder;
        const char* codecName;
        const char* pixelFormat;
    };
    const Case cases[] = {
        {"h264", ExportVideoCodec::H264, ExportContainer::Mp4, "a:1.mp4", 0, "libx264", "h264", "yuv420p"},
        {"hevc 10-bit", ExportVideoCodec::Hevc, ExportContainer::Mp4, "b.mp4", 10, "libx265", "hevc",
         "yuv420p10le"},
        {"prores", ExportVideoCodec::ProRes, ExportContainer::QuickTime, "c.mov", 0, "prores_ks", "prores",
         "yuv422p10le"},
        {"vp9", ExportVideoCodec::Vp9, ExportContainer::WebM, "d.webm", 0, "libvpx-vp9", "vp9", "yuv420p"},
        {"ffv1", ExportVideoCodec::Ffv1, ExportContainer::Matroska, "e.mkv", 0, "ffv1", "ffv1", "bgra"},
        {"gif", ExportVideoCodec::Gif, ExportContainer::Gif, "f.gif", 0, "gif", "gif", "bgra"},
        {"png, one file rewritten", ExportVideoCodec::Png, ExportContainer::ImageSequence, "g.png", 0, "png",
         "png", "rgba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EncoderSettings settings = VideoSettings(dir_ / c.file, c.codec, c.container);
        settings.videoBitDepth = c.bitDepth;
        settings.allowHardwareEncoder = c.bitDepth == 10;
        Encoder encoder;
        ASSERT_TRUE(encoder.Open(settings, device_)) << encoder.LastError();
        EXPECT_TRUE(encoder.IsOpen());
        if (!encoder.HardwareAccelerated()) {
            EXPECT_EQ(encoder.EncoderName(), vy::ToWide(c.encoder));
        }
        EXPECT_EQ(encoder.RequiredSurfaceBitDepth(),
                  c.bitDepth == 10 || c.codec == ExportVideoCodec::ProRes ? 10 : 8);
        ASSERT_TRUE(WritePictures(encoder, 6)) << encoder.LastError();
        EXPECT_GE(encoder.LastConvertMicros(), 0);
        ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
        EXPECT_FALSE(encoder.IsOpen());

        const std::vector<Json> streams = Streams(settings.path);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0]["codec_name"].AsString(""), c.codecName);
        EXPECT_EQ(streams[0]["pix_fmt"].AsString(""), c.pixelFormat);
        EXPECT_EQ(streams[0]["width"].AsInt(0), kWidth);
        if (c.container != ExportContainer::ImageSequence) {
            EXPECT_EQ(KeyFrames(settings.path).size(), 6u);
        }
    }
}

TEST_F(EncoderOnDevice, AnImageSequenceNumbersItsFilesFromTheStartNumber) {
    EncoderSettings settings =
        VideoSettings(dir_ / "seq:%03d.tif", ExportVideoCodec::Tiff, ExportContainer::ImageSequence);
    settings.exportAsSequence = true;
    settings.startNumber = 5;
    Encoder encoder;
    ASSERT_TRUE(Encode(settings, 3, &encoder)) << encoder.LastError();
    for (const char* name : {"seq:005.tif", "seq:006.tif", "seq:007.tif"}) {
        EXPECT_TRUE(std::filesystem::exists(dir_ / name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "seq:004.tif"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "seq:008.tif"));
}

TEST_F(EncoderOnDevice, ProfileLevelAndColourReachTheStream) {
    struct Case {
        const char* label;
        ExportVideoCodec codec;
        VideoProfile profile;
        int level;
        VideoRateControl rate;
        kvr::project::ColorInfo color;
        const char* profileName;
        const char* primaries;
        const char* range;
    };
    using namespace kvr::project;
    const ColorInfo bt709{ColorMatrix::Bt709, ColorRange::Limited, ColorTransfer::Bt1886,
                          ColorPrimaries::Bt709, 8};
    const ColorInfo fullBt601{ColorMatrix::Bt601, ColorRange::Full, ColorTransfer::Bt1886,
                              ColorPrimaries::Bt601, 8};
    const ColorInfo pq{ColorMatrix::Bt2020, ColorRange::Limited, ColorTransfer::Pq, ColorPrimaries::Bt2020,
                       10};
    const Case cases[] = {
        {"h264 high 4.1 cbr", ExportVideoCodec::H264, VideoProfile::High, 41, VideoRateControl::Cbr, bt709,
         "High", "bt709", "tv"},
        {"h264 main full-range 601", ExportVideoCodec::H264, VideoProfile::Main, 30, VideoRateControl::Vbr,
         fullBt601, "Main", "smpte170m", "pc"},
        {"hevc main 5.1 cbr", ExportVideoCodec::Hevc, VideoProfile::Main, 153, VideoRateControl::Cbr, bt709,
         "Main", "bt709", "tv"},
        {"hevc 10-bit pq", ExportVideoCodec::Hevc, VideoProfile::Auto, 0, VideoRateControl::Vbr, pq,
         "Main 10", "bt2020", "tv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EncoderSettings settings =
            VideoSettings(dir_ / (std::string(c.label) + ".mp4"), c.codec, ExportContainer::Mp4);
        settings.videoProfile = c.profile;
        settings.videoLevel = c.level;
        settings.videoRateControl = c.rate;
        settings.color = c.color;
        settings.allowHardwareEncoder = ResolvedVideoBitDepth(settings) == 10;
        settings.speed = EncoderSpeed::Balanced;
        Encoder encoder;
        ASSERT_TRUE(Encode(settings, 8, &encoder)) << encoder.LastError();
        EXPECT_EQ(encoder.EncodedColorInfo().range, c.color.range);
        const std::vector<Json> streams = Streams(settings.path);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0]["profile"].AsString(""), c.profileName);
        if (c.level > 0) {
            EXPECT_EQ(streams[0]["level"].AsInt(0), c.level);
        }
        EXPECT_EQ(streams[0]["color_primaries"].AsString(""), c.primaries);
        EXPECT_EQ(streams[0]["color_range"].AsString(""), c.range);
    }
}

TEST_F(EncoderOnDevice, AUniformColourSurvivesTheRoundTripThroughEachPictureLayout) {
    struct Case {
        const char* label;
        ExportVideoCodec codec;
        ExportContainer container;
        kvr::project::ColorInfo color;
    };
    using namespace kvr::project;
    const Case cases[] = {
        {"limited bt709",
         ExportVideoCodec::H264,
         ExportContainer::Mp4,
         {ColorMatrix::Bt709, ColorRange::Limited, ColorTransfer::Bt1886, ColorPrimaries::Bt709, 8}},
        {"full-range bt601",
         ExportVideoCodec::H264,
         ExportContainer::Mp4,
         {ColorMatrix::Bt601, ColorRange::Full, ColorTransfer::Bt1886, ColorPrimaries::Bt601, 8}},
        {"10-bit bt2020",
         ExportVideoCodec::Hevc,
         ExportContainer::Mp4,
         {ColorMatrix::Bt2020, ColorRange::Limited, ColorTransfer::Bt1886, ColorPrimaries::Bt2020, 10}},
        {"rgb",
         ExportVideoCodec::Ffv1,
         ExportContainer::Matroska,
         {ColorMatrix::Bt709, ColorRange::Limited, ColorTransfer::Bt1886, ColorPrimaries::Bt709, 8}},
    };
    const int red = 200, green = 100, blue = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EncoderSettings settings = VideoSettings(dir_ / "colour.mkv", c.codec, c.container);
        settings.color = c.color;
        settings.allowHardwareEncoder = ResolvedVideoBitDepth(settings) == 10;
        Encoder encoder;
        ASSERT_TRUE(encoder.Open(settings, device_)) << encoder.LastError();
        std::string error;
        std::shared_ptr<vk::Texture> texture;
        if (encoder.RequiredSurfaceBitDepth() == 10) {
            const std::vector<std::uint32_t> pixels(kWidth * kHeight,
                                                    kvr::testing::PackRgb10A2(red * 4, green * 4, blue * 4));
            texture = kvr::testing::MakeFilledTexture(context_, vk::Format::Rgb10A2, kWidth, kHeight,
                                                      pixels.data(), &error);
        } else {
            std::vector<std::uint8_t> pixels;
            for (int i = 0; i < kWidth * kHeight; ++i) {
                pixels.insert(pixels.end(),
                              {static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
                               static_cast<std::uint8_t>(red), 255});
            }
            texture = kvr::testing::MakeFilledTexture(context_, vk::Format::Bgra8, kWidth, kHeight,
                                                      pixels.data(), &error);
        }
        ASSERT_TRUE(texture) << error;
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(encoder.WriteVideoTexture(texture.get(), i)) << encoder.LastError();
        ASSERT_TRUE(encoder.Finish()) << encoder.LastError();

        std::string rgb;
        ASSERT_EQ(
            kvr::testing::RunProgram({"ffmpeg", "-v", "error", "-i", "file:" + settings.path.string(),
                                      "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"},
                                     &rgb),
            0);
        ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
        const std::size_t middle = (kHeight / 2 * kWidth + kWidth / 2) * 3;
        EXPECT_NEAR(static_cast<std::uint8_t>(rgb[middle]), red, 4);
        EXPECT_NEAR(static_cast<std::uint8_t>(rgb[middle + 1]), green, 4);
        EXPECT_NEAR(static_cast<std::uint8_t>(rgb[middle + 2]), blue, 4);
    }
}

TEST_F(EncoderOnDevice, APictureIsReadOnlyAfterTheGpuWritePublishedOnIt) {
    EncoderSettings settings =
        VideoSettings(dir_ / "ordered.mkv", ExportVideoCodec::Ffv1, ExportContainer::Matroska);
    Encoder encoder;
    ASSERT_TRUE(encoder.Open(settings, device_)) << encoder.LastError();
    const auto uniform = [](std::uint8_t value) {
        return std::vector<std::uint8_t>(kWidth * kHeight * 4, value);
    };
    std::string error;
    const std::vector<std::uint8_t> before = uniform(40);
    auto texture =
        kvr::testing::MakeFilledTexture(context_, vk::Format::Bgra8, kWidth, kHeight, before.data(), &error);
    ASSERT_TRUE(texture) << error;
    vk::Queue queue(context_);
    auto writer = queue.MakeCommandBuffer(&error);
    const std::vector<std::uint8_t> after = uniform(200);
    ASSERT_TRUE(writer->Upload(*texture, after.data(), 0, &error)) << error;
    ASSERT_TRUE(vy::ui::PublishMetalGpuWrite(texture.get(), writer.get(), texture));

    // The export worker gets the picture while its writer is not even submitted.
    bool written = false;
    std::thread worker([&] { written = encoder.WriteVideoTexture(texture.get(), 0); });
    // Gives a read-back that did not wait the chance to reach the GPU first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(writer->Commit(&error)) << error;
    worker.join();
    ASSERT_TRUE(written) << encoder.LastError();
    ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
    vy::ui::NoteMetalGpuWrite(texture.get(), nullptr);

    std::string rgb;
    ASSERT_EQ(kvr::testing::RunProgram({"ffmpeg", "-v", "error", "-i", "file:" + settings.path.string(), "-f",
                                        "rawvideo", "-pix_fmt", "rgb24", "pipe:1"},
                                       &rgb),
              0);
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
    EXPECT_EQ(std::count(rgb.begin(), rgb.end(), static_cast<char>(200)), kWidth * kHeight * 3);
}

// The x264 and x265 libraries write their whole option line into the stream; the settings are read there.
std::string EncoderOptionLine(const std::filesystem::path& file) {
    const std::string bytes = kvr::testing::ReadFileBytes(file);
    std::size_t at = bytes.find("x264 - core");
    if (at == std::string::npos) at = bytes.find("x265 (build");
    if (at == std::string::npos) return {};
    const std::size_t end = bytes.find('\0', at);
    return " " + bytes.substr(at, end == std::string::npos ? std::string::npos : end - at) + " ";
}

TEST_F(EncoderOnDevice, RateControlPresetsAndLevelsReachTheLibrary) {
    struct Case {
        const char* label;
        ExportVideoCodec codec;
        EncoderSpeed speed;
        VideoRateControl rate;
        std::int64_t bitRate;
        std::int64_t maximumBitRate;
        int level;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"a low rate is raised, fastest has no B-pictures",
         ExportVideoCodec::H264,
         EncoderSpeed::Fastest,
         VideoRateControl::Vbr,
         500'000,
         0,
         0,
         {"subme=2", "bframes=0", "keyint=60", "bitrate=1000", "rc=abr"}},
        {"constant rate fills the buffer",
         ExportVideoCodec::H264,
         EncoderSpeed::Balanced,
         VideoRateControl::Cbr,
         3'000'000,
         0,
         0,
         {"subme=7", "bframes=2", "nal_hrd=cbr", "vbv_maxrate=3000", "vbv_bufsize=3000"}},
        {"a ceiling sizes the buffer",
         ExportVideoCodec::H264,
         EncoderSpeed::HighestQuality,
         VideoRateControl::Vbr,
         2'000'000,
         4'000'000,
         0,
         {"subme=8", "vbv_maxrate=4000", "vbv_bufsize=4000"}},
        {"x265 takes its level and strict constant rate",
         ExportVideoCodec::Hevc,
         EncoderSpeed::Fastest,
         VideoRateControl::Cbr,
         2'000'000,
         0,
         153,
         {"level-idc=51", "hrd", "rc=cbr", "vbv-maxrate=2000", "bframes=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EncoderSettings settings = VideoSettings(dir_ / "rate.mp4", c.codec, ExportContainer::Mp4);
        settings.speed = c.speed;
        settings.videoRateControl = c.rate;
        settings.videoBitRate = c.bitRate;
        settings.videoMaximumBitRate = c.maximumBitRate;
        settings.videoLevel = c.level;
        Encoder encoder;
        ASSERT_TRUE(Encode(settings, 3, &encoder)) << encoder.LastError();
        const std::string line = EncoderOptionLine(settings.path);
        for (const std::string& option : c.options) {
            EXPECT_NE(line.find(" " + option + " "), std::string::npos) << option << " in" << line;
        }
    }
}

TEST_F(EncoderOnDevice, KeyFramesFollowTheDistanceTheRateAndTheForcedList) {
    struct Case {
        const char* label;
        vy::Rational rate;
        int distance;
        std::vector<std::int64_t> forced;
        int pictures;
        std::vector<int> keys;  // indices of key pictures
    };
    const Case cases[] = {
        {"two seconds at 29.97", {30000, 1001}, 0, {}, 125, {0, 60, 120}},
        {"every picture at 0.4 fps", {2, 5}, 0, {}, 3, {0, 1, 2}},
        {"forced, unsorted and repeated", {30, 1}, 100, {7, 3, 7}, 10, {0, 3, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EncoderSettings settings =
            VideoSettings(dir_ / "gop.mp4", ExportVideoCodec::H264, ExportContainer::Mp4);
        settings.frameRate = c.rate;
        settings.keyFrameDistance = c.distance;
        settings.forcedKeyFrames = c.forced;
        Encoder encoder;
        // A still picture, so that no scene cut adds key pictures.
        ASSERT_TRUE(Encode(settings, c.pictures, &encoder, true)) << encoder.LastError();
        const std::vector<int> flags = KeyFrames(settings.path);
        ASSERT_EQ(flags.size(), static_cast<std::size_t>(c.pictures));
        std::vector<int> keys;
        for (std::size_t i = 0; i < flags.size(); ++i) {
            if (flags[i] == 1) keys.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(keys, c.keys);
    }
}

TEST_F(EncoderOnDevice, HardwareCandidatesThatDoNotOpenAreNamedInTheError) {
    EncoderSettings settings = VideoSettings(dir_ / "hw.mp4", ExportVideoCodec::H264, ExportContainer::Mp4);
    settings.allowHardwareEncoder = true;
    settings.requireHardwareEncoder = true;
    Encoder encoder;
    if (encoder.Open(settings, device_)) GTEST_SKIP() << "This machine has a hardware H.264 encoder.";
    const std::string prefix =
        "Could not open any selected hardware video encoder (h264_vaapi, h264_nvenc): ";
    EXPECT_EQ(encoder.LastError().substr(0, prefix.size()), prefix) << encoder.LastError();
    EXPECT_GT(encoder.LastError().size(), prefix.size());
    EXPECT_FALSE(encoder.IsOpen());
    EXPECT_FALSE(encoder.WriteVideoTexture(Texture(8, 0).get(), 0));
    EXPECT_EQ(encoder.LastError(), "The export video frame is invalid.");

    // With hardware allowed the software encoder follows them.
    settings.requireHardwareEncoder = false;
    ASSERT_TRUE(encoder.Open(settings, device_)) << encoder.LastError();
    EXPECT_EQ(encoder.EncoderName(), L"libx264");
    EXPECT_EQ(encoder.LastError(), "");
}

TEST_F(EncoderOnDevice, ASurfaceOfTheWrongSizeOrDepthIsRefusedAndTheOutputStaysOpen) {
    EncoderSettings settings = VideoSettings(dir_ / "size.mp4", ExportVideoCodec::H264, ExportContainer::Mp4);
    Encoder encoder;
    ASSERT_TRUE(encoder.Open(settings, device_)) << encoder.LastError();
    std::string error;
    const std::vector<std::uint8_t> wide = Bgra(0, kWidth + 1, kHeight);
    auto wider = kvr::testing::MakeFilledTexture(context_, vk::Format::Bgra8, kWidth + 1, kHeight,
                                                 wide.data(), &error);
    ASSERT_TRUE(wider) << error;
    const std::vector<std::uint32_t> deep = Rgb10(0);
    auto tenBit =
        kvr::testing::MakeFilledTexture(context_, vk::Format::Rgb10A2, kWidth, kHeight, deep.data(), &error);
    ASSERT_TRUE(tenBit) << error;
    for (vk::Texture* texture : {wider.get(), tenBit.get()}) {
        EXPECT_FALSE(encoder.WriteVideoTexture(texture, 0));
        EXPECT_EQ(encoder.LastError(), "The compositor output does not match the GPU encoder surface.");
        EXPECT_TRUE(encoder.IsOpen());
    }
    ASSERT_TRUE(WritePictures(encoder, 2)) << encoder.LastError();
    ASSERT_TRUE(encoder.Finish()) << encoder.LastError();

    // A second Finish, and writes after the first, are refused and leave the file alone.
    const auto size = std::filesystem::file_size(settings.path);
    EXPECT_FALSE(encoder.Finish());
    EXPECT_FALSE(encoder.WriteVideoTexture(Texture(8, 0).get(), 2));
    EXPECT_EQ(encoder.LastError(), "The export video frame is invalid.");
    EXPECT_EQ(std::filesystem::file_size(settings.path), size);
}

TEST_F(EncoderOnDevice, MetadataAudioAndTheXmpBoxReachTheFile) {
    EncoderSettings settings = VideoSettings(dir_ / "tags.mp4", ExportVideoCodec::H264, ExportContainer::Mp4);
    settings.exportAudio = true;
    settings.audioSampleRate = 48000;
    settings.metadata.title = L"Bl\u00e5 time";
    settings.metadata.creator = L"Ana";
    settings.metadata.xmpPacket = std::string(100, 'x');
    Encoder encoder;
    ASSERT_TRUE(encoder.Open(settings, device_)) << encoder.LastError();
    const std::vector<float> silence(4800 * 2, 0.1f);
    ASSERT_TRUE(encoder.WriteAudioSamples(silence.data(), 4800)) << encoder.LastError();
    ASSERT_TRUE(encoder.WriteAudioSamples(nullptr, 0)) << encoder.LastError();
    EXPECT_FALSE(encoder.WriteAudioSamples(nullptr, 10));
    EXPECT_EQ(encoder.LastError(), "The export audio block is invalid.");
    ASSERT_TRUE(WritePictures(encoder, 3)) << encoder.LastError();
    ASSERT_TRUE(encoder.Finish()) << encoder.LastError();

    // The box follows everything the muxer wrote.
    const std::string tail = ReadTail(settings.path, 124);
    const std::string header(
        "\x00\x00\x00\x7c"
        "uuid\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC",
        24);
    EXPECT_EQ(tail.substr(0, 24), header);
    EXPECT_EQ(tail.substr(24), settings.metadata.xmpPacket);
    const std::vector<Json> streams = Streams(settings.path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1]["codec_name"].AsString(""), "aac");
}

TEST_F(EncoderOnDevice, EachContainerCarriesTheMetadataTags) {
    struct Case {
        const char* label;
        ExportContainer container;
        const char* file;
        const char* encoderKey;
    };
    const Case cases[] = {
        {"mp4", ExportContainer::Mp4, "m.mp4", "encoder"},
        {"quicktime", ExportContainer::QuickTime, "m.mov", "encoder"},
        {"matroska", ExportContainer::Matroska, "m.mkv", "ENCODER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EncoderSettings settings = VideoSettings(dir_ / c.file, ExportVideoCodec::H264, c.container);
        settings.metadata.title = L"Bl\u00e5 time";
        settings.metadata.creator = L"Ana";
        settings.metadata.description = L"A test";
        Encoder encoder;
        ASSERT_TRUE(Encode(settings, 2, &encoder)) << encoder.LastError();
        const Json tags = ParseJson(ProbeJson(settings.path, {"-show_format"}))["format"]["tags"];
        EXPECT_EQ(tags[c.encoderKey].AsString(""), "Drovane") << tags.Write();
        EXPECT_EQ(tags["title"].AsString(""), "Bl\xc3\xa5 time") << tags.Write();
        EXPECT_EQ(tags["artist"].AsString(tags["ARTIST"].AsString("")), "Ana") << tags.Write();
    }
}

TEST_F(EncoderOnDevice, CaptionCuesAreWrittenBeforeTheirPictureAndTheRestAtFinish) {
    struct Case {
        const char* label;
        std::uint32_t mode;
        ExportContainer container;
        const char* file;
        const char* codecName;
    };
    const Case cases[] = {
        {"timed text", 1, ExportContainer::Mp4, "cues.mp4", "mov_text"},
        {"subrip", 2, ExportContainer::Matroska, "cues.mkv", "subrip"},
    };
    const std::int64_t frameTicks = vy::kTicksPerSecond / 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EncoderSettings settings = VideoSettings(dir_ / c.file, ExportVideoCodec::H264, c.container);
        settings.captionMode = c.mode;
        // At a picture's time exactly, between pictures, and after the last picture.
        settings.captionCues = {{0, 2 * frameTicks, L"first\r\nline"},
                                {2 * frameTicks + 7, 5 * frameTicks, L"{brace} and \\back"},
                                {40 * frameTicks, 45 * frameTicks, L"late"}};
        Encoder encoder;
        ASSERT_TRUE(Encode(settings, 10, &encoder)) << encoder.LastError();
        const std::vector<Json> streams = Streams(settings.path);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[1]["codec_name"].AsString(""), c.codecName);
        const Json packets =
            ParseJson(ProbeJson(settings.path, {"-select_streams", "s", "-show_packets"}))["packets"];
        // The MP4 muxer closes gaps between cues with empty two-byte samples.
        std::vector<std::string> starts;
        for (const Json& packet : packets.AsArray()) {
            if (std::stoi(packet["size"].AsString("0")) > 2)
                starts.push_back(packet["pts_time"].AsString(""));
        }
        EXPECT_EQ(starts, (std::vector<std::string>{"0.000000", "0.067000", "1.333000"}));
    }
}

TEST_F(EncoderOnDevice, ACueLargerThan60KiBFailsThePictureThatWouldWriteIt) {
    EncoderSettings settings = VideoSettings(dir_ / "big.mp4", ExportVideoCodec::H264, ExportContainer::Mp4);
    settings.captionMode = 1;
    settings.captionCues = {{vy::kTicksPerSecond / 30, vy::kTicksPerSecond, std::wstring(61'441, L'a')}};
    Encoder encoder;
    ASSERT_TRUE(encoder.Open(settings, device_)) << encoder.LastError();
    auto texture = Texture(8, 0);
    EXPECT_TRUE(encoder.WriteVideoTexture(texture.get(), 0)) << encoder.LastError();
    EXPECT_FALSE(encoder.WriteVideoTexture(texture.get(), 1));
    EXPECT_EQ(encoder.LastError(), "An embedded caption cue is empty or larger than 60 KiB.");
}

TEST_F(EncoderOnDevice, AFirstPassHandsItsStatisticsToTheSecond) {
    EncoderSettings settings =
        VideoSettings(dir_ / "pass.mp4", ExportVideoCodec::Mpeg4, ExportContainer::Mp4);
    settings.pass = 1;
    Encoder first;
    ASSERT_TRUE(Encode(settings, 12, &first)) << first.LastError();
    const std::string stats = first.VideoPassStats();
    EXPECT_NE(stats.find("in:11 "), std::string::npos) << stats;

    settings.pass = 2;
    settings.passStatistics = stats;
    Encoder second;
    ASSERT_TRUE(Encode(settings, 12, &second)) << second.LastError();
    EXPECT_TRUE(second.VideoPassStats().empty());
    EXPECT_EQ(KeyFrames(settings.path).size(), 12u);
}

TEST_F(EncoderOnDevice, AFullDiskFailsTheExportWithTheSystemsReason) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "No /dev/full.";
    const std::filesystem::path path = dir_ / "full.mp4";
    std::filesystem::create_symlink("/dev/full", path);
    EncoderSettings settings = VideoSettings(path, ExportVideoCodec::H264, ExportContainer::Mp4);
    Encoder encoder;
    bool finished = encoder.Open(settings, device_) && WritePictures(encoder, 30);
    if (finished) finished = encoder.Finish();
    EXPECT_FALSE(finished);
    EXPECT_NE(encoder.LastError().find("No space left on device"), std::string::npos) << encoder.LastError();
}

TEST_F(EncoderOnDevice, DurableFragmentsNeedAnMp4OrQuickTimeContainer) {
    EncoderSettings settings =
        VideoSettings(dir_ / "frag.mkv", ExportVideoCodec::H264, ExportContainer::Matroska);
    settings.durableFragments = true;
    Encoder encoder;
    EXPECT_FALSE(encoder.Open(settings, device_));
    EXPECT_EQ(encoder.LastError(), "Durable fragmented recording requires MP4 or QuickTime.");

    settings.container = ExportContainer::Mp4;
    settings.path = dir_ / "frag.mp4";
    ASSERT_TRUE(encoder.Open(settings, device_)) << encoder.LastError();
    ASSERT_TRUE(WritePictures(encoder, 150)) << encoder.LastError();
    // The fragments written so far already play without the trailer.
    encoder.Close();
    EXPECT_GE(KeyFrames(settings.path).size(), 30u);
}

}  // namespace
