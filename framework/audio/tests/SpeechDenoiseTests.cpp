#include "framework/audio/SpeechDenoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "testing/MediaFixtures.h"

namespace {

using vy::dsp::DenoiseProfile;
using vy::dsp::DenoiseSettings;
using vy::dsp::SpeechDenoise;

constexpr int kRate = 48000;

// Raw interleaved stereo float samples the ffmpeg CLI renders from a filter source.
std::vector<float> RawStereo(const std::string& name, const std::string& source) {
    const auto path =
        kvr::testing::FfmpegFixture(name, {"-f", "lavfi", "-i", source, "-f", "f32le", "-ac", "2"});
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

std::vector<float> ToneOverNoise() {
    return RawStereo(
        "denoise-tone-noise.f32",
        "aevalsrc=0.5*sin(2*PI*440*t)+0.05*(random(0)-0.5)|0.4*sin(2*PI*660*t)+0.05*(random(1)-0.5)"
        ":s=48000:d=1");
}

std::vector<float> NoiseOnly() {
    return RawStereo("denoise-noise.f32", "aevalsrc=0.2*(random(0)-0.5)|0.2*(random(1)-0.5):s=48000:d=2");
}

double Rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(SpeechDenoise, AtStrengthZeroPlaysTheInput512FramesLate) {
    const std::vector<float> input = ToneOverNoise();
    ASSERT_EQ(input.size(), 2u * kRate);
    SpeechDenoise denoiser;
    ASSERT_TRUE(denoiser.Prepare(kRate, 2, {1, 0.0f, true}));
    std::vector<float> output(input.size());
    ASSERT_EQ(denoiser.Process(input.data(), output.data(), kRate), static_cast<std::uint64_t>(kRate));
    for (std::size_t i = 0; i < 512 * 2; ++i) ASSERT_NEAR(output[i], 0.0f, 1e-6) << i;
    for (std::size_t i = 512 * 2; i < output.size(); ++i)
        ASSERT_NEAR(output[i], input[i - 512 * 2], 1e-5) << i;
}

TEST(SpeechDenoise, CallsOfAnySizeMakeTheSameStream) {
    const std::vector<float> input = ToneOverNoise();
    SpeechDenoise whole;
    SpeechDenoise pieces;
    ASSERT_TRUE(whole.Prepare(kRate, 2, {}));
    ASSERT_TRUE(pieces.Prepare(kRate, 2, {}));
    std::vector<float> once(1101 * 2);
    std::vector<float> split(1101 * 2);
    whole.Process(input.data(), once.data(), 1101);
    std::size_t at = 0;
    for (const std::uint64_t frames : {1u, 100u, 1000u}) {
        pieces.Process(input.data() + at * 2, split.data() + at * 2, frames);
        at += frames;
    }
    EXPECT_EQ(once, split);
}

TEST(SpeechDenoise, LowersSteadyNoiseAndKeepsATone) {
    const std::vector<float> noise = NoiseOnly();
    std::vector<float> cleaned = noise;
    SpeechDenoise::ProcessBuffer(cleaned, 2, kRate, {});
    // After the first half second the floor has been learned.
    const std::size_t from = kRate;
    EXPECT_LT(Rms(cleaned, from, cleaned.size()), 0.6 * Rms(noise, from, noise.size()));

    const std::vector<float> tone = ToneOverNoise();
    std::vector<float> kept = tone;
    SpeechDenoise::ProcessBuffer(kept, 2, kRate, {1, 1.0f, false});
    EXPECT_GT(Rms(kept, from, kept.size()), 0.8 * Rms(tone, from, tone.size()));
}

TEST(SpeechDenoise, ProcessBufferIsAlignedWithItsInput) {
    std::vector<float> samples = ToneOverNoise();
    const std::vector<float> original = samples;
    SpeechDenoise::ProcessBuffer(samples, 2, kRate, {1, 0.0f, true});
    for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(samples[i], original[i], 1e-5) << i;
    std::vector<float> tooShort{0.5f};
    SpeechDenoise::ProcessBuffer(tooShort, 2, kRate, {});
    EXPECT_EQ(tooShort, std::vector<float>{0.5f});
}

TEST(SpeechDenoise, PreparesOnlyForSupportedRatesChannelsAndStrengths) {
    struct Case {
        int rate, channels;
        float strength;
        bool prepared;
    };
    const Case cases[] = {{7999, 2, 1, false},
                          {192001, 2, 1, false},
                          {kRate, 0, 1, false},
                          {kRate, 65, 1, false},
                          {kRate, 2, std::nanf(""), false},
                          {8000, 1, 1, true},
                          {192000, 64, 1, true},
                          {kRate, 2, 7, true}};
    for (const Case& c : cases) {
        SpeechDenoise denoiser;
        EXPECT_EQ(denoiser.Prepare(c.rate, c.channels, {1, c.strength, true}), c.prepared)
            << c.rate << " " << c.channels;
        if (c.prepared) {
            EXPECT_LE(denoiser.Settings().strength, 1.0f);
            EXPECT_EQ(denoiser.Latency(), 512);
            EXPECT_GT(denoiser.PreparedStorageBytes(), 0u);
        }
    }
    SpeechDenoise unprepared;
    float sample = 0;
    EXPECT_EQ(unprepared.Process(&sample, &sample, 1), 0u);
    EXPECT_EQ(unprepared.NoiseProfile(), DenoiseProfile{});
}

TEST(SpeechDenoise, MapsANoiseProfileOntoItsOwnBins) {
    DenoiseProfile profile;
    profile.sampleRate = 48000;
    for (int j = 0; j < 257; ++j) profile.magnitude[j] = static_cast<float>(j);
    SpeechDenoise denoiser;
    EXPECT_FALSE(denoiser.SetNoiseProfile(profile)) << "unprepared";
    ASSERT_TRUE(denoiser.Prepare(24000, 1, {}));
    ASSERT_TRUE(denoiser.SetNoiseProfile(profile));
    const DenoiseProfile mapped = denoiser.NoiseProfile();
    EXPECT_EQ(mapped.sampleRate, 24000);
    for (int i = 0; i < 257; ++i) EXPECT_NEAR(mapped.magnitude[i], 0.5 * i, 1e-4) << i;

    ASSERT_TRUE(denoiser.Prepare(48000, 1, {}));
    profile.sampleRate = 24000;
    ASSERT_TRUE(denoiser.SetNoiseProfile(profile));
    EXPECT_EQ(denoiser.NoiseProfile().magnitude[128], 256.0f);
    EXPECT_EQ(denoiser.NoiseProfile().magnitude[129], 1e-6f) << "beyond the profile's last bin";

    struct Case {
        const char* label;
        int rate;
        float value;
    };
    const Case refused[] = {{"rate too low", 7999, 1},
                            {"rate too high", 384001, 1},
                            {"negative", 48000, -1},
                            {"not finite", 48000, std::numeric_limits<float>::infinity()},
                            {"too large", 48000, 2e6f}};
    for (const Case& c : refused) {
        DenoiseProfile bad;
        bad.sampleRate = c.rate;
        bad.magnitude.fill(1);
        bad.magnitude[5] = c.value;
        EXPECT_FALSE(denoiser.SetNoiseProfile(bad)) << c.label;
    }
    EXPECT_EQ(denoiser.NoiseProfile().magnitude[128], 256.0f) << "a refused profile changes nothing";
}

}  // namespace
