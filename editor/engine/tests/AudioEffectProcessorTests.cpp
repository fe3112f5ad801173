#include "editor/engine/AudioEffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "editor/project/MakeEffect.h"
#include "testing/DecodedAudio.h"
#include "testing/MediaFixtures.h"

namespace {

using kvr::engine::AudioBlockTime;
using kvr::engine::AudioEffectLatencyFrames;
using kvr::engine::AudioEffectProcessor;
using kvr::project::Clip;
using kvr::project::Effect;
using kvr::project::EffectType;

constexpr int kRate = 48000;

Effect Make(EffectType type, std::uint64_t id, std::vector<std::pair<std::wstring, double>> values = {}) {
    Effect effect = kvr::project::MakeEffect(type, id);
    for (const auto& [name, value] : values) effect.Find(name)->value = vy::Curve{value, {}};
    return effect;
}

Clip ClipWith(std::vector<Effect> effects) {
    Clip clip;
    clip.id = 3;
    clip.timelineDuration = 10 * vy::kTicksPerSecond;
    clip.effects = std::move(effects);
    return clip;
}

std::vector<float> Fixture(int channels) {
    return kvr::testing::DecodeAudioFile(kvr::testing::StereoFloatWavFixture(1), kRate, channels);
}

// The whole buffer through the clip's effects in blocks of 1024 frames, as the engine feeds them.
std::vector<float> Processed(const Clip& clip, std::vector<float> samples, int channels) {
    AudioEffectProcessor processor;
    const std::size_t frames = samples.size() / channels;
    for (std::size_t at = 0; at < frames; at += 1024) {
        const std::size_t n = std::min<std::size_t>(1024, frames - at);
        processor.Process(clip, AudioBlockTime{static_cast<std::int64_t>(at), 1, kRate},
                          samples.data() + at * channels, n, channels);
    }
    return samples;
}

TEST(AudioEffectProcessor, GainMultipliesEverySampleAndAKeyedGainRampsPerFrame) {
    const std::vector<float> input = Fixture(2);
    const std::vector<float> quieter =
        Processed(ClipWith({Make(EffectType::Gain, 1, {{L"Gain", -6}})}), input, 2);
    for (std::size_t i = 0; i < input.size(); ++i) ASSERT_NEAR(quieter[i], input[i] * 0.50118723f, 1e-6) << i;

    Effect ramp = Make(EffectType::Gain, 1);
    ramp.Find(L"Gain")->value.SetKey(0, -40, vy::Interpolation::Linear);
    ramp.Find(L"Gain")->value.SetKey(vy::kTicksPerSecond, 0, vy::Interpolation::Linear);
    const std::vector<float> ramped = Processed(ClipWith({ramp}), input, 2);
    for (std::size_t frame : {0u, 12000u, 24000u, 47999u}) {
        const double gain = std::pow(10.0, (-40.0 + 40.0 * frame / kRate) / 20.0);
        EXPECT_NEAR(ramped[frame * 2], input[frame * 2] * gain, 1e-5) << frame;
    }
}

TEST(AudioEffectProcessor, FilterSettingsBeyondTheirRangesActAsTheirLimits) {
    const std::vector<float> input = Fixture(2);
    struct Case {
        const char* label;
        Effect asked, behaves;
    };
    const Case cases[] = {
        {"a Low Pass at 30 kHz runs at 0.49 of the rate", Make(EffectType::LowPass, 1, {{L"Cutoff", 30000}}),
         Make(EffectType::LowPass, 1, {{L"Cutoff", 23520}})},
        {"a High Pass at 5 Hz runs at 20 Hz", Make(EffectType::HighPass, 1, {{L"Cutoff", 5}}),
         Make(EffectType::HighPass, 1, {{L"Cutoff", 20}})},
        {"resonance 0.05 acts as 0.1",
         Make(EffectType::HighPass, 1, {{L"Cutoff", 500}, {L"Resonance", 0.05}}),
         Make(EffectType::HighPass, 1, {{L"Cutoff", 500}, {L"Resonance", 0.1}})},
        {"resonance 50 acts as 10", Make(EffectType::LowPass, 1, {{L"Cutoff", 500}, {L"Resonance", 50}}),
         Make(EffectType::LowPass, 1, {{L"Cutoff", 500}, {L"Resonance", 10}})},
        {"a non-finite cutoff acts as the default", Make(EffectType::LowPass, 1, {{L"Cutoff", NAN}}),
         Make(EffectType::LowPass, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Processed(ClipWith({c.asked}), input, 2), Processed(ClipWith({c.behaves}), input, 2))
            << c.label;
        EXPECT_NE(Processed(ClipWith({c.asked}), input, 2), input) << c.label;
    }
}

TEST(AudioEffectProcessor, AHighPassMatchesFfmpegs) {
    const auto filtered = kvr::testing::FfmpegFixture(
        "highpass-1k.f32", {"-i", kvr::testing::StereoFloatWavFixture(1).string(), "-af",
                            "highpass=f=1000:width_type=q:width=0.7", "-f", "f32le"});
    std::ifstream in(filtered, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> reference(bytes.size() / sizeof(float));
    std::memcpy(reference.data(), bytes.data(), reference.size() * sizeof(float));

    const std::vector<float> ours = Processed(
        ClipWith({Make(EffectType::HighPass, 1, {{L"Cutoff", 1000}, {L"Resonance", 0.7}})}), Fixture(2), 2);
    ASSERT_EQ(ours.size(), reference.size());
    for (std::size_t i = 0; i < ours.size(); ++i) ASSERT_NEAR(ours[i], reference[i], 1e-5) << i;
}

TEST(AudioEffectProcessor, FiltersOnlyTheFirstEightChannels) {
    std::vector<float> input(10 * 2048);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = std::sin(0.3f * static_cast<float>(i / 10));
    const std::vector<float> output =
        Processed(ClipWith({Make(EffectType::HighPass, 1, {{L"Cutoff", 2000}})}), input, 10);
    for (std::size_t frame = 100; frame < 2048; frame += 97) {
        for (int c = 0; c < 10; ++c) {
            const std::size_t at = frame * 10 + c;
            if (c < 8) {
                EXPECT_NE(output[at], input[at]) << c;
            } else {
                EXPECT_EQ(output[at], input[at]) << c;
            }
        }
    }
}

TEST(AudioEffectProcessor, ACompressorSettlesAtItsRatioAboveTheThreshold) {
    const std::vector<float> ones(2 * kRate * 2, 1.0f);
    const std::vector<float> output = Processed(ClipWith({Make(EffectType::Compressor, 1)}), ones, 2);
    EXPECT_NEAR(output[output.size() - 1], 0.21135f, 1e-4);
    EXPECT_NEAR(output[output.size() - 2], 0.21135f, 1e-4);
}

TEST(AudioEffectProcessor, ACompressorSurvivesANonFiniteSample) {
    std::vector<float> ones(2 * kRate * 2, 0.5f);
    ones[1000] = std::numeric_limits<float>::infinity();
    ones[3001] = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> output = Processed(ClipWith({Make(EffectType::Compressor, 1)}), ones, 2);
    EXPECT_TRUE(std::isfinite(output[output.size() - 1]));
    EXPECT_GT(output[output.size() - 1], 0.1f) << "the clip is not silenced until a seek";
}

TEST(AudioEffectProcessor, DenoiseAddsItsLatencyOnlyWhileActive) {
    struct Case {
        const char* label;
        std::vector<Effect> effects;
        int rate;
        std::uint32_t latency;
    };
    Effect keyed = Make(EffectType::Denoise, 3, {{L"Strength", 0}});
    keyed.Find(L"Strength")->value.SetKey(0, 0, vy::Interpolation::Linear);
    Effect disabled = Make(EffectType::Denoise, 4);
    disabled.enabled = false;
    const Case cases[] = {
        {"strength 0", {Make(EffectType::Denoise, 1, {{L"Strength", 0}})}, kRate, 0},
        {"strength 100", {Make(EffectType::Denoise, 1)}, kRate, 512},
        {"two denoisers", {Make(EffectType::Denoise, 1), Make(EffectType::Denoise, 2)}, kRate, 1024},
        {"a keyed strength counts as active", {keyed}, kRate, 512},
        {"a disabled one adds nothing", {disabled}, kRate, 0},
        {"an unsupported rate", {Make(EffectType::Denoise, 1)}, 7000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioEffectLatencyFrames(ClipWith(c.effects), c.rate, 2), c.latency) << c.label;

    const std::vector<float> input = Fixture(2);
    EXPECT_EQ(Processed(ClipWith({Make(EffectType::Denoise, 1, {{L"Strength", 0}})}), input, 2), input);
    const std::vector<float> denoised = Processed(ClipWith({Make(EffectType::Denoise, 1)}), input, 2);
    for (std::size_t i = 0; i < 256 * 2; ++i)
        ASSERT_EQ(denoised[i], 0.0f) << "the denoiser starts from silence";
}

TEST(AudioEffectProcessor, AnEffectBeforeTwoDenoisersReadsItsParametersAheadByTheirLatency) {
    // A gain that jumps from -60 dB to 0 dB at frame 1024, before two denoisers at strength 0 (keyed, so
    // active: together they delay by 1024 frames). Read 1024 frames ahead, the jump lands on frame 1024
    // of the delayed output; read on time it would land on frame 2048.
    Effect gain = Make(EffectType::Gain, 1);
    gain.Find(L"Gain")->value.SetKey(0, -60, vy::Interpolation::Hold);
    gain.Find(L"Gain")->value.SetKey(vy::detail::MulDivRound(1024, vy::kTicksPerSecond, kRate), 0,
                                     vy::Interpolation::Hold);
    std::vector<Effect> effects{gain};
    for (std::uint64_t id : {8u, 9u}) {
        Effect denoise = Make(EffectType::Denoise, id);
        denoise.Find(L"Strength")->value.SetKey(0, 0, vy::Interpolation::Hold);
        effects.push_back(denoise);
    }
    const Clip clip = ClipWith(effects);
    ASSERT_EQ(AudioEffectLatencyFrames(clip, kRate, 2), 1024u);
    const std::vector<float> output = Processed(clip, std::vector<float>(4096 * 2, 1.0f), 2);
    EXPECT_NEAR(output[1000 * 2], 0.0f, 1e-5) << "the first 1024 frames are the denoisers' delay";
    EXPECT_NEAR(output[1500 * 2], 1.0f, 1e-5);
    EXPECT_NEAR(output[3000 * 2 + 1], 1.0f, 1e-5);
}

TEST(AudioEffectProcessor, DisablingAnEffectDropsItsStateAndEnablingItStartsOver) {
    const std::vector<float> input = Fixture(2);
    Clip clip =
        ClipWith({Make(EffectType::LowPass, 1, {{L"Cutoff", 300}}), Make(EffectType::GaussianBlur, 2)});
    AudioEffectProcessor processor;
    std::vector<float> block(input.begin(), input.begin() + 2048);
    processor.Process(clip, AudioBlockTime{0, 1, kRate}, block.data(), 1024, 2);
    EXPECT_EQ(processor.StateCount(), 1u) << "picture effects keep no state";

    clip.effects[0].enabled = false;
    processor.Process(clip, AudioBlockTime{1024, 1, kRate}, block.data(), 1024, 2);
    EXPECT_EQ(processor.StateCount(), 0u);

    clip.effects[0].enabled = true;
    std::vector<float> again(input.begin(), input.begin() + 2048);
    processor.Process(clip, AudioBlockTime{0, 1, kRate}, again.data(), 1024, 2);
    std::vector<float> fresh(input.begin(), input.begin() + 2048);
    AudioEffectProcessor().Process(clip, AudioBlockTime{0, 1, kRate}, fresh.data(), 1024, 2);
    EXPECT_EQ(again, fresh) << "the filter memory starts from zero";

    clip.effects.erase(clip.effects.begin());
    processor.Process(clip, AudioBlockTime{1024, 1, kRate}, again.data(), 1024, 2);
    EXPECT_EQ(processor.StateCount(), 0u) << "a removed effect's state goes too";
}

}  // namespace
