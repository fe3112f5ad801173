#include "editor/media/Encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testing/JsonTesting.h"
#include "testing/MediaFixtures.h"
#include "testing/TempDir.h"

namespace {

using namespace kvr::media;

EncoderSettings AudioOnly(const std::filesystem::path& path) {
    EncoderSettings s;
    s.path = path;
    s.videoCodec = ExportVideoCodec::None;
    s.audioCodec = ExportAudioCodec::Pcm;
    s.container = ExportContainer::Wave;
    s.audioSampleRate = 48000;
    return s;
}

TEST(Encoder, PlainTextBecomesAssTextThatCannotStartAnOverride) {
    struct Case {
        const char* label;
        std::string text;
        std::string ass;
    };
    const Case cases[] = {
        {"crlf is one break", "a\r\nb", "a\\Nb"},
        {"lf and lone cr", "a\nb\rc", "a\\Nb\\Nc"},
        {"brace", "a{b", "a\\{{}b"},
        {"backslash gets a word joiner", "a\\N", "a\\\xE2\x81\xA0N"},
        {"other bytes stay", "\xC3\xA5}", "\xC3\xA5}"},
    };
    for (const Case& c : cases) EXPECT_EQ(PlainTextToAss(c.text), c.ass) << c.label;
}

TEST(Encoder, TheCaptionStyleHeaderEndsWithTheEventFormat) {
    EXPECT_EQ(kEmbeddedCaptionAssHeader.size(), 548u);
    EXPECT_TRUE(kEmbeddedCaptionAssHeader.starts_with("[Script Info]\n"));
    EXPECT_TRUE(kEmbeddedCaptionAssHeader.ends_with("MarginV, Effect, Text\n"));
    EXPECT_EQ(ExportFinalizeFailureMessage(false), "Could not finish the export");
    EXPECT_EQ(ExportFinalizeFailureMessage(true), "Could not close the export");
}

TEST(Encoder, AnEmptyXmpPacketAppendsNothingAndAMissingFileIsAFailure) {
    kvr::testing::TempDir dir;
    kvr::testing::WriteFileBytes(dir / "a.mp4", "abc");
    EXPECT_TRUE(AppendEmbeddedXmpBox(dir / "a.mp4", ""));
    EXPECT_EQ(kvr::testing::ReadFileBytes(dir / "a.mp4"), "abc");
    EXPECT_FALSE(AppendEmbeddedXmpBox(dir / "missing" / "a.mp4", "<x/>"));
}

TEST(Encoder, AnAudioOnlyOutputIsNamedAfterItsAudioEncoder) {
    kvr::testing::TempDir dir;
    Encoder encoder;
    ASSERT_TRUE(encoder.Open(AudioOnly(dir / "a.wav"), nullptr)) << encoder.LastError();
    EXPECT_TRUE(encoder.IsOpen());
    EXPECT_FALSE(encoder.HardwareAccelerated());
    EXPECT_EQ(encoder.EncoderName(), L"pcm_s16le");
    std::vector<float> tone(48000 * 2);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.2f * static_cast<float>(std::sin(i * 0.01));
    ASSERT_TRUE(encoder.WriteAudioSamples(tone.data(), 48000)) << encoder.LastError();
    EXPECT_FALSE(encoder.WriteVideoTexture(&tone, 0));
    EXPECT_EQ(encoder.LastError(), "The export video frame is invalid.");
    ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
    EXPECT_FALSE(encoder.IsOpen());
    EXPECT_FALSE(encoder.WriteAudioSamples(tone.data(), 10));

    const std::string probe = kvr::testing::ProbeJson(dir / "a.wav", {"-show_streams"});
    EXPECT_EQ(kvr::testing::JsonField(probe, "codec_name"), "pcm_s16le");
    EXPECT_EQ(kvr::testing::JsonField(probe, "duration"), "1.000000");
}

TEST(Encoder, OpeningFailuresSayWhy) {
    kvr::testing::TempDir dir;
    struct Case {
        const char* label;
        EncoderSettings settings;
        std::string error;
    };
    EncoderSettings video = AudioOnly(dir / "v.mp4");
    video.videoCodec = ExportVideoCodec::H264;
    video.container = ExportContainer::Mp4;
    video.width = 64;
    video.height = 64;
    EncoderSettings wrongRate = AudioOnly(dir / "r.wav");
    wrongRate.audioSampleRate = 0;
    const Case cases[] = {
        {"video without a device", video, "The export encoder settings are invalid."},
        {"no path", AudioOnly({}), "The export encoder settings are invalid."},
        {"missing folder", AudioOnly(dir / "missing" / "a.wav"),
         "Could not open the export destination: No such file or directory"},
        {"no audio rate", wrongRate, "The export audio format is invalid or unavailable."},
    };
    for (const Case& c : cases) {
        Encoder encoder;
        EXPECT_FALSE(encoder.Open(c.settings, nullptr)) << c.label;
        EXPECT_EQ(encoder.LastError(), c.error) << c.label;
        EXPECT_FALSE(encoder.IsOpen()) << c.label;
        EXPECT_FALSE(encoder.Finish()) << c.label;
    }
}

}  // namespace
