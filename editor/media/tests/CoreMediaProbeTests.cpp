#include "editor/media/CoreMediaProbe.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
}

#include <cstdlib>
#include <fstream>
#include <random>

#include "editor/media/FfmpegSupport.h"
#include "framework/core/TimeBase.h"
#include "testing/MediaFixtures.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::media::CoreMediaProbeResult;
using kvr::media::ProbeMediaCore;
using kvr::testing::FfmpegFixture;
using kvr::testing::JsonField;
using kvr::testing::ProbeJson;

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

Bytes ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(file),
                                                             std::istreambuf_iterator<char>());
}

std::int64_t SecondsToTicks(const std::string& seconds) {
    return std::llround(std::strtod(seconds.c_str(), nullptr) * static_cast<double>(vy::kTicksPerSecond));
}

// 2 s of 320x240 H.264 at 25 fps with mono AAC and descriptive tags.
fs::path TaggedMovie() {
    return FfmpegFixture("probe-tagged.mp4", {"-f",        "lavfi",
                                              "-i",        "testsrc2=size=320x240:rate=25:duration=2",
                                              "-f",        "lavfi",
                                              "-i",        "sine=frequency=440:sample_rate=44100:duration=2",
                                              "-c:v",      "libx264",
                                              "-preset",   "ultrafast",
                                              "-pix_fmt",  "yuv420p",
                                              "-c:a",      "aac",
                                              "-ac",       "1",
                                              "-metadata", "title=Harbour",
                                              "-metadata", "artist=Ines",
                                              "-metadata", "comment=Dawn light",
                                              "-metadata", "copyright=CC0",
                                              "-shortest"});
}

TEST(CoreMediaProbe, RuntimeDecisionRefusesNonfreeAndForeignMajors) {
    const unsigned format = LIBAVFORMAT_VERSION_MAJOR << 16 | 27 << 8;
    const unsigned codec = LIBAVCODEC_VERSION_MAJOR << 16 | 37 << 8;
    struct Case {
        const char* label;
        unsigned avformat;
        unsigned avcodec;
        const char* configuration;
        bool supported;
        bool gpl;
        bool nonfree;
    };
    const Case cases[] = {
        {"plain", format, codec, "--prefix=/usr", true, false, false},
        {"gpl is reported only", format, codec, "--enable-gpl --enable-libx264", true, true, false},
        {"nonfree", format, codec, "--enable-gpl --enable-nonfree", false, true, true},
        {"newer avformat", format + (1u << 16), codec, "", false, false, false},
        {"older avcodec", format, codec - (1u << 16), "", false, false, false},
        {"no configuration", format, codec, nullptr, true, false, false},
    };
    for (const Case& c : cases) {
        const auto info =
            kvr::media::DescribeFFmpegRuntime(c.avformat, c.avcodec, 57u << 16, c.configuration);
        EXPECT_EQ(info.supported, c.supported) << c.label;
        EXPECT_EQ(info.gpl, c.gpl) << c.label;
        EXPECT_EQ(info.nonfree, c.nonfree) << c.label;
        EXPECT_EQ(info.avutilMajor, 57u) << c.label;
    }
    const auto real = kvr::media::QueryFFmpegRuntime();
    EXPECT_TRUE(real.supported);
    EXPECT_EQ(real.avformatMajor, static_cast<unsigned>(LIBAVFORMAT_VERSION_MAJOR));
}

TEST(CoreMediaProbe, AnUnsupportedRuntimeFailsEveryProbe) {
    kvr::media::FFmpegRuntimeInfo refused;
    kvr::media::SetFFmpegRuntimeForTesting(&refused);
    const auto fromFile = ProbeMediaCore(TaggedMovie());
    const auto fromMemory = ProbeMediaCore("a.mp4", ReadBytes(TaggedMovie()));
    kvr::media::SetFFmpegRuntimeForTesting(nullptr);
    for (const auto* result : {&fromFile, &fromMemory}) {
        EXPECT_EQ(result->error,
                  "The loaded FFmpeg libraries are unsupported or enable GPL/nonfree components.");
        EXPECT_TRUE(result->offline);
    }
}

TEST(CoreMediaProbe, MissingFilesFoldersAndEmptyPathsAreRefusedBeforeFfmpeg) {
    kvr::testing::TempDir dir;
    for (const fs::path& path : {fs::path(), dir.path(), dir / "missing.mp4"}) {
        const auto result = ProbeMediaCore(path);
        EXPECT_EQ(result.error, "The media file does not exist or is not a regular file.") << path;
        EXPECT_TRUE(result.offline);
        EXPECT_EQ(result.name, path.filename().wstring());
    }
}

TEST(CoreMediaProbe, AMovieFromDiskAndFromMemoryMatchesFfprobe) {
    const fs::path movie = TaggedMovie();
    ASSERT_FALSE(movie.empty());
    const std::string video = ProbeJson(movie, {"-show_streams", "-select_streams", "v:0"});
    const std::string audio = ProbeJson(movie, {"-show_streams", "-select_streams", "a:0"});
    const std::string format = ProbeJson(movie, {"-show_format"});
    const auto bytes = ReadBytes(movie);
    for (const CoreMediaProbeResult& r : {ProbeMediaCore(movie), ProbeMediaCore(movie, bytes)}) {
        ASSERT_EQ(r.error, "");
        EXPECT_FALSE(r.offline);
        EXPECT_EQ(r.name, movie.filename().wstring());
        EXPECT_EQ(std::to_string(r.width), JsonField(video, "width"));
        EXPECT_EQ(std::to_string(r.height), JsonField(video, "height"));
        EXPECT_EQ(r.codec, L"h264");
        EXPECT_EQ(r.pixelFormat, L"yuv420p");
        EXPECT_EQ(r.videoBitDepth, 8);
        EXPECT_NE(r.codecProfile, -99);
        EXPECT_EQ(std::to_string(r.codecLevel), JsonField(video, "level"));
        EXPECT_EQ(r.frameRate.num, 25);
        EXPECT_EQ(r.frameRate.den, 1);
        EXPECT_EQ(r.videoStreams, 1);
        EXPECT_EQ(r.audioStreams, 1);
        EXPECT_EQ(std::to_string(r.sampleRate), JsonField(audio, "sample_rate"));
        EXPECT_EQ(std::to_string(r.channelCount), JsonField(audio, "channels"));
        EXPECT_EQ(r.alphaMode, kvr::project::MediaAlphaMode::Ignore);
        EXPECT_EQ(r.fieldOrder, kvr::project::MediaFieldOrder::Progressive);
        EXPECT_NEAR(static_cast<double>(r.duration),
                    static_cast<double>(SecondsToTicks(JsonField(format, "duration"))),
                    static_cast<double>(vy::kTicksPerSecond) / 1e6);
        EXPECT_EQ(r.videoDuration, SecondsToTicks(JsonField(video, "duration")));
        EXPECT_EQ(r.metadata.title, L"Harbour");
        EXPECT_EQ(r.metadata.creator, L"Ines");
        EXPECT_EQ(r.metadata.description, L"Dawn light");
        EXPECT_EQ(r.metadata.rights, L"CC0");
        EXPECT_EQ(r.fileSize, bytes->size());
    }
    const auto fromFile = ProbeMediaCore(movie);
    EXPECT_NE(fromFile.identityHigh, 0u);
    EXPECT_NE(fromFile.identityLow, 0u);
    EXPECT_GT(fromFile.sourceWriteStamp, 0);
    const auto fromMemory = ProbeMediaCore(movie, bytes);
    EXPECT_EQ(fromMemory.identityHigh, 0u);
    EXPECT_EQ(fromMemory.identityLow, 0u);
}

TEST(CoreMediaProbe, RotationComesFromTheDisplayMatrixOrTheStillPicturesOrientation) {
    kvr::testing::TempDir dir;
    const fs::path source = FfmpegFixture(
        "probe-rotate-source.mp4", {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=0.2", "-c:v",
                                    "libx264", "-preset", "ultrafast"});
    for (const char* degrees : {"90", "180", "270"}) {
        const fs::path rotated = FfmpegFixture(
            std::string("probe-rotate-") + degrees + ".mov",
            {"-i", source.string(), "-c", "copy", "-metadata:s:v:0", std::string("rotate=") + degrees});
        const std::string json = ProbeJson(rotated, {"-show_streams", "-select_streams", "v:0"});
        const int angle = std::atoi(JsonField(json, "rotation").c_str());
        const auto result = ProbeMediaCore(rotated);
        ASSERT_EQ(result.error, "") << degrees;
        EXPECT_EQ(result.rotationDegrees, ((-angle) % 360 + 360) % 360) << degrees;
    }

    // A JPEG with an EXIF block saying "rotate 90 clockwise" (orientation 6).
    const fs::path jpeg =
        FfmpegFixture("probe-exif-base.jpg", {"-f", "lavfi", "-i", "testsrc2=size=64x48", "-frames:v", "1"});
    std::string bytes = kvr::testing::ReadFileBytes(jpeg);
    const std::string tiff =
        std::string("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    const std::string app1 = std::string("Exif\0\0", 6) + tiff;
    const std::string segment = std::string("\xff\xe1") + static_cast<char>((app1.size() + 2) >> 8) +
                                static_cast<char>((app1.size() + 2) & 0xff) + app1;
    bytes.insert(2, segment);
    kvr::testing::WriteFileBytes(dir / "turned.jpg", bytes);
    const auto still = ProbeMediaCore(dir / "turned.jpg");
    ASSERT_EQ(still.error, "");
    EXPECT_EQ(still.rotationDegrees, 90);
    EXPECT_EQ(ProbeMediaCore(jpeg).rotationDegrees, 0);
}

TEST(CoreMediaProbe, CoverArtIsReportedOnlyWhenNoRealVideoExists) {
    const fs::path cover =
        FfmpegFixture("probe-cover.png", {"-f", "lavfi", "-i", "color=red:size=40x30", "-frames:v", "1"});
    const fs::path song = FfmpegFixture(
        "probe-cover.mp3",
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-i", cover.string(), "-map",
         "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v:0", "attached_pic"});
    const auto audioOnly = ProbeMediaCore(song);
    ASSERT_EQ(audioOnly.error, "");
    EXPECT_EQ(audioOnly.width, 40);
    EXPECT_EQ(audioOnly.height, 30);
    EXPECT_EQ(audioOnly.codec, L"png");
    EXPECT_EQ(audioOnly.audioStreams, 1);

    const fs::path both =
        FfmpegFixture("probe-cover-and-video.mp4",
                      {"-i", cover.string(), "-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25:duration=0.4",
                       "-map", "0:v", "-map", "1:v", "-c:v:0", "png", "-c:v:1", "libx264", "-preset",
                       "ultrafast", "-disposition:v:0", "attached_pic"});
    const auto real = ProbeMediaCore(both);
    ASSERT_EQ(real.error, "");
    EXPECT_EQ(real.videoStreams, 2);
    EXPECT_EQ(real.width, 96);
    EXPECT_EQ(real.codec, L"h264");
}

TEST(CoreMediaProbe, OverlongTagsGiveWayToTheNextSource) {
    const std::string longTitle(65'537, 'x');
    const fs::path movie = FfmpegFixture(
        "probe-long-title.mkv",
        {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=0.2", "-c:v", "libx264", "-preset",
         "ultrafast", "-metadata", "title=" + longTitle, "-metadata:s:v:0", "title=Short"});
    const auto result = ProbeMediaCore(movie);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.metadata.title, L"Short");
}

TEST(CoreMediaProbe, FilesWithoutPictureOrSoundAndUnreadableBytesAreRefused) {
    kvr::testing::TempDir dir;
    kvr::testing::WriteFileBytes(dir / "words.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
    const auto subtitles = ProbeMediaCore(dir / "words.srt");
    EXPECT_EQ(subtitles.error, "The file has no supported video or audio streams.");
    EXPECT_FALSE(subtitles.offline);

    const auto empty = ProbeMediaCore("a.mp4", std::make_shared<const std::vector<std::uint8_t>>());
    EXPECT_EQ(empty.error, "The RAM media asset is empty.");
    EXPECT_EQ(ProbeMediaCore("a.mp4", nullptr).error, "The RAM media asset is empty.");

    std::mt19937 random(7);
    auto noise = std::make_shared<std::vector<std::uint8_t>>(4096);
    for (auto& byte : *noise) byte = static_cast<std::uint8_t>(random());
    const auto garbage = ProbeMediaCore("noise.mp4", noise);
    EXPECT_EQ(garbage.error.rfind("FFmpeg could not open RAM media: ", 0), 0u) << garbage.error;
    EXPECT_TRUE(garbage.offline);
    EXPECT_EQ(garbage.fileSize, 4096u);

    kvr::testing::WriteFileBytes(dir / "noise.mp4", std::string(noise->begin(), noise->end()));
    const auto onDisk = ProbeMediaCore(dir / "noise.mp4");
    EXPECT_EQ(onDisk.error.rfind("FFmpeg could not open the media: ", 0), 0u) << onDisk.error;
    EXPECT_EQ(onDisk.fileSize, 4096u);
}

TEST(CoreMediaProbe, MemoryReadsStopAtTheEndAndSeeksStayInside) {
    kvr::media::detail::MemoryReader reader;
    reader.bytes = std::make_shared<const std::vector<std::uint8_t>>(10, 1);
    using kvr::media::detail::SeekMemory;
    EXPECT_EQ(SeekMemory(&reader, 0, AVSEEK_SIZE), 10);
    EXPECT_EQ(SeekMemory(&reader, 10, SEEK_SET), 10);
    EXPECT_EQ(SeekMemory(&reader, 1, SEEK_CUR), -22);
    EXPECT_EQ(SeekMemory(&reader, -1, SEEK_SET), -22);
    EXPECT_EQ(reader.position, 10);
    std::uint8_t buffer[4];
    EXPECT_EQ(kvr::media::detail::ReadMemory(&reader, buffer, 4), AVERROR_EOF);
    EXPECT_EQ(SeekMemory(&reader, -3, SEEK_END | AVSEEK_FORCE), 7);
    EXPECT_EQ(kvr::media::detail::ReadMemory(&reader, buffer, 4), 3);
}

TEST(CoreMediaProbe, XmpListsGiveTheFirstItemOrAllItemsJoined) {
    const std::string bag =
        "<rdf:Bag><rdf:li>a</rdf:li><rdf:li></rdf:li><rdf:li xml:lang=\"x\">b&amp;c</rdf:li></rdf:Bag>";
    const std::string packet =
        "<x:xmpmeta><dc:subject>" + bag + "</dc:subject><dc:title>" + bag +
        "</dc:title><dc:rights><rdf:Alt><rdf:li>&#169; &lt;Ines&gt; &unknown; &</rdf:li>"
        "</rdf:Alt></dc:rights><dc:date><rdf:Seq><rdf:li>2024</rdf:Seq></dc:date></x:xmpmeta>";
    struct Case {
        const char* element;
        bool joinAll;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"subject", true, L"a, b&c"}, {"title", false, L"a"}, {"rights", false, L"&#169; <Ines> &unknown; &"},
        {"date", false, L""},     // the item has no end before the element's end
        {"creator", false, L""},  // no such element
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvr::media::XmpListValue(packet, c.element, c.joinAll), c.expected) << c.element;
}

TEST(CoreMediaProbe, InodeTextsHashOverTheirUnits) {
    EXPECT_EQ(kvr::media::HashInodeText(L""), 0x14650FB0739D0383ull);
    EXPECT_EQ(kvr::media::HashInodeText(L"a"), (0x14650FB0739D0383ull ^ 'a') * 0x100000001B3ull);
    EXPECT_NE(kvr::media::HashInodeText(L"1f"), kvr::media::HashInodeText(L"f1"));
}

}  // namespace
