#include "editor/engine/AudioPlaybackEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/project/Project.h"
#include "editor/project/tests/ProjectTesting.h"
#include "framework/audio/NullAudioBackend.h"
#include "framework/core/TimeBase.h"
#include "testing/MediaFixtures.h"
#include "testing/PulseServer.h"
#include "testing/ThreadSync.h"

namespace {

using kvr::engine::AudioClockPositionTicks;
using kvr::engine::AudioPlaybackClock;
using kvr::engine::AudioPlaybackEngine;
using kvr::engine::AudioPlaybackSpeed;
using kvr::engine::AudioSequencePlan;
using kvr::engine::AudioSessionRange;
using kvr::engine::PlanAudioSessionRange;
using kvr::testing::kGenerousWait;
using kvr::testing::PulseServer;
using kvr::testing::WaitUntil;

constexpr std::int32_t kRate = 48000;
constexpr std::int64_t kSecond = vy::kTicksPerSecond;
constexpr std::int64_t kGrain = 20'321'280'000;  // 80 ms, the monitors' scrub grain
constexpr std::uint64_t kMediaId = 500;

std::int64_t Ms(std::int64_t ms) {
    return kSecond / 1000 * ms;
}

kvr::project::Clip AudioClip(std::int64_t duration) {
    kvr::project::Clip clip;
    clip.id = 11;
    clip.kind = kvr::project::ClipKind::Audio;
    clip.sourceId = kMediaId;
    clip.timelineDuration = duration;
    clip.sourceOut = duration;
    return clip;
}

kvr::project::MediaItem ToneMedia() {
    kvr::project::MediaItem media;
    media.id = kMediaId;
    media.path = kvr::testing::Wav48kFixture();
    media.audioStreams = 1;
    media.sampleRate = kRate;
    media.channelCount = 2;
    media.duration = 3 * kSecond;
    return media;
}

// One clip of the tone covering the whole plan.
AudioSequencePlan Plan(std::int64_t duration) {
    AudioSequencePlan plan{kRate, 2, duration, {}, {}};
    plan.clips.push_back({ToneMedia(), AudioClip(duration), 0, vy::Curve{0, {}}, 0});
    return plan;
}

std::unique_ptr<vy::audio::AudioDevice> NullDevice() {
    return std::make_unique<vy::audio::NullAudioBackend>();
}

bool Playing(const AudioPlaybackEngine& engine) {
    return engine.Running() && engine.ActiveGeneration() == engine.Generation();
}

bool WaitIdle(const AudioPlaybackEngine& engine, std::chrono::milliseconds timeout = kGenerousWait) {
    return WaitUntil([&] { return engine.Idle(); }, timeout);
}

TEST(AudioPlaybackSpeed, PlaysQuarterToOneExactlyAndWholeNumbersUpTo32) {
    struct Case {
        double requested, speed;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {{0.1, 1},   {1.4, 1},   {1.5, 2},       {40, 32},     {-2.6, -3},
                          {0.5, 0.5}, {nan, 1},   {inf, 1},       {-0.3, -0.3}, {0.25, 0.25},
                          {-0.2, 1},  {32.4, 32}, {0.999, 0.999}, {-1, -1},     {0, 1}};
    for (const Case& c : cases) EXPECT_EQ(AudioPlaybackSpeed(c.requested), c.speed) << c.requested;
}

TEST(PlanAudioSessionRange, PlacesStartsLoopsAndGrainsInsideThePlan) {
    constexpr std::int64_t kTotal = kRate;  // a one-second plan
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* label;
        std::int64_t startTicks, grainTicks, loopStart, loopEnd;
        bool looping;
        double speed;
        bool playable;
        AudioSessionRange range;
    };
    const Case cases[] = {
        {"from the middle", kSecond / 2, 0, 0, kMin, false, 1, true, {24000, 0, kTotal, false, false}},
        {"past the end sits at the end",
         2 * kSecond,
         0,
         0,
         kMin,
         false,
         1,
         true,
         {kTotal, 0, kTotal, false, false}},
        {"a grain centred at 0 starts at frame 0",
         0,
         kGrain,
         0,
         kMin,
         false,
         1,
         true,
         {0, 0, 3840, true, false}},
        {"a grain centred in the middle",
         kSecond / 2,
         kGrain,
         0,
         kMin,
         false,
         1,
         true,
         {22080, 22080, 25920, true, false}},
        {"a grain centred after the end ends at the end",
         5 * kSecond,
         kGrain,
         0,
         kMin,
         false,
         1,
         true,
         {kTotal - 3840, kTotal - 3840, kTotal, true, false}},
        {"a grain longer than the plan covers it",
         kSecond / 2,
         3 * kSecond,
         0,
         kMin,
         false,
         1,
         true,
         {0, 0, kTotal, true, false}},
        {"a loop", Ms(300), 0, Ms(250), Ms(750), true, 1, true, {14400, 12000, 36000, false, true}},
        {"a loop start before the range starts at the range",
         0,
         0,
         Ms(250),
         Ms(750),
         true,
         1,
         true,
         {12000, 12000, 36000, false, true}},
        {"forward at the loop end starts at the loop start",
         Ms(750),
         0,
         Ms(250),
         Ms(750),
         true,
         2,
         true,
         {12000, 12000, 36000, false, true}},
        {"reverse at the loop start starts at the loop end",
         Ms(250),
         0,
         Ms(250),
         Ms(750),
         true,
         -1,
         true,
         {36000, 12000, 36000, false, true}},
        {"a loop clamped to the plan",
         -kSecond,
         0,
         -kSecond,
         5 * kSecond,
         true,
         1,
         true,
         {0, 0, kTotal, false, true}},
        {"an empty loop", 0, 0, Ms(500), Ms(500), true, 1, false, {}},
        {"a reversed loop", 0, 0, Ms(600), Ms(500), true, 1, false, {}},
    };
    for (const Case& c : cases) {
        AudioPlaybackEngine::StartRequest request;
        request.startTicks = c.startTicks;
        request.grainTicks = c.grainTicks;
        request.loopStartTicks = c.loopStart;
        request.loopEndTicks = c.loopEnd;
        request.looping = c.looping;
        AudioSessionRange range;
        ASSERT_EQ(PlanAudioSessionRange(request, kRate, kTotal, c.speed, &range), c.playable) << c.label;
        if (!c.playable) continue;
        EXPECT_EQ(range.startFrame, c.range.startFrame) << c.label;
        EXPECT_EQ(range.rangeStart, c.range.rangeStart) << c.label;
        EXPECT_EQ(range.rangeEnd, c.range.rangeEnd) << c.label;
        EXPECT_EQ(range.scrub, c.range.scrub) << c.label;
        EXPECT_EQ(range.looping, c.range.looping) << c.label;
    }
}

TEST(AudioClockPositionTicks, FollowsPlayedFramesThroughSpeedsLoopsAndRangeEdges) {
    const auto ticks = [](std::int64_t frame) { return vy::detail::MulDivRound(frame, kSecond, kRate); };
    struct Case {
        const char* label;
        AudioPlaybackClock clock;
        std::uint64_t played;
        std::int64_t position;
    };
    const Case cases[] = {
        {"speed 1 adds every played frame", {ticks(100), kRate, 100, 0, 150, false, 1}, 20, ticks(120)},
        {"speed 1 is not clamped after the end", {ticks(100), kRate, 100, 0, 150, false, 1}, 500, ticks(600)},
        {"speed 2 covers two frames per frame", {0, kRate, 100, 0, 150, false, 2}, 20, ticks(140)},
        {"speed 2 stops at the range end", {0, kRate, 100, 0, 150, false, 2}, 500, ticks(150)},
        {"reverse stops at the range start", {0, kRate, 100, 40, 150, false, -3}, 500, ticks(40)},
        {"reverse walks back", {0, kRate, 100, 40, 150, false, -3}, 10, ticks(70)},
        {"half speed rounds halves away from zero", {0, kRate, 100, 0, 150, false, 0.5}, 3, ticks(102)},
        {"a forward loop wraps to its start", {0, kRate, 100, 50, 150, true, 1}, 120, ticks(120)},
        {"a forward loop before its end", {0, kRate, 100, 50, 150, true, 1}, 30, ticks(130)},
        {"a reverse loop wraps to its end", {0, kRate, 100, 50, 150, true, -1}, 70, ticks(130)},
        {"a loop at speed 2", {0, kRate, 100, 50, 150, true, 2}, 30, ticks(60)},
        {"no sample rate", {0, 0, 100, 50, 150, true, 1}, 30, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioClockPositionTicks(c.clock, c.played), c.position) << c.label;
}

TEST(AudioPlaybackEngine, PlaysFromAPositionAndEndsOnItsOwn) {
    AudioPlaybackEngine engine(NullDevice());
    EXPECT_EQ(engine.PositionTicks(), 0) << "before any session";
    engine.Start(Plan(Ms(300)), Ms(100));
    ASSERT_TRUE(WaitIdle(engine));
    EXPECT_EQ(engine.TakeError(), std::nullopt);
    EXPECT_GE(engine.PositionTicks(), Ms(300)) << "the start plus every frame played, not clamped";
    EXPECT_EQ(engine.ActiveGeneration(), 0u);
    EXPECT_EQ(engine.ActiveDevice(), nullptr);
    const kvr::engine::AudioPlaybackDiagnostics diagnostics = engine.GetDiagnostics();
    EXPECT_EQ(diagnostics.requestPending, 0u);
    EXPECT_EQ(diagnostics.startingGeneration, 0u);
    EXPECT_GT(diagnostics.prebufferMicros + diagnostics.sessionStartMicros, 0u);
}

TEST(AudioPlaybackEngine, SessionsAtOtherSpeedsEndInsideTheirRange) {
    struct Case {
        double rate;
        std::int64_t start, position;
    };
    const Case cases[] = {
        {2, 0, Ms(200)}, {0.5, Ms(100), Ms(200)}, {-3, Ms(200), 0}, {-0.5, Ms(150), 0}, {32, 0, Ms(200)}};
    for (const Case& c : cases) {
        AudioPlaybackEngine engine(NullDevice());
        engine.StartAtRate(Plan(Ms(200)), c.start, c.rate);
        ASSERT_TRUE(WaitIdle(engine)) << c.rate;
        EXPECT_EQ(engine.TakeError(), std::nullopt) << c.rate;
        EXPECT_EQ(engine.PositionTicks(), c.position) << c.rate;
    }
}

TEST(AudioPlaybackEngine, OnlyTheSecondOfTwoQuickStartsPlays) {
    AudioPlaybackEngine engine(NullDevice());
    engine.Start(Plan(10 * kSecond), 0);
    engine.Start(Plan(10 * kSecond), 4 * kSecond);
    const std::uint64_t second = engine.RequestedGeneration();
    ASSERT_TRUE(WaitUntil([&] { return Playing(engine); }, kGenerousWait));
    EXPECT_EQ(engine.ActiveGeneration(), second);
    EXPECT_GE(engine.PositionTicks(), 4 * kSecond);
    EXPECT_EQ(engine.GetDiagnostics().activeGeneration, second);

    // A start while a session plays replaces it.
    engine.Start(Plan(10 * kSecond), 8 * kSecond);
    ASSERT_TRUE(
        WaitUntil([&] { return Playing(engine) && engine.PositionTicks() >= 8 * kSecond; }, kGenerousWait));
    EXPECT_GE(engine.GetDiagnostics().supersededSessions, 1u);
    engine.Stop();
    ASSERT_TRUE(WaitIdle(engine));
    const std::int64_t stopped = engine.PositionTicks();
    EXPECT_GE(stopped, 8 * kSecond);
    EXPECT_EQ(engine.PositionTicks(), stopped) << "the clock stays where the session stopped";
}

TEST(AudioPlaybackEngine, StopDuringAStartLeavesNoSessionAndNoError) {
    AudioPlaybackEngine engine(NullDevice());
    for (int i = 0; i < 20; ++i) {
        engine.StartLooping(Plan(10 * kSecond), 0, 0, 10 * kSecond);
        if (i % 2 == 1) std::this_thread::yield();
        engine.Stop();
        EXPECT_EQ(engine.RequestedGeneration(), 0u);
        ASSERT_TRUE(WaitIdle(engine));
        EXPECT_FALSE(engine.Running());
        EXPECT_EQ(engine.ActiveGeneration(), 0u);
        EXPECT_EQ(engine.TakeError(), std::nullopt);
    }
}

TEST(AudioPlaybackEngine, NothingToPlayStartsNoSessionAndReportsNothing) {
    struct Case {
        const char* label;
        bool device;
        std::function<void(AudioPlaybackEngine&)> start;
    };
    const Case cases[] = {
        {"no device", false, [](AudioPlaybackEngine& e) { e.Start(Plan(10 * kSecond), 0); }},
        {"a plan without clips", true,
         [](AudioPlaybackEngine& e) {
             e.Start(AudioSequencePlan{kRate, 2, 10 * kSecond, {}, {}}, 0);
         }},
        {"a plan of zero duration", true, [](AudioPlaybackEngine& e) { e.Start(Plan(0), 0); }},
        {"a start at the end", true,
         [](AudioPlaybackEngine& e) { e.Start(Plan(10 * kSecond), 12 * kSecond); }},
        {"an empty loop", true,
         [](AudioPlaybackEngine& e) { e.StartLooping(Plan(10 * kSecond), 0, 2 * kSecond, 2 * kSecond); }},
        {"a reverse start at the beginning", true,
         [](AudioPlaybackEngine& e) { e.StartAtRate(Plan(10 * kSecond), 0, -1); }},
    };
    for (const Case& c : cases) {
        AudioPlaybackEngine engine(c.device ? NullDevice() : nullptr);
        c.start(engine);
        // A session of ten seconds would keep the engine busy far longer than this.
        ASSERT_TRUE(WaitIdle(engine, std::chrono::seconds(5))) << c.label;
        EXPECT_EQ(engine.TakeError(), std::nullopt) << c.label;
        EXPECT_EQ(engine.RequestedGeneration(), 0u) << c.label;
    }
}

TEST(AudioPlaybackEngine, LoopsStayInsideTheirRange) {
    struct Case {
        const char* label;
        std::int64_t start;
        double rate;
    };
    const Case cases[] = {{"forward", Ms(1200), 1},
                          {"forward from the loop end", Ms(1500), 1},
                          {"reverse from the loop start", Ms(1000), -1},
                          {"at speed 4", Ms(1000), 4},
                          {"at half speed", Ms(1000), 0.5}};
    for (const Case& c : cases) {
        AudioPlaybackEngine engine(NullDevice());
        engine.StartLoopingAtRate(Plan(10 * kSecond), c.start, Ms(1000), Ms(1500), c.rate);
        ASSERT_TRUE(WaitUntil([&] { return Playing(engine); }, kGenerousWait)) << c.label;
        for (int i = 0; i < 40; ++i) {
            const std::int64_t position = engine.PositionTicks();
            ASSERT_GE(position, Ms(1000)) << c.label;
            ASSERT_LE(position, Ms(1500)) << c.label;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(Playing(engine)) << c.label << ": a loop never ends by itself";
        engine.Stop();
        ASSERT_TRUE(WaitIdle(engine)) << c.label;
        EXPECT_GE(engine.PositionTicks(), Ms(1000)) << c.label;
        EXPECT_LE(engine.PositionTicks(), Ms(1500)) << c.label;
        EXPECT_EQ(engine.TakeError(), std::nullopt) << c.label;
    }
}

TEST(AudioPlaybackEngine, AScrubGrainPlaysOnceAroundItsCentre) {
    AudioPlaybackEngine engine(NullDevice());
    engine.StartScrubGrain(Plan(10 * kSecond), 5 * kSecond, kGrain);
    ASSERT_TRUE(WaitIdle(engine));
    EXPECT_EQ(engine.TakeError(), std::nullopt);
    EXPECT_GE(engine.PositionTicks(), 5 * kSecond - kGrain / 2 + kGrain) << "ended after the whole grain";
}

TEST(AudioPlaybackEngine, AFailedStartIsReportedOnceAndDroppedAfterStop) {
    auto project = std::make_shared<const kvr::project::Project>();
    AudioPlaybackEngine engine(NullDevice());
    engine.StartProject(project, 77, 0, false);
    ASSERT_TRUE(WaitIdle(engine));
    bool deviceLost = true;
    EXPECT_EQ(engine.TakeError(&deviceLost), "The requested audio sequence no longer exists.");
    EXPECT_FALSE(deviceLost);
    EXPECT_EQ(engine.TakeError(), std::nullopt) << "taken once";

    engine.StartProjectScrubGrain(project, 78, 0, kGrain);
    ASSERT_TRUE(WaitIdle(engine));
    engine.Stop();
    EXPECT_EQ(engine.TakeError(), std::nullopt) << "a stop drops the error of the session it replaced";

    // The engine stays usable.
    engine.Start(Plan(Ms(100)), 0);
    ASSERT_TRUE(WaitIdle(engine));
    EXPECT_EQ(engine.TakeError(), std::nullopt);
    EXPECT_GE(engine.PositionTicks(), Ms(100));
}

TEST(AudioPlaybackEngine, PlaysAProjectSequenceByBuildingItsPlanOnTheRenderThread) {
    using kvr::project::testing::MakeSequence;
    using kvr::project::testing::MakeTrack;
    kvr::project::Project project;
    project.AppendMediaForProjectIO(ToneMedia());
    project.AddSequence(
        MakeSequence(7, {{}, {MakeTrack(1, kvr::project::TrackKind::Audio, {AudioClip(Ms(200))})}, {}}), 0);
    AudioPlaybackEngine engine(NullDevice());
    ASSERT_TRUE(engine.PublishLiveMix(11, vy::Curve{-6, {}}, vy::Curve{0, {}}, 0, 0));
    engine.StartProject(std::make_shared<const kvr::project::Project>(std::move(project)), 7, Ms(50), false);
    EXPECT_EQ(engine.LiveMix().OccupiedClipIds(nullptr), 0) << "a project start clears the live mix";
    ASSERT_TRUE(WaitIdle(engine));
    EXPECT_EQ(engine.TakeError(), std::nullopt);
    EXPECT_GE(engine.PositionTicks(), Ms(200));
}

TEST(AudioPlaybackEngine, AReleasedPathIsIdleOnceTheRenderThreadHasLetItGo) {
    AudioPlaybackEngine engine(NullDevice());
    const auto path = kvr::testing::Wav48kFixture();
    EXPECT_TRUE(engine.IdleForPath({}));
    EXPECT_TRUE(engine.IdleForPath(path)) << "never released";
    engine.ReleaseDecodersForPath({});
    EXPECT_TRUE(engine.IdleForPath({})) << "an empty path is ignored";

    engine.StartLooping(Plan(10 * kSecond), 0, 0, 10 * kSecond);
    ASSERT_TRUE(WaitUntil([&] { return Playing(engine); }, kGenerousWait));
    engine.ReleaseDecodersForPath(path);
    ASSERT_TRUE(WaitUntil([&] { return engine.IdleForPath(path); }, kGenerousWait));
    EXPECT_TRUE(Playing(engine)) << "the session plays on";
    engine.Stop();
    ASSERT_TRUE(WaitIdle(engine));
}

TEST(AudioPlaybackEngine, CommandStormsFromManyThreadsLeaveItIdleAndUsable) {
    AudioPlaybackEngine engine(NullDevice());
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            engine.PositionTicks();
            engine.TakeError();
            engine.GetDiagnostics();
            engine.Idle();
            engine.IdleForPath("/tmp/x.wav");
            engine.ActiveDevice();
            engine.TakeClippedChannels();
        }
    });
    for (int i = 0; i < 200; ++i) {
        switch (i % 5) {
            case 0:
                engine.Start(Plan(2 * kSecond), Ms(i));
                break;
            case 1:
                engine.StartLoopingAtRate(Plan(2 * kSecond), 0, 0, kSecond, i % 2 ? 0.5 : -2);
                break;
            case 2:
                engine.StartScrubGrain(Plan(2 * kSecond), Ms(10 * i), kGrain);
                break;
            case 3:
                engine.ReleaseDecodersForPath("/tmp/x.wav");
                break;
            default:
                engine.Stop();
                break;
        }
        engine.PublishLiveMix(11, vy::Curve{static_cast<double>(-i), {}}, vy::Curve{0, {}}, 0, 0);
        if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    engine.Stop();
    ASSERT_TRUE(WaitIdle(engine));
    done.store(true);
    reader.join();
    EXPECT_FALSE(engine.Running());
    EXPECT_EQ(engine.TakeError(), std::nullopt);
    engine.Start(Plan(Ms(100)), 0);
    ASSERT_TRUE(WaitIdle(engine));
    EXPECT_GE(engine.PositionTicks(), Ms(100));
}

TEST(AudioPlaybackEngine, PlaysThroughTheSoundServerAndReportsALostOutput) {
    PulseServer server({"speakers"});
    ASSERT_TRUE(server.running());
    const int bravo = server.LoadNullSink("bravo");
    ASSERT_GE(bravo, 0);

    AudioPlaybackEngine engine;
    engine.Start(Plan(Ms(300)), 0);
    ASSERT_TRUE(WaitUntil([&] { return Playing(engine); }, kGenerousWait));
    ASSERT_NE(engine.ActiveDevice(), nullptr);
    EXPECT_EQ(engine.ActiveDevice()->id, "speakers");
    ASSERT_TRUE(WaitIdle(engine));
    EXPECT_EQ(engine.TakeError(), std::nullopt);
    EXPECT_GE(engine.PositionTicks(), Ms(300));

    engine.SetPreferredDevice("absent");
    engine.Start(Plan(Ms(300)), 0);
    ASSERT_TRUE(WaitIdle(engine));
    EXPECT_EQ(engine.TakeError(), "The selected audio output is not connected.");

    engine.SetPreferredDevice("bravo");
    engine.Start(Plan(30 * kSecond), 0);
    ASSERT_TRUE(WaitUntil([&] { return Playing(engine); }, kGenerousWait));
    EXPECT_EQ(engine.ActiveDevice()->id, "bravo");
    ASSERT_TRUE(PulseServer::Pactl({"unload-module", std::to_string(bravo)}));
    std::optional<std::string> error;
    bool deviceLost = false;
    ASSERT_TRUE(
        WaitUntil([&] { return (error = engine.TakeError(&deviceLost)).has_value(); }, kGenerousWait));
    EXPECT_EQ(*error, "The system audio output changed. Reconnect the device and press Play to try again.");
    EXPECT_TRUE(deviceLost);
    EXPECT_FALSE(engine.Running());
}

}  // namespace
