#include "framework/audio/NullAudioBackend.h"

#include "framework/audio/AudioRingBuffer.h"
#include "testing/ThreadSync.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kvr::testing::kGenerousWait;
using kvr::testing::WaitUntil;
using vy::audio::AudioRingBuffer;
using vy::audio::NullAudioBackend;

TEST(NullAudioBackend, DrainsTheRingInBlocksWithoutAServer) {
    AudioRingBuffer ring(4096, 2);
    std::vector<float> frames(1000 * 2, 0.5f);
    ASSERT_EQ(ring.Write(frames.data(), 1000), 1000u);
    ring.SetEndOfStream(true);
    NullAudioBackend device;
    ASSERT_TRUE(device.Start(48000, 2, &ring)) << device.LastError();
    EXPECT_TRUE(device.Running());
    EXPECT_TRUE(WaitUntil([&] { return device.PlayedFrames() >= 2048; }, kGenerousWait));
    device.Stop();
    EXPECT_FALSE(device.Running());
    EXPECT_EQ(ring.ReadableFrames(), 0u);
    EXPECT_EQ(device.PlayedFrames() % NullAudioBackend::kBlockFrames, 0u);
    EXPECT_EQ(device.Underruns(), 0u);
    EXPECT_FLOAT_EQ(device.TakeLevels().peaks[1], 0.5f);
    EXPECT_GE(device.PlayedFramesAt(std::chrono::steady_clock::now()), device.PlayedFrames());
}

TEST(NullAudioBackend, CountsUnderrunsWhileStarvedAndRefusesWhatAnOutputRefuses) {
    AudioRingBuffer ring(256, 1);
    NullAudioBackend device;
    EXPECT_FALSE(device.Start(48000, 2, &ring));
    EXPECT_EQ(device.LastError(), "The audio output format is invalid.");
    EXPECT_FALSE(device.StartCapture(48000, 1, &ring));
    EXPECT_EQ(device.LastError(), "This audio device provides playback only.");

    ASSERT_TRUE(device.Start(48000, 1, &ring));
    EXPECT_EQ(device.LastError(), "");
    EXPECT_TRUE(WaitUntil([&] { return device.Underruns() >= 2; }, kGenerousWait));
    // A second start begins from zero.
    ASSERT_TRUE(device.Start(8000, 1, &ring));
    device.Stop();
    EXPECT_LE(device.Underruns(), device.PlayedFrames() / NullAudioBackend::kBlockFrames);
}

}  // namespace
