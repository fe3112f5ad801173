#include "framework/audio/AudioRenderCore.h"
#include "framework/audio/AudioRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using vy::audio::AudioClockSample;
using vy::audio::AudioRenderCore;
using vy::audio::AudioRingBuffer;
using namespace std::chrono_literals;

const AudioRenderCore::TimePoint kT0 = AudioRenderCore::TimePoint(100s);

TEST(AudioRenderCore, CountsOneUnderrunPerShortBlockAndNoneAfterTheEndOfTheStream) {
    struct Case {
        const char* label;
        std::uint64_t queued;
        bool endOfStream;
        std::vector<std::uint32_t> blocks;
        std::uint64_t underruns;
        std::uint64_t played;
        bool withRing = true;
    };
    const Case cases[] = {
        {"full blocks", 512, false, {256, 256}, 0, 512},
        {"one short block, whatever the shortfall", 511, false, {256, 256}, 1, 512},
        {"every short block counts once", 100, false, {256, 256, 256}, 3, 768},
        {"an empty ring still advances the played frames", 0, false, {128, 128}, 2, 256},
        {"short reads after the end of the stream", 100, true, {256, 256}, 0, 512},
        {"no ring at all", 0, false, {64}, 1, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AudioRingBuffer ring(1024, 2);
        ring.WriteSilence(c.queued);
        ring.SetEndOfStream(c.endOfStream);
        AudioRenderCore core;
        core.Begin(c.withRing ? &ring : nullptr, 48000, 2);
        std::vector<float> out(512 * 2);
        for (const std::uint32_t frames : c.blocks) core.RenderBlock(out.data(), frames, kT0);
        EXPECT_EQ(core.Underruns(), c.underruns);
        EXPECT_EQ(core.PlayedFrames(), c.played);
    }
}

TEST(AudioRenderCore, FillsWhatTheRingLacksWithSilence) {
    AudioRingBuffer ring(16, 2);
    const float queued[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    ring.Write(queued, 3);
    AudioRenderCore core;
    core.Begin(&ring, 48000, 2);
    std::vector<float> out(10, 9.0f);
    EXPECT_EQ(core.RenderBlock(out.data(), 5, kT0), 3u);
    EXPECT_EQ(out, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0, 0, 0, 0}));
}

TEST(AudioRenderCore, PlayedFramesStayZeroUntilMoreThanTheLatencyWasRendered) {
    struct Case {
        const char* label;
        std::uint64_t latency;
        int blocks;
        std::uint64_t played;
        std::uint64_t clockFrames;
    };
    const Case cases[] = {
        {"no latency", 0, 3, 768, 768},
        {"latency not yet passed", 1000, 3, 0, 0},
        {"latency passed by 24 frames", 1000, 4, 24, 24},
        {"latency equal to what was rendered", 512, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AudioRingBuffer ring(8, 1);
        AudioRenderCore core;
        core.Begin(&ring, 48000, 1);
        core.SetLatencyFrames(c.latency);
        std::vector<float> out(256);
        for (int i = 0; i < c.blocks; ++i) core.RenderBlock(out.data(), 256, kT0);
        EXPECT_EQ(core.PlayedFrames(), c.played);
        EXPECT_EQ(core.ClockSample().frames, c.clockFrames);
    }
}

TEST(AudioRenderCore, PlayedFramesAtAdvancesFromTheClockSampleByAtMostOneBlock) {
    AudioRingBuffer ring(8, 1);
    AudioRenderCore core;
    core.Begin(&ring, 48000, 1);
    EXPECT_EQ(core.PlayedFramesAt(kT0), 0u) << "before any block";
    std::vector<float> out(480);
    core.RenderBlock(out.data(), 480, kT0);
    core.RenderBlock(out.data(), 480, kT0 + 10ms);
    const AudioClockSample sample = core.ClockSample();
    EXPECT_EQ(sample.frames, 960u);
    EXPECT_EQ(sample.sampleRate, 48000);
    EXPECT_EQ(sample.callbackFrames, 480u);

    struct Case {
        const char* label;
        AudioRenderCore::TimePoint at;
        std::uint64_t frames;
    };
    const Case cases[] = {
        {"before the sample", kT0, 960},
        {"at the sample", kT0 + 10ms, 960},
        {"5 ms after", kT0 + 15ms, 960 + 240},
        {"just under one block after", kT0 + 10ms + 9999us, 960 + 479},
        {"1 s after, capped at one block", kT0 + 1010ms, 960 + 480},
    };
    for (const Case& c : cases) EXPECT_EQ(core.PlayedFramesAt(c.at), c.frames) << c.label;
}

TEST(AudioRenderCore, TakeLevelsReportsEachChannelsPeakSinceTheLastTake) {
    AudioRingBuffer ring(16, 3);
    const float first[] = {0.5f, -0.25f, 0.0f, -0.75f, 0.125f, 0.0f};
    const float second[] = {0.25f, -0.5f, 0.0f};
    ring.Write(first, 2);
    AudioRenderCore core;
    core.Begin(&ring, 48000, 3);
    std::vector<float> out(4 * 3);
    core.RenderBlock(out.data(), 4, kT0);
    ring.Write(second, 1);
    core.RenderBlock(out.data(), 4, kT0);

    vy::audio::AudioDeviceLevels levels = core.TakeLevels();
    EXPECT_EQ(levels.channels, 3);
    EXPECT_FLOAT_EQ(levels.peaks[0], 0.75f);
    EXPECT_FLOAT_EQ(levels.peaks[1], 0.5f);
    EXPECT_FLOAT_EQ(levels.peaks[2], 0.0f);
    levels = core.TakeLevels();
    EXPECT_EQ(levels.channels, 3);
    for (const float peak : levels.peaks) EXPECT_EQ(peak, 0.0f);
}

TEST(AudioRenderCore, BeginStartsCountersLevelsAndClockAgain) {
    AudioRingBuffer ring(8, 2);
    AudioRenderCore core;
    core.Begin(&ring, 48000, 2);
    core.SetLatencyFrames(5);
    std::vector<float> out(64 * 2, 0.5f);
    ring.Write(out.data(), 8);
    core.RenderBlock(out.data(), 64, kT0);
    core.Begin(&ring, 44100, 2);
    EXPECT_EQ(core.PlayedFrames(), 0u);
    EXPECT_EQ(core.Underruns(), 0u);
    EXPECT_EQ(core.LatencyFrames(), 0u);
    EXPECT_EQ(core.ClockSample().timeNs, 0);
    EXPECT_EQ(core.TakeLevels().peaks[0], 0.0f);
}

// Runs under ThreadSanitizer too. The block publishes clock samples whose fields agree with each other
// (time = frames, rate and block size fixed); a reader on another thread must never see a mixture.
TEST(AudioRenderCore, ClockSamplesReadFromAnotherThreadAreNeverTorn) {
    constexpr std::uint32_t kBlock = 64;
    constexpr int kBlocks = 50'000;
    AudioRingBuffer ring(4096, 2);
    AudioRenderCore core;
    core.Begin(&ring, 48000, 2);
    std::atomic<bool> done{false};
    std::thread producer([&] {
        std::vector<float> frames(kBlock * 2, 0.25f);
        while (!done.load()) {
            if (ring.Write(frames.data(), kBlock) == 0) std::this_thread::yield();
        }
    });
    std::thread reader([&] {
        std::uint64_t torn = 0;
        std::uint64_t lastFrames = 0;
        while (!done.load()) {
            const AudioClockSample sample = core.ClockSample();
            if (sample.timeNs == 0) continue;
            if (static_cast<std::uint64_t>(sample.timeNs) != sample.frames || sample.sampleRate != 48000 ||
                sample.callbackFrames != kBlock || sample.frames < lastFrames) {
                ++torn;
            }
            lastFrames = sample.frames;
            core.TakeLevels();
            core.PlayedFramesAt(std::chrono::steady_clock::now());
        }
        EXPECT_EQ(torn, 0u);
    });
    std::vector<float> out(kBlock * 2);
    for (int i = 1; i <= kBlocks; ++i) {
        core.RenderBlock(out.data(), kBlock,
                         AudioRenderCore::TimePoint(std::chrono::nanoseconds(i * kBlock)));
    }
    done.store(true);
    producer.join();
    reader.join();
    EXPECT_EQ(core.PlayedFrames(), std::uint64_t{kBlock} * kBlocks);
}

}  // namespace
