#include "editor/engine/AudioClipMix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editor/engine/AudioTransitions.h"
#include "framework/core/TimeBase.h"
#include "testing/DecodedAudio.h"
#include "testing/MediaFixtures.h"

namespace {

using kvr::engine::ActiveAudioTransitions;
using kvr::engine::ApplyAudioChannelInterpretation;
using kvr::engine::AudioClipMixJob;
using kvr::engine::AudioPanGainsFor;
using kvr::engine::MixAudioClipBlock;
using kvr::engine::OverlayScratch;
using kvr::project::Clip;
using kvr::project::MediaAudioChannels;
using kvr::project::Transition;
using kvr::project::TransitionType;

constexpr int kRate = 48000;
constexpr std::int64_t kBlockStart = 4800;
constexpr std::uint64_t kFrames = 1024;
constexpr double kHalfPower = 0.70710678118654752;

std::int64_t Ticks(std::int64_t frame) {
    return vy::detail::MulDivRound(frame, vy::kTicksPerSecond, kRate);
}

// The fixture's frames from kBlockStart on, decoded by FFmpeg at the channel count asked for.
std::vector<float> DecodeBlock(int channels) {
    const std::vector<float> whole =
        kvr::testing::DecodeAudioFile(kvr::testing::StereoFloatWavFixture(0), kRate, channels);
    EXPECT_GE(whole.size(), (kBlockStart + kFrames) * channels);
    return {whole.begin() + kBlockStart * channels, whole.begin() + (kBlockStart + kFrames) * channels};
}

Clip TwoSecondClip() {
    Clip clip;
    clip.id = 11;
    clip.kind = kvr::project::ClipKind::Audio;
    clip.timelineDuration = Ticks(2 * kRate);
    clip.sourceOut = clip.timelineDuration;
    return clip;
}

TEST(AudioPanGainsFor, FollowsTheEqualPowerLawAndClampsBeyondTheEnds) {
    struct Case {
        double pan;
        float left, right;
    };
    const Case cases[] = {{0, 0.70710678f, 0.70710678f}, {-100, 1, 0}, {100, 0, 1}, {-150, 1, 0}, {150, 0, 1},
                          {50, 0.38268343f, 0.92387953f}};
    for (const Case& c : cases) {
        const auto [left, right] = AudioPanGainsFor(c.pan);
        EXPECT_NEAR(left, c.left, 1e-7) << c.pan;
        EXPECT_NEAR(right, c.right, 1e-7) << c.pan;
    }
}

TEST(ApplyAudioChannelInterpretation, RewritesEachFrameAsTheChannelChoiceAsks) {
    struct Case {
        const char* label;
        MediaAudioChannels mode;
        int channels;
        std::vector<float> in, out;
    };
    const Case cases[] = {
        {"mono averages", MediaAudioChannels::Mono, 2, {1, 0, 0.25f, 0.75f}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"left copies channel 0", MediaAudioChannels::Left, 2, {1, 0, 0.25f, 0.75f}, {1, 1, 0.25f, 0.25f}},
        {"right copies channel 1", MediaAudioChannels::Right, 2, {1, 0, 0.25f, 0.75f}, {0, 0, 0.75f, 0.75f}},
        {"right on a mono file changes nothing", MediaAudioChannels::Right, 1, {0.3f, -0.6f}, {0.3f, -0.6f}},
        {"source leaves the frames", MediaAudioChannels::Source, 2, {1, 0}, {1, 0}},
        {"stereo leaves the frames", MediaAudioChannels::Stereo, 2, {1, 0}, {1, 0}},
        {"mono over three channels", MediaAudioChannels::Mono, 3, {0.3f, 0.6f, 0.9f}, {0.6f, 0.6f, 0.6f}},
    };
    for (const Case& c : cases) {
        std::vector<float> samples = c.in;
        ApplyAudioChannelInterpretation(c.mode, samples.data(), samples.size() / c.channels, c.channels);
        ASSERT_EQ(samples.size(), c.out.size()) << c.label;
        for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(samples[i], c.out[i], 1e-6) << c.label;
    }
}

TEST(MixAudioClipBlock, AddsEachSampleWithGainFadesCrossfadesLevelsAndPan) {
    const auto curve = [](double constant) { return vy::Curve{constant, {}}; };
    OverlayScratch ownPatch;
    ownPatch.gainStore = curve(0);
    ownPatch.panStore = curve(0);
    ownPatch.gain = &ownPatch.gainStore;
    ownPatch.pan = &ownPatch.panStore;
    // A crossfade whose midpoint is frame 512 of the block; the clip is its outgoing side.
    Transition crossfade;
    crossfade.id = 3;
    crossfade.type = TransitionType::ConstantPower;
    crossfade.cutPoint = Ticks(kBlockStart + 512);
    crossfade.duration = Ticks(1024);
    crossfade.outgoingClipId = 11;
    crossfade.incomingClipId = 12;
    ActiveAudioTransitions active;
    active.transitions[0] = &crossfade;
    active.count = 1;
    const double skip = std::numeric_limits<double>::quiet_NaN();

    struct Case {
        const char* label;
        int channels;
        std::function<void(Clip&, AudioClipMixJob&)> setup;
        // The factor of source sample (frame, channel); NaN leaves the sample unchecked.
        std::function<double(std::int64_t, int)> expected;
    };
    const Case cases[] = {
        {"pan 0 at 0 dB gives both channels half power", 2, [](Clip&, AudioClipMixJob&) {},
         [](std::int64_t, int) { return kHalfPower; }},
        {"pan -100 adds the left channel fully and nothing of the right", 2,
         [](Clip& clip, AudioClipMixJob&) {
             clip.audio.pan = vy::Curve{-100, {}};
         },
         [](std::int64_t, int c) { return c == 0 ? 1.0 : 0.0; }},
        {"keyed gain rises from -20 dB to 0 dB across the block", 2,
         [](Clip& clip, AudioClipMixJob&) {
             clip.audio.gainDb.SetKey(Ticks(kBlockStart), -20, vy::Interpolation::Linear);
             clip.audio.gainDb.SetKey(Ticks(kBlockStart + 1023), 0, vy::Interpolation::Linear);
         },
         [](std::int64_t i, int) { return kHalfPower * std::pow(10.0, (-20.0 + 20.0 * i / 1023.0) / 20.0); }},
        {"keyed pan sweeps from left to right", 2,
         [](Clip& clip, AudioClipMixJob&) {
             clip.audio.pan.SetKey(Ticks(kBlockStart), -100, vy::Interpolation::Linear);
             clip.audio.pan.SetKey(Ticks(kBlockStart + 1023), 100, vy::Interpolation::Linear);
         },
         [](std::int64_t i, int c) {
             const double theta = i / 1023.0 * M_PI / 2;
             return c == 0 ? std::cos(theta) : std::sin(theta);
         }},
        {"channel levels [0.5] attenuate only channel 0", 2,
         [](Clip& clip, AudioClipMixJob&) { clip.audio.channelLevels = {0.5}; },
         [](std::int64_t, int c) { return c == 0 ? 0.5 * kHalfPower : kHalfPower; }},
        {"the clip's own fade-in ramps over its first second", 2,
         [](Clip& clip, AudioClipMixJob&) { clip.fadeIn = Ticks(kRate); },
         [](std::int64_t i, int) { return kHalfPower * (kBlockStart + i) / kRate; }},
        {"an own patch with no fades removes the clip's fades", 2,
         [&ownPatch](Clip& clip, AudioClipMixJob& job) {
             clip.fadeIn = Ticks(kRate);
             clip.audio.gainDb = vy::Curve{-12, {}};
             job.livePatch = &ownPatch;
         },
         [](std::int64_t, int) { return kHalfPower; }},
        {"a container patch from -6 dB to 0 dB multiplies by 1.9953", 2,
         [&ownPatch](Clip& clip, AudioClipMixJob& job) {
             static const vy::Curve containerGain{-6, {}};
             clip.fadeIn = Ticks(kRate);
             job.livePatch = &ownPatch;
             job.containerClipId = 5;
             job.containerGain = &containerGain;
         },
         [](std::int64_t i, int) { return 1.99526231 * kHalfPower * (kBlockStart + i) / kRate; }},
        {"a constant-power crossfade stands at 0.7071 at its midpoint", 2,
         [&active](Clip& clip, AudioClipMixJob& job) {
             clip.audio.pan = vy::Curve{-100, {}};
             job.activeTransitions = &active;
         },
         [skip](std::int64_t i, int c) { return i == 512 && c == 0 ? kHalfPower : skip; }},
        {"a mono bus ignores pan and applies only the first channel level", 1,
         [](Clip& clip, AudioClipMixJob&) {
             clip.audio.pan = vy::Curve{100, {}};
             clip.audio.channelLevels = {0.25, 0.5};
         },
         [](std::int64_t, int) { return 0.25; }},
        {"six channels at pan 100 silence channel 0 and leave the others whole", 6,
         [](Clip& clip, AudioClipMixJob&) {
             clip.audio.pan = vy::Curve{100, {}};
         },
         [](std::int64_t, int c) { return c == 0 ? std::cos(M_PI / 2) : 1.0; }},
    };

    for (const Case& c : cases) {
        const std::vector<float> source = DecodeBlock(c.channels);
        Clip clip = TwoSecondClip();
        std::vector<float> bus(source.size(), 0.25f);
        AudioClipMixJob job;
        job.clip = &clip;
        job.source = source.data();
        job.destination = bus.data();
        job.frameCount = kFrames;
        job.channels = c.channels;
        job.blockStartFrame = kBlockStart;
        job.sampleRate = kRate;
        c.setup(clip, job);
        MixAudioClipBlock(job);

        for (std::int64_t i = 0; i < static_cast<std::int64_t>(kFrames); ++i) {
            for (int ch = 0; ch < c.channels; ++ch) {
                const double factor = c.expected(i, ch);
                if (std::isnan(factor)) continue;
                const std::size_t at = static_cast<std::size_t>(i * c.channels + ch);
                ASSERT_NEAR(bus[at], 0.25 + source[at] * factor, 2e-6)
                    << c.label << " frame " << i << " channel " << ch;
            }
        }
    }
}

TEST(MixAudioClipBlock, LeavesTheBusAloneForAnEmptyOrIncompleteJob) {
    const std::vector<float> source(8, 1.0f);
    const Clip clip = TwoSecondClip();
    struct Case {
        const char* label;
        bool clip, source, destination;
        std::uint64_t frames;
        int channels;
    };
    const Case cases[] = {{"no clip", false, true, true, 4, 2},
                          {"no source", true, false, true, 4, 2},
                          {"no bus", true, true, false, 4, 2},
                          {"no frames", true, true, true, 0, 2},
                          {"no channels", true, true, true, 4, 0}};
    for (const Case& c : cases) {
        std::vector<float> bus(8, 0.5f);
        AudioClipMixJob job;
        job.clip = c.clip ? &clip : nullptr;
        job.source = c.source ? source.data() : nullptr;
        job.destination = c.destination ? bus.data() : nullptr;
        job.frameCount = c.frames;
        job.channels = c.channels;
        job.sampleRate = kRate;
        MixAudioClipBlock(job);
        EXPECT_EQ(bus, std::vector<float>(8, 0.5f)) << c.label;
    }
}

}  // namespace
