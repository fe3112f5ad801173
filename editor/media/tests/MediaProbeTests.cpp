#include "editor/media/MediaProbe.h"

#include <gtest/gtest.h>

#include <fstream>

#include "editor/project/LottieImport.h"
#include "framework/core/TimeBase.h"
#include "testing/MediaFixtures.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using kvr::media::ProbeMedia;
using kvr::testing::TempDir;
using kvr::testing::WriteFileBytes;
using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
constexpr std::int64_t kSecond = vy::kTicksPerSecond;

Bytes BytesOf(const std::string& text) {
    return std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
}

const std::string kLottie =
    R"({"v":"5.7.4","fr":25,"ip":0,"op":50,"w":320,"h":240,"nm":"Intro","layers":[]})";
const std::string kSvgText =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><text>a</text></svg>)";

TEST(MediaProbe, CoreFailuresBecomeMessagesThatSayWhatToDo) {
    TempDir dir;
    WriteFileBytes(dir / "empty.mp4", "");
    WriteFileBytes(dir / "clip.mp4", "x");
    WriteFileBytes(dir / "notes.xyz", "x");
    struct Case {
        fs::path path;
        const char* detail;
        std::string message;
    };
    const std::string detail = " Decoder detail: ";
    const Case cases[] = {
        {"", "x",
         "The media file was not found or is not a regular file. Check that it was not moved, then choose "
         "the source file again."},
        {dir / "missing.mp4", "x",
         "The media file was not found or is not a regular file. Check that it was not "
         "moved, then choose the source file again."},
        {dir / "empty.mp4", "x",
         "The media file is empty. Recopy or restore the source file, then try again."},
        {dir / "clip.mp4", "open: Operation not permitted",
         "KVR does not have permission to read this folder. Choose File > Grant Access to Media Folder... "
         "and select "
         "the folder this file is in; every offline item stored there comes back at once." +
             detail + "open: Operation not permitted"},
        {dir / "clip.mp4", "Permission denied",
         "KVR cannot read this file. Check its permissions and whether another "
         "application has locked it, then try again." +
             detail + "Permission denied"},
        {dir / "notes.xyz", "Access is denied",
         "KVR cannot read this file. Check its permissions and whether another "
         "application has locked it, then try again." +
             detail + "Access is denied"},
        {dir / "clip.mp4", "Invalid data found when processing input",
         "The media file is damaged or incomplete. Recopy or restore the source file, then try again." +
             detail + "Invalid data found when processing input"},
        {dir / "clip.mp4", "End of file",
         "The media file is damaged or incomplete. Recopy or restore the source file, "
         "then try again." +
             detail + "End of file"},
        {dir / "clip.mp4", "The file has no supported video or audio streams.",
         "The file contains no video or audio stream KVR can edit. Choose a file with a supported media "
         "stream." +
             detail + "The file has no supported video or audio streams."},
        {dir / "clip.mp4", "anything else",
         "KVR could not read this media file. Check that it is complete and "
         "supported, then try again." +
             detail + "anything else"},
        {dir / "notes.xyz", "Invalid data found",
         "KVR does not recognize this as a video, audio, image, or font file. "
         "Choose a supported media file." +
             detail + "Invalid data found"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvr::media::CoreProbeFailureMessage(c.path, c.detail), c.message)
            << c.path << " " << c.detail;
}

TEST(MediaProbe, FilesGoToTheProbeOfTheirClass) {
    TempDir dir;
    fs::copy_file(kvr::testing::Untagged576Fixture(), dir / "clip.MOV");
    WriteFileBytes(dir / "intro.json", kLottie);
    WriteFileBytes(dir / "data.json", R"({"name":"not an animation"})");
    WriteFileBytes(dir / "empty.mp4", "");
    WriteFileBytes(dir / "logo.svg", kSvgText);

    const auto movie = ProbeMedia(dir / "clip.MOV");
    ASSERT_EQ(movie.error, "");
    EXPECT_EQ(movie.item.width, 720);
    EXPECT_EQ(movie.item.codec, L"h264");
    EXPECT_TRUE(movie.item.geometryKnown);
    EXPECT_FALSE(movie.item.stillImage);
    EXPECT_NE(movie.item.identityLow, 0u);

    const auto lottie = ProbeMedia(dir / "intro.json");
    ASSERT_EQ(lottie.error, "");
    EXPECT_EQ(lottie.item.codec, L"lottie");
    EXPECT_EQ(lottie.item.width, 320);
    EXPECT_EQ(lottie.item.duration, 2 * kSecond);
    EXPECT_EQ(lottie.item.videoDuration, 2 * kSecond);
    EXPECT_EQ(lottie.item.frameRate.num, 25);
    EXPECT_EQ(lottie.item.alphaMode, kvr::project::MediaAlphaMode::Premultiplied);
    EXPECT_EQ(lottie.item.fileSize, kLottie.size());

    EXPECT_EQ(ProbeMedia(dir / "data.json")
                  .error.rfind("KVR does not recognize this as a video, audio, image, or font "
                               "file.",
                               0),
              0u);
    EXPECT_EQ(ProbeMedia(dir / "empty.mp4").error,
              "The media file is empty. Recopy or restore the source file, then try again.");
    EXPECT_EQ(ProbeMedia(dir / "missing.mp4").item.name, L"missing.mp4");

    const auto svg = ProbeMedia(dir / "logo.svg");
    ASSERT_EQ(svg.error, "");
    EXPECT_EQ(svg.item.codec, L"svg");
    EXPECT_TRUE(svg.item.stillImage);
    EXPECT_EQ(svg.item.duration, kSecond / 25);
    EXPECT_EQ(svg.item.metadata.description,
              L"Some SVG features are not drawn: text. Convert those to paths for a complete picture.");
    EXPECT_EQ(svg.item.fileSize, kSvgText.size());
}

TEST(MediaProbe, InMemoryFailuresKeepTheCoreProbesWords) {
    const auto garbage = ProbeMedia("clip.mp4", BytesOf(std::string(512, '\x7f')));
    EXPECT_EQ(garbage.error.rfind("FFmpeg could not open RAM media: ", 0), 0u) << garbage.error;
    EXPECT_TRUE(garbage.item.offline);
    EXPECT_EQ(garbage.item.fileSize, 512u);
    EXPECT_EQ(ProbeMedia("clip.mp4", nullptr).error, "The RAM media asset is empty.");
}

TEST(MediaProbe, SvgAnimationDecidesTimingAndTheDescription) {
    struct Case {
        const char* label;
        std::string body;
        bool still;
        std::int64_t duration;
        std::wstring description;
    };
    const Case cases[] = {
        {"animated",
         R"(<rect width="4" height="4"><animate attributeName="x" from="0" to="9" dur="3s"/></rect>)", false,
         3 * kSecond, L""},
        {"unplayable", R"(<rect width="4" height="4"><animateMotion dur="3s"/></rect>)", true, kSecond / 25,
         L"Some SVG features are not drawn: SVG animation (SMIL). This SVG is currently shown as a still "
         L"image; its "
         L"animation is not evaluated. This SVG animation element is not implemented: animateMotion"},
    };
    for (const Case& c : cases) {
        const std::string text =
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">)" + c.body + "</svg>";
        const auto result = ProbeMedia("in/memory.svg", BytesOf(text));
        ASSERT_EQ(result.error, "") << c.label;
        EXPECT_EQ(result.item.stillImage, c.still) << c.label;
        EXPECT_EQ(result.item.duration, c.duration) << c.label;
        EXPECT_EQ(result.item.frameRate.num, c.still ? 25 : 30) << c.label;
        EXPECT_EQ(result.item.metadata.description, c.description) << c.label;
        EXPECT_EQ(result.item.fileSize, text.size()) << c.label;
        EXPECT_EQ(result.item.identityHigh, 0u) << c.label;
    }
    EXPECT_EQ(ProbeMedia("a.svg", BytesOf("<html/>")).error, "The document root is not an SVG element.");
}

TEST(MediaProbe, StillsLastOneFrameOfTheirRate) {
    struct Case {
        vy::Rational rate;
        vy::Rational expectedRate;
        std::int64_t duration;
    };
    const Case cases[] = {
        {{0, 0}, {25, 1}, 10'160'640'000},
        {{30000, 1001}, {30000, 1001}, 8'475'667'200},
    };
    for (const Case& c : cases) {
        kvr::project::MediaItem item;
        item.path = "a.PNG";
        item.frameRate = c.rate;
        item.videoDuration = 77;
        kvr::media::NormalizeStillImageMetadata(item);
        EXPECT_TRUE(item.stillImage);
        EXPECT_EQ(item.frameRate.num, c.expectedRate.num);
        EXPECT_EQ(item.frameRate.den, c.expectedRate.den);
        EXPECT_EQ(item.duration, c.duration);
        EXPECT_EQ(item.videoDuration, 77);
    }
    const auto png = ProbeMedia(kvr::testing::PngFixture());
    ASSERT_EQ(png.error, "");
    EXPECT_TRUE(png.item.stillImage);
    EXPECT_EQ(png.item.duration,
              vy::detail::MulDivRound(1, png.item.frameRate.den * kSecond, png.item.frameRate.num));
}

TEST(MediaProbe, GifTimingComesFromItsBlocks) {
    const fs::path ten = kvr::testing::FfmpegFixture(
        "probe-ten-frames.gif",
        {"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=25:duration=0.4", "-loop", "0"});
    const fs::path one = kvr::testing::FfmpegFixture(
        "probe-one-frame.gif", {"-f", "lavfi", "-i", "testsrc2=size=32x24", "-frames:v", "1"});
    std::ifstream file(ten, std::ios::binary);
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(file),
                                                                         std::istreambuf_iterator<char>());
    for (const auto& result : {ProbeMedia(ten), ProbeMedia(ten, bytes)}) {
        ASSERT_EQ(result.error, "");
        EXPECT_TRUE(result.item.animatedImage);
        EXPECT_FALSE(result.item.stillImage);
        EXPECT_EQ(result.item.animatedImageLoopCount, 0);
        EXPECT_EQ(result.item.duration, 101'606'400'000);
        EXPECT_EQ(result.item.videoDuration, 101'606'400'000);
        EXPECT_EQ(result.item.frameRate.num, 25);
        EXPECT_EQ(result.item.frameRate.den, 1);
    }
    const auto still = ProbeMedia(one);
    ASSERT_EQ(still.error, "");
    EXPECT_TRUE(still.item.stillImage);
    EXPECT_FALSE(still.item.animatedImage);
    EXPECT_EQ(still.item.animatedImageLoopCount, -1);
    EXPECT_EQ(still.item.duration, kSecond / 25);
}

TEST(MediaProbe, FontsReportTheirFamiliesFromDisk) {
    TempDir dir;
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const auto font = ProbeMedia(dejavu);
    ASSERT_EQ(font.error, "");
    EXPECT_EQ(font.item.fontFamilies, std::vector<std::wstring>{L"DejaVu Sans"});
    EXPECT_EQ(font.item.codec, L"opentype");
    EXPECT_EQ(font.item.duration, 0);
    EXPECT_FALSE(font.item.offline);
    EXPECT_GT(font.item.fileSize, 0u);

    WriteFileBytes(dir / "zeros.ttf", std::string(64, '\0'));
    EXPECT_EQ(ProbeMedia(dir / "zeros.ttf").error,
              "The file is not a TrueType or OpenType font KVR can read.");
    EXPECT_EQ(
        ProbeMedia(dir / "gone.otf", BytesOf("OTTO")).error,
        "The media file was not found or is not a regular file. Check that it was not moved, then choose the "
        "source file again.");
}

TEST(MediaProbe, LottieProbesFillTheItemOrPassTheirReasonOn) {
    const auto bad = kvr::media::ProbeLottieMedia("a.json", R"({"w":1,"h":1,"fr":30,"op":1})");
    EXPECT_EQ(bad.error, "The Lottie composition's layers member must be an array.");
    EXPECT_EQ(bad.item.width, 0);

    kvr::project::LottieProbe probe;
    probe.width = 64;
    probe.height = 32;
    probe.frameRate = {2997, 100};
    probe.duration = 5;
    probe.skippedFeatures = {"masks", "effects"};
    kvr::project::MediaItem item;
    item.audioStreams = 2;
    kvr::media::ApplyLottieProbe(item, probe);
    EXPECT_EQ(item.videoStreams, 1);
    EXPECT_EQ(item.audioStreams, 2);
    EXPECT_EQ(item.frameRate.num, 2997);
    EXPECT_EQ(item.videoDuration, 5);
    EXPECT_EQ(item.pixelFormat, L"bgra");
    EXPECT_EQ(item.metadata.description, L"Some Lottie features are not drawn: masks, effects.");
}

}  // namespace
