#include "editor/engine/AudioPlaybackEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/project/MakeEffect.h"
#include "framework/core/TimeBase.h"
#include "testing/DecodedAudio.h"
#include "testing/MediaFixtures.h"
#include "testing/PulseServer.h"
#include "testing/RecordingAudioOutput.h"
#include "testing/TempDir.h"
#include "testing/ThreadSync.h"

namespace {

using kvr::engine::AudioClipPlan;
using kvr::engine::AudioPlaybackEngine;
using kvr::engine::AudioSequencePlan;
using kvr::project::Clip;
using kvr::testing::kGenerousWait;
using kvr::testing::RecordingAudioOutput;
using kvr::testing::WaitUntil;

constexpr int kRate = 48000;
constexpr double kHalfPower = 0.70710678118654752;

std::int64_t Ticks(std::int64_t frame) {
    return vy::detail::MulDivRound(frame, vy::kTicksPerSecond, kRate);
}

// The two-second fixture of a variant, decoded whole.
std::vector<float> Source(int variant) {
    return kvr::testing::DecodeAudioFile(kvr::testing::StereoFloatWavFixture(variant), kRate, 2);
}

kvr::project::MediaItem Media(std::uint64_t id, const std::filesystem::path& path) {
    kvr::project::MediaItem media;
    media.id = id;
    media.path = path;
    media.audioStreams = 1;
    media.sampleRate = kRate;
    media.channelCount = 2;
    media.duration = 2 * vy::kTicksPerSecond;
    return media;
}

// A clip of the fixture's source frames [sourceIn, sourceIn + frames) at timeline frame `start`.
AudioClipPlan Entry(std::uint64_t id, int variant, std::int64_t start, std::int64_t frames,
                    std::int64_t sourceIn = 0) {
    Clip clip;
    clip.id = id;
    clip.kind = kvr::project::ClipKind::Audio;
    clip.sourceId = 100 + id;
    clip.streamIndex = -1;
    clip.timelineStart = Ticks(start);
    clip.timelineDuration = Ticks(frames);
    clip.sourceIn = Ticks(sourceIn);
    clip.sourceOut = Ticks(sourceIn + frames);
    return {Media(100 + id, kvr::testing::StereoFloatWavFixture(variant)), clip, 0, vy::Curve{0, {}}, 0};
}

AudioSequencePlan PlanOf(std::vector<AudioClipPlan> entries, std::int64_t frames) {
    AudioSequencePlan plan{kRate, 2, Ticks(frames), std::move(entries), {}};
    return plan;
}

struct Rig {
    RecordingAudioOutput* output = nullptr;
    std::unique_ptr<AudioPlaybackEngine> engine;

    Rig() {
        auto device = std::make_unique<RecordingAudioOutput>();
        output = device.get();
        engine = std::make_unique<AudioPlaybackEngine>(std::move(device));
    }
    // Plays to the natural end and returns what the device played.
    std::vector<float> Play(const std::function<void(AudioPlaybackEngine&)>& start) {
        output->Clear();
        start(*engine);
        EXPECT_TRUE(WaitUntil([&] { return engine->Idle(); }, kGenerousWait));
        return output->Recorded();
    }
};

TEST(AudioPlaybackRender, MixesAClipWithItsGainAndPanAtNormalSpeed) {
    const std::vector<float> source = Source(2);
    AudioClipPlan entry = Entry(1, 2, 0, kRate);
    entry.clip.audio.gainDb = vy::Curve{-6, {}};
    Rig rig;
    const std::vector<float> out =
        rig.Play([&](AudioPlaybackEngine& e) { e.Start(PlanOf({entry}, kRate), 0); });
    ASSERT_EQ(out.size(), std::size_t{kRate} * 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], source[i] * kHalfPower * 0.50118723, 2e-6) << i;
    EXPECT_EQ(rig.engine->TakeError(), std::nullopt);
}

TEST(AudioPlaybackRender, SumsClipsThroughKeyedGainsAndCrossfades) {
    const std::vector<float> a = Source(2);
    const std::vector<float> b = Source(3);
    // Clip 1 on [0, 24000) and clip 2 on [24000, 48000), a constant-gain crossfade of 4800 frames at the cut.
    AudioClipPlan first = Entry(1, 2, 0, 24000);
    AudioClipPlan second = Entry(2, 3, 24000, 24000, 24000);
    // Keys are in clip time: -20 dB at the clip's start, 0 dB a quarter second later.
    second.clip.audio.gainDb.SetKey(0, -20, vy::Interpolation::Linear);
    second.clip.audio.gainDb.SetKey(Ticks(12000), 0, vy::Interpolation::Linear);
    AudioSequencePlan plan = PlanOf({first, second}, kRate);
    kvr::project::Transition crossfade;
    crossfade.id = 9;
    crossfade.type = kvr::project::TransitionType::ConstantGain;
    crossfade.cutPoint = Ticks(24000);
    crossfade.duration = Ticks(4800);
    crossfade.outgoingClipId = 1;
    crossfade.incomingClipId = 2;
    plan.transitions.push_back(crossfade);
    Rig rig;
    const std::vector<float> out = rig.Play([&](AudioPlaybackEngine& e) { e.Start(plan, 0); });
    ASSERT_EQ(out.size(), std::size_t{kRate} * 2);
    // Clip 1 continues under the crossfade's second half on its source's handle; clip 2 reads its
    // source from frame 24000 on, so both fixtures are indexed by timeline frame.
    struct Probe {
        std::size_t frame;
        double a, b;  // factors of the two sources, pan included
    };
    const Probe probes[] = {
        {1000, kHalfPower, 0},
        {24000, kHalfPower * 0.5, kHalfPower * 0.5 * 0.1},
        {30000, 0, kHalfPower * std::pow(10.0, -10.0 / 20.0)},
        {40000, 0, kHalfPower},
    };
    for (const Probe& p : probes) {
        for (int c = 0; c < 2; ++c) {
            const std::size_t at = p.frame * 2 + c;
            EXPECT_NEAR(out[at], a[at] * p.a + b[at] * p.b, 1e-5) << p.frame << " " << c;
        }
    }
}

TEST(AudioPlaybackRender, ShapesSeamsLoopsAndScrubGrains) {
    const std::vector<float> source = Source(2);
    const auto gainAt = [&](const std::vector<float>& out, std::size_t outFrame, std::size_t sourceFrame) {
        return out[outFrame * 2] / (source[sourceFrame * 2] * kHalfPower);
    };
    Rig rig;
    // A start inside the range fades in over 240 frames (5 ms at 48 kHz).
    std::vector<float> out = rig.Play(
        [&](AudioPlaybackEngine& e) { e.Start(PlanOf({Entry(1, 2, 0, kRate)}, kRate), Ticks(12000)); });
    ASSERT_EQ(out.size(), std::size_t{36000} * 2);
    EXPECT_NEAR(out[0], 0.0f, 1e-7);
    EXPECT_NEAR(gainAt(out, 120, 12120), std::pow(std::sin(120.0 / 240 * M_PI / 2), 2), 1e-3);
    EXPECT_NEAR(gainAt(out, 300, 12300), 1.0, 1e-4);

    // A scrub grain of 80 ms is one Hann window around its centre.
    out = rig.Play([&](AudioPlaybackEngine& e) {
        e.StartScrubGrain(PlanOf({Entry(1, 2, 0, kRate)}, kRate), Ticks(24000), 20'321'280'000);
    });
    ASSERT_EQ(out.size(), std::size_t{3840} * 2);
    const std::size_t grainStart = 24000 - 1920;
    EXPECT_NEAR(out[0], source[grainStart * 2] * kHalfPower * std::pow(std::sin(M_PI * 0.5 / 3840), 2), 1e-7);
    EXPECT_NEAR(gainAt(out, 1920, grainStart + 1920), 1.0, 1e-3);

    // A loop fades out before its end and in after each rewind.
    rig.output->Clear();
    rig.engine->StartLooping(PlanOf({Entry(1, 2, 0, kRate)}, kRate), Ticks(4800), Ticks(4800), Ticks(9600));
    ASSERT_TRUE(WaitUntil([&] { return rig.output->Recorded().size() >= 3 * 4800 * 2; }, kGenerousWait));
    rig.engine->Stop();
    ASSERT_TRUE(WaitUntil([&] { return rig.engine->Idle(); }, kGenerousWait));
    out = rig.output->Recorded();
    EXPECT_NEAR(gainAt(out, 4800 - 120, 9600 - 120), std::pow(std::sin(120.0 / 240 * M_PI / 2), 2), 1e-3);
    EXPECT_NEAR(out[4800 * 2], 0.0f, 1e-7) << "the rewind starts from silence";
    EXPECT_NEAR(gainAt(out, 4800 + 2400, 4800 + 2400), 1.0, 1e-4);
}

TEST(AudioPlaybackRender, ClipsTheOutputAndFlagsTheChannels) {
    AudioClipPlan loud = Entry(1, 2, 0, 4800);
    loud.clip.audio.gainDb = vy::Curve{12, {}};
    loud.clip.audio.pan = vy::Curve{-100, {}};
    Rig rig;
    const std::vector<float> out =
        rig.Play([&](AudioPlaybackEngine& e) { e.Start(PlanOf({loud}, 4800), 0); });
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_EQ(peak, 1.0f);
    EXPECT_EQ(rig.engine->TakeClippedChannels(), 0b1u) << "only the left channel clipped";
    EXPECT_EQ(rig.engine->TakeClippedChannels(), 0u);
}

TEST(AudioPlaybackRender, AMissingFileIsSilentReportedOnceAndTheOthersPlay) {
    const std::vector<float> source = Source(2);
    kvr::testing::TempDir dir;
    AudioClipPlan missing = Entry(2, 3, 0, kRate);
    missing.media.path = dir / "gone.wav";
    Rig rig;
    const std::vector<float> out = rig.Play([&](AudioPlaybackEngine& e) {
        e.Start(PlanOf({Entry(1, 2, 0, kRate), missing}, kRate), 0);
    });
    ASSERT_EQ(out.size(), std::size_t{kRate} * 2);
    EXPECT_NEAR(out[5000], source[5000] * kHalfPower, 1e-6);
    const std::optional<std::string> error = rig.engine->TakeError();
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->empty());
    EXPECT_EQ(rig.engine->TakeError(), std::nullopt);
    EXPECT_EQ(rig.engine->GetDiagnostics().decoderOpenAttempts, 2u) << "one attempt per clip and session";
}

TEST(AudioPlaybackRender, ReusesDecodersAcrossSessionsAndDropsThemWhenIdle) {
    Rig rig;
    const AudioSequencePlan plan = PlanOf({Entry(1, 2, 0, 4800), Entry(2, 2, 4800, 4800, 4800)}, 9600);
    rig.Play([&](AudioPlaybackEngine& e) { e.Start(plan, 0); });
    EXPECT_EQ(rig.engine->GetDiagnostics().reusedDecoders, 0u);
    rig.Play([&](AudioPlaybackEngine& e) { e.Start(plan, 0); });
    EXPECT_EQ(rig.engine->GetDiagnostics().reusedDecoders, 2u) << "each clip takes over one retained decoder";

    AudioSequencePlan changed = plan;
    changed.clips[1].media.sourceWriteStamp = 77;  // the file was rewritten
    rig.Play([&](AudioPlaybackEngine& e) { e.Start(changed, 0); });
    EXPECT_EQ(rig.engine->GetDiagnostics().reusedDecoders, 3u) << "a rewritten file opens afresh";

    // Five seconds without a command close the retained decoders.
    std::this_thread::sleep_for(std::chrono::milliseconds(5500));
    rig.Play([&](AudioPlaybackEngine& e) { e.Start(changed, 0); });
    EXPECT_EQ(rig.engine->GetDiagnostics().reusedDecoders, 3u);
}

TEST(AudioPlaybackRender, AnEffectTailSoundsOnAfterItsSourceEnds) {
    // The clip runs 4096 frames past the end of its two-second file; a denoiser delays by 512 frames.
    AudioClipPlan entry = Entry(1, 2, 0, 2 * kRate + 4096);
    entry.clip.effects.push_back(kvr::project::MakeEffect(kvr::project::EffectType::Denoise, 5));
    Rig rig;
    const std::vector<float> out =
        rig.Play([&](AudioPlaybackEngine& e) { e.Start(PlanOf({entry}, 2 * kRate + 4096), 0); });
    ASSERT_EQ(out.size(), std::size_t{2 * kRate + 4096} * 2);
    float tail = 0;
    for (std::size_t i = 2 * kRate * 2; i < (2 * kRate + 400) * 2; ++i)
        tail = std::max(tail, std::fabs(out[i]));
    EXPECT_GT(tail, 0.01f) << "the denoiser's delayed output follows the source's end";
    float after = 0;
    for (std::size_t i = (2 * kRate + 1024) * 2; i < out.size(); ++i)
        after = std::max(after, std::fabs(out[i]));
    EXPECT_LT(after, 1e-3f);
}

TEST(AudioPlaybackRender, RendersOtherSpeedsReverseAndRetimedClips) {
    const std::vector<float> source = Source(2);
    Rig rig;
    struct Case {
        const char* label;
        std::function<void(AudioClipPlan&)> clip;
        double rate;
        std::int64_t start;
        std::size_t frames;
        // The expected left sample of output frame i.
        std::function<double(std::size_t)> expected;
    };
    const auto at = [&](std::size_t frame) { return static_cast<double>(source[frame * 2]) * kHalfPower; };
    const Case cases[] = {
        {"speed 2 averages pairs of frames", [](AudioClipPlan&) {}, 2, 0, 24000,
         [&](std::size_t i) { return (at(2 * i) + at(2 * i + 1)) / 2; }},
        {"speed -1 from frame 1000 plays 999 first", [](AudioClipPlan&) {}, -1, 1000, 1000,
         [&](std::size_t i) { return at(999 - i); }},
        {"a half-speed clip interpolates",
         [](AudioClipPlan& e) {
             e.clip.rate = {1, 2};
             e.clip.preservePitch = false;
             e.clip.sourceOut = Ticks(24000);
         },
         1, 0, kRate,
         [&](std::size_t i) {
             const double pos = i / 2.0;
             const auto i0 = static_cast<std::size_t>(pos);
             return at(i0) + (at(std::min<std::size_t>(i0 + 1, 23999)) - at(i0)) * (pos - i0);
         }},
        {"a half-speed clip at speed 2 reads one source frame per output frame, pitch kept or not",
         [](AudioClipPlan& e) {
             e.clip.rate = {1, 2};
             e.clip.sourceOut = Ticks(24000);
         },
         2, 0, 24000, [&](std::size_t i) { return at(i); }},
        {"a clip at rate 0/1 plays at speed 1",
         [](AudioClipPlan& e) {
             e.clip.rate = {0, 1};
         },
         1, 0, kRate, [&](std::size_t i) { return at(i); }},
        {"a reversed clip reads its source backwards", [](AudioClipPlan& e) { e.clip.reverse = true; }, 1, 0,
         kRate, [&](std::size_t i) { return at(kRate - 1 - i); }},
    };
    for (const Case& c : cases) {
        AudioClipPlan entry = Entry(1, 2, 0, kRate);
        c.clip(entry);
        const std::vector<float> out = rig.Play(
            [&](AudioPlaybackEngine& e) { e.StartAtRate(PlanOf({entry}, kRate), Ticks(c.start), c.rate); });
        ASSERT_EQ(out.size(), c.frames * 2) << c.label;
        for (std::size_t i = 300; i < c.frames; i += 211)
            ASSERT_NEAR(out[i * 2], c.expected(i), 2e-6) << c.label << " " << i;
        EXPECT_EQ(rig.engine->TakeError(), std::nullopt) << c.label;
    }
}

TEST(AudioPlaybackRender, ARetimedClipAndAPlainClipPlayTogether) {
    const std::vector<float> slowSource = Source(2);
    const std::vector<float> plainSource = Source(3);
    AudioClipPlan slow = Entry(1, 2, 0, kRate);
    slow.clip.rate = {1, 2};
    slow.clip.preservePitch = false;
    slow.clip.sourceOut = Ticks(24000);
    AudioClipPlan plain = Entry(2, 3, 0, kRate);
    // Quiet enough that the sum stays below full scale.
    slow.clip.audio.gainDb = vy::Curve{-6, {}};
    plain.clip.audio.gainDb = vy::Curve{-6, {}};
    Rig rig;
    const std::vector<float> out = rig.Play([&](AudioPlaybackEngine& e) {
        e.Start(PlanOf({slow, plain}, kRate), 0);
    });
    ASSERT_EQ(out.size(), std::size_t{kRate} * 2);
    for (std::size_t i = 1000; i < static_cast<std::size_t>(kRate); i += 4001) {
        const double pos = i / 2.0;
        const auto i0 = static_cast<std::size_t>(pos);
        const double interpolated = slowSource[i0 * 2] + (slowSource[(i0 + 1) * 2] - slowSource[i0 * 2]) *
                                                             (pos - static_cast<double>(i0));
        EXPECT_NEAR(out[i * 2], (interpolated + plainSource[i * 2]) * kHalfPower * 0.50118723, 2e-6) << i;
    }
}

// Counts sign changes of the left channel per second of output.
double LeftCrossingsPerSecond(const std::vector<float>& out, std::size_t from, std::size_t to) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if ((out[(i - 1) * 2] < 0) != (out[i * 2] < 0)) ++crossings;
    }
    return crossings * static_cast<double>(kRate) / static_cast<double>(to - from);
}

TEST(AudioPlaybackRender, KeepsThePitchAtHalfSpeedAndForAPitchPreservingClip) {
    const double leftTone = 2.0 * 260;  // variant 2: 260 Hz on the left
    Rig rig;
    std::vector<float> out = rig.Play(
        [&](AudioPlaybackEngine& e) { e.StartAtRate(PlanOf({Entry(1, 2, 0, kRate)}, kRate), 0, 0.5); });
    EXPECT_NEAR(static_cast<double>(out.size() / 2), 2.0 * kRate, 0.02 * 2 * kRate);
    EXPECT_NEAR(LeftCrossingsPerSecond(out, kRate / 2, kRate * 3 / 2), leftTone, 0.03 * leftTone);

    AudioClipPlan slow = Entry(1, 2, 0, kRate);
    slow.clip.rate = {1, 2};
    slow.clip.preservePitch = true;
    slow.clip.sourceOut = Ticks(kRate / 2);
    out = rig.Play([&](AudioPlaybackEngine& e) { e.Start(PlanOf({slow}, kRate), 0); });
    ASSERT_EQ(out.size(), std::size_t{kRate} * 2);
    EXPECT_NEAR(LeftCrossingsPerSecond(out, kRate / 4, kRate * 3 / 4), leftTone, 0.03 * leftTone);
    EXPECT_EQ(rig.engine->TakeError(), std::nullopt);
}

TEST(AudioPlaybackRender, IsHeardThroughTheSoundServer) {
    kvr::testing::PulseServer server({"speakers"});
    ASSERT_TRUE(server.running());
    kvr::testing::TempDir dir;
    const auto recording = dir / "monitor.f32";
    const std::vector<float> source = Source(2);
    {
        auto recorder = server.Record("speakers.monitor", recording);
        AudioPlaybackEngine engine;
        engine.Start(PlanOf({Entry(1, 2, 0, kRate)}, kRate), 0);
        ASSERT_TRUE(WaitUntil([&] { return engine.Running(); }, kGenerousWait));
        ASSERT_TRUE(WaitUntil([&] { return engine.Idle(); }, kGenerousWait));
        EXPECT_EQ(engine.TakeError(), std::nullopt);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::ifstream in(recording, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> heard(bytes.size() / sizeof(float));
    std::memcpy(heard.data(), bytes.data(), heard.size() * sizeof(float));
    // The monitor may miss the first blocks: find where a stretch of what it heard sits in the mix.
    std::size_t heardAt = 0;
    while (heardAt * 2 < heard.size() && heard[heardAt * 2] == 0.0f && heard[heardAt * 2 + 1] == 0.0f)
        ++heardAt;
    heardAt += 4800;
    ASSERT_GE(heard.size(), (heardAt + 2000) * 2) << "the monitor heard too little";
    const auto matches = [&](std::size_t sourceAt, std::size_t frames) {
        for (std::size_t i = 0; i < frames * 2; ++i) {
            if (std::fabs(heard[heardAt * 2 + i] - source[sourceAt * 2 + i] * kHalfPower) > 1e-4)
                return false;
        }
        return true;
    };
    std::size_t sourceAt = 0;
    while (sourceAt + 2000 < static_cast<std::size_t>(kRate) && !matches(sourceAt, 8)) ++sourceAt;
    EXPECT_TRUE(matches(sourceAt, 2000)) << "what was heard is the mix of the clip";
}

}  // namespace
