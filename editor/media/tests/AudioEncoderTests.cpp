#include "editor/media/AudioEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/platform/StagingPaths.h"
#include "testing/MediaFixtures.h"
#include "testing/TempDir.h"

namespace {

using namespace kvr::media;
using kvr::testing::JsonField;
using kvr::testing::ProbeJson;

std::vector<float> Tone(int sampleRate, int channels, double seconds) {
    const auto frames = static_cast<std::size_t>(sampleRate * seconds);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const float value =
            0.25f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / sampleRate));
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = value;
    }
    return samples;
}

// Writes the samples in uneven pieces, so blocks straddle calls.
bool WriteInPieces(AudioEncoder& encoder, const std::vector<float>& samples, int channels) {
    const std::int64_t frames = static_cast<std::int64_t>(samples.size()) / channels;
    std::int64_t at = 0;
    std::int64_t piece = 700;
    while (at < frames) {
        const std::int64_t n = std::min(piece, frames - at);
        if (!encoder.WriteSamples(samples.data() + at * channels, n)) return false;
        at += n;
        piece = piece == 700 ? 1931 : 700;
    }
    return true;
}

TEST(AudioEncoder, WritesEachCodecIntoItsContainer) {
    struct Case {
        const char* label;
        ExportAudioCodec codec;
        ExportContainer container;
        const char* file;
        int sampleRate;
        int channels;
        const char* codecName;
        const wchar_t* encoderName;
    };
    const Case cases[] = {
        {"PCM in WAVE", ExportAudioCodec::Pcm, ExportContainer::Wave, "a.wav", 48000, 2, "pcm_s16le",
         L"pcm_s16le"},
        {"AAC in ADTS", ExportAudioCodec::Aac, ExportContainer::Adts, "a.aac", 44100, 2, "aac", L"aac"},
        {"AAC in MP4", ExportAudioCodec::Aac, ExportContainer::Mp4, "a.m4a", 48000, 1, "aac", L"aac"},
        {"FLAC", ExportAudioCodec::Flac, ExportContainer::Flac, "a.flac", 48000, 6, "flac", L"flac"},
        {"MP3", ExportAudioCodec::Mp3, ExportContainer::Mp3, "a.mp3", 44100, 2, "mp3", L"libmp3lame"},
        {"Opus", ExportAudioCodec::Opus, ExportContainer::Opus, "a.opus", 48000, 2, "opus", L"libopus"},
        {"Vorbis in Ogg", ExportAudioCodec::Vorbis, ExportContainer::Ogg, "a.ogg", 48000, 2, "vorbis",
         L"libvorbis"},
        {"MP2 in Matroska", ExportAudioCodec::Mp2, ExportContainer::Matroska, "a.mka", 48000, 2, "mp2",
         L"mp2"},
    };
    kvr::testing::TempDir dir;
    for (const Case& c : cases) {
        AudioEncoderSettings settings;
        settings.path = dir / "sub" / c.file;
        settings.codec = c.codec;
        settings.container = c.container;
        settings.sampleRate = c.sampleRate;
        settings.channelCount = c.channels;
        settings.bitRate = 32000;
        AudioEncoder encoder;
        ASSERT_TRUE(encoder.Open(settings)) << c.label << ": " << encoder.LastError();
        EXPECT_TRUE(encoder.IsOpen()) << c.label;
        EXPECT_EQ(encoder.EncoderName(), c.encoderName) << c.label;
        EXPECT_FALSE(std::filesystem::exists(settings.path))
            << c.label << ": nothing in place before the end";
        ASSERT_TRUE(WriteInPieces(encoder, Tone(c.sampleRate, c.channels, 2.0), c.channels)) << c.label;
        ASSERT_TRUE(encoder.Finish()) << c.label << ": " << encoder.LastError();
        EXPECT_FALSE(encoder.IsOpen()) << c.label;
        EXPECT_FALSE(std::filesystem::exists(vy::platform::StagingPathFor(settings.path))) << c.label;
        const std::string json = ProbeJson(settings.path, {"-show_streams", "-show_format"});
        EXPECT_EQ(JsonField(json, "codec_name"), c.codecName) << c.label;
        EXPECT_EQ(JsonField(json, "sample_rate"), std::to_string(c.sampleRate)) << c.label;
        EXPECT_EQ(JsonField(json, "channels"), std::to_string(c.channels)) << c.label;
        EXPECT_NEAR(std::stod("0" + JsonField(json, "duration")), 2.0, 0.1) << c.label;
    }
}

TEST(AudioEncoder, RatesBelowTheEncodersFloorKeepTheirDuration) {
    // The encoder opens at 8,000 Hz; the samples are resampled to it, so the sound keeps its length.
    for (int rate : {4000, 6000}) {
        kvr::testing::TempDir dir;
        AudioEncoderSettings settings;
        settings.path = dir / "low.wav";
        settings.codec = ExportAudioCodec::Pcm;
        settings.sampleRate = rate;
        settings.channelCount = 1;
        AudioEncoder encoder;
        ASSERT_TRUE(encoder.Open(settings)) << encoder.LastError();
        ASSERT_TRUE(WriteInPieces(encoder, Tone(rate, 1, 3.0), 1));
        ASSERT_TRUE(encoder.Finish()) << encoder.LastError();
        const std::string json = ProbeJson(settings.path, {"-show_streams", "-show_format"});
        EXPECT_EQ(JsonField(json, "sample_rate"), "8000") << rate;
        EXPECT_NEAR(std::stod("0" + JsonField(json, "duration")), 3.0, 0.02) << rate;
    }
}

TEST(AudioEncoder, RefusesBadSettingsAndBlocks) {
    kvr::testing::TempDir dir;
    struct Case {
        const char* label;
        AudioEncoderSettings settings;
        const char* error;
    };
    const Case cases[] = {
        {"no path", {{}, ExportAudioCodec::Pcm}, "The audio export settings are invalid."},
        {"no codec", {dir / "a.wav", ExportAudioCodec::None}, "The audio export settings are invalid."},
        {"65 channels",
         {dir / "a.wav", ExportAudioCodec::Pcm, ExportContainer::Wave, 48000, 65},
         "The export audio format is invalid or unavailable."},
        {"no channels",
         {dir / "a.wav", ExportAudioCodec::Pcm, ExportContainer::Wave, 48000, 0},
         "The export audio format is invalid or unavailable."},
        {"no sample rate",
         {dir / "a.wav", ExportAudioCodec::Pcm, ExportContainer::Wave, 0, 2},
         "The export audio format is invalid or unavailable."},
        {"a codec past the table",
         {dir / "a.wav", static_cast<ExportAudioCodec>(9), ExportContainer::Wave, 48000, 2},
         "The export audio format is invalid or unavailable."},
        {"a container past the table",
         {dir / "a.wav", ExportAudioCodec::Pcm, static_cast<ExportContainer>(20), 48000, 2},
         "Could not allocate the audio export container."},
    };
    for (const Case& c : cases) {
        AudioEncoder encoder;
        EXPECT_FALSE(encoder.Open(c.settings)) << c.label;
        EXPECT_EQ(encoder.LastError(), c.error) << c.label;
        EXPECT_FALSE(encoder.IsOpen()) << c.label;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    AudioEncoder encoder;
    ASSERT_TRUE(encoder.Open({dir / "b.wav", ExportAudioCodec::Pcm}));
    EXPECT_TRUE(encoder.WriteSamples(nullptr, 0));
    EXPECT_FALSE(encoder.WriteSamples(nullptr, 10));
    EXPECT_EQ(encoder.LastError(), "The export audio block is invalid.");
    const float one[2] = {0, 0};
    EXPECT_FALSE(encoder.WriteSamples(one, INT64_MAX / 2 + 1));
    EXPECT_EQ(encoder.LastError(), "The export audio block is too large.");
}

TEST(AudioEncoder, AnAbandonedExportLeavesTheTargetAlone) {
    kvr::testing::TempDir dir;
    const auto target = dir / "keep.wav";
    kvr::testing::WriteFileBytes(target, "old");
    {
        AudioEncoder encoder;
        ASSERT_TRUE(encoder.Open({target, ExportAudioCodec::Pcm}));
        ASSERT_TRUE(encoder.WriteSamples(Tone(48000, 2, 0.5).data(), 24000));
    }
    EXPECT_EQ(kvr::testing::ReadFileBytes(target), "old");
    EXPECT_FALSE(std::filesystem::exists(vy::platform::StagingPathFor(target)));

    AudioEncoder encoder;
    ASSERT_TRUE(encoder.Open({target, ExportAudioCodec::Pcm}));
    ASSERT_TRUE(encoder.WriteSamples(Tone(48000, 2, 0.5).data(), 24000));
    ASSERT_TRUE(encoder.Finish());
    EXPECT_FALSE(encoder.Finish()) << "a committed export finishes once";
    EXPECT_FALSE(encoder.WriteSamples(Tone(48000, 2, 0.1).data(), 4800));
    EXPECT_NE(kvr::testing::ReadFileBytes(target), "old");
    EXPECT_EQ(kvr::testing::ReadFileBytes(vy::platform::BackupPathFor(target)), "old");
}

}  // namespace
