#include "framework/audio/AudioRingBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using vy::audio::AudioRingBuffer;

// Interleaved frames whose samples tell frame and channel apart: frame f, channel c holds f * 10 + c.
std::vector<float> Frames(std::uint64_t first, std::uint64_t count, int channels) {
    std::vector<float> samples;
    for (std::uint64_t f = first; f < first + count; ++f) {
        for (int c = 0; c < channels; ++c) samples.push_back(static_cast<float>(f * 10 + c));
    }
    return samples;
}

TEST(AudioRingBuffer, ACapacityOrChannelCountBelowOneHoldsOneFrameOfOneChannel) {
    for (const auto& [capacity, channels] : {std::pair<std::uint64_t, int>{0, 2}, {4, 0}, {0, -3}}) {
        AudioRingBuffer ring(capacity, channels);
        EXPECT_EQ(ring.Capacity(), capacity == 0 ? 1u : capacity);
        EXPECT_EQ(ring.Channels(), channels < 1 ? 1 : channels);
    }
    AudioRingBuffer ring(0, 0);
    const float two[] = {1.0f, 2.0f};
    EXPECT_EQ(ring.Write(two, 2), 1u);
    EXPECT_EQ(ring.ReadableFrames(), 1u);
}

TEST(AudioRingBuffer, TakesOnlyWhatFitsAndGivesOnlyWhatItHolds) {
    struct Step {
        const char* label;
        std::uint64_t write;
        std::uint64_t read;
        std::uint64_t written;
        std::uint64_t readBack;
        std::uint64_t readableAfter;
    };
    // One ring of 8 frames carried through the steps in order.
    const Step steps[] = {
        {"fills part of an empty ring", 5, 0, 5, 0, 5},
        {"more than is free writes exactly the free count", 6, 0, 3, 0, 8},
        {"a full ring takes nothing", 2, 0, 0, 0, 8},
        {"reads part", 0, 6, 0, 6, 2},
        {"a write across the end wraps to slot 0", 5, 0, 5, 0, 7},
        {"a read asks for more than there is", 0, 20, 0, 7, 0},
        {"an empty ring gives nothing", 0, 3, 0, 0, 0},
    };
    AudioRingBuffer ring(8, 2);
    std::uint64_t produced = 0;
    std::uint64_t consumed = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        if (step.write > 0) {
            const std::vector<float> source = Frames(produced, step.write, 2);
            EXPECT_EQ(ring.Write(source.data(), step.write), step.written);
            produced += step.written;
        }
        if (step.read > 0) {
            std::vector<float> out(step.read * 2, -1.0f);
            EXPECT_EQ(ring.Read(out.data(), step.read), step.readBack);
            const std::vector<float> expected = Frames(consumed, step.readBack, 2);
            EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + static_cast<long>(step.readBack * 2)),
                      expected);
            // What was not read is left as it was.
            for (std::size_t i = step.readBack * 2; i < out.size(); ++i) EXPECT_EQ(out[i], -1.0f);
            consumed += step.readBack;
        }
        EXPECT_EQ(ring.ReadableFrames(), step.readableAfter);
        EXPECT_EQ(ring.WritableFrames(), 8 - step.readableAfter);
    }
}

TEST(AudioRingBuffer, NullPointersAndZeroCountsMoveNoCounter) {
    AudioRingBuffer ring(4, 2);
    float samples[8] = {};
    float* planes[2] = {samples, samples + 4};
    EXPECT_EQ(ring.Write(nullptr, 3), 0u);
    EXPECT_EQ(ring.Write(samples, 0), 0u);
    EXPECT_EQ(ring.WriteSilence(0), 0u);
    EXPECT_EQ(ring.WritePlanar(nullptr, 3), 0u);
    EXPECT_EQ(ring.WritePlanar(planes, 0), 0u);
    EXPECT_EQ(ring.ReadableFrames(), 0u);
    ASSERT_EQ(ring.WriteSilence(3), 3u);
    EXPECT_EQ(ring.Read(nullptr, 3), 0u);
    EXPECT_EQ(ring.Read(samples, 0), 0u);
    EXPECT_EQ(ring.ReadPlanar(nullptr, 3), 0u);
    EXPECT_EQ(ring.ReadPlanar(planes, 0), 0u);
    EXPECT_EQ(ring.ReadableFrames(), 3u);
}

TEST(AudioRingBuffer, PlanarWritesFillANullPlaneWithSilenceAndPlanarReadsDropANullPlane) {
    AudioRingBuffer ring(4, 3);
    const float left[] = {1, 2, 3};
    const float right[] = {7, 8, 9};
    const float* in[3] = {left, nullptr, right};
    // Starts near the end so that both directions wrap.
    ASSERT_EQ(ring.WriteSilence(3), 3u);
    float scratch[9];
    ASSERT_EQ(ring.Read(scratch, 3), 3u);
    ASSERT_EQ(ring.WritePlanar(in, 3), 3u);

    std::vector<float> interleaved(9, -1.0f);
    AudioRingBuffer copy(4, 3);
    ASSERT_EQ(copy.WritePlanar(in, 3), 3u);
    ASSERT_EQ(copy.Read(interleaved.data(), 3), 3u);
    EXPECT_EQ(interleaved, (std::vector<float>{1, 0, 7, 2, 0, 8, 3, 0, 9}));

    float outLeft[3] = {-1, -1, -1};
    float outRight[3] = {-1, -1, -1};
    float* out[3] = {outLeft, nullptr, outRight};
    EXPECT_EQ(ring.ReadPlanar(out, 3), 3u);
    EXPECT_EQ(std::vector<float>(outLeft, outLeft + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<float>(outRight, outRight + 3), (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(ring.ReadableFrames(), 0u);
}

TEST(AudioRingBuffer, CountersKeepGrowingOverManyWrapsAndResetStartsAgain) {
    AudioRingBuffer ring(7, 1);
    std::vector<float> block(5);
    std::uint64_t total = 0;
    for (int round = 0; round < 1000; ++round) {
        std::iota(block.begin(), block.end(), static_cast<float>(total));
        ASSERT_EQ(ring.Write(block.data(), 5), 5u);
        EXPECT_LE(ring.ReadableFrames(), ring.Capacity());
        std::vector<float> out(5);
        ASSERT_EQ(ring.Read(out.data(), 5), 5u);
        ASSERT_EQ(out, block) << "round " << round;
        total += 5;
    }
    ring.SetEndOfStream(true);
    ASSERT_EQ(ring.WriteSilence(4), 4u);
    ring.Reset();
    EXPECT_EQ(ring.ReadableFrames(), 0u);
    EXPECT_EQ(ring.WritableFrames(), 7u);
    EXPECT_FALSE(ring.EndOfStream());
}

TEST(AudioRingBuffer, WritableFrameCountIsTheFreeSpaceCappedByTheRequest) {
    AudioRingBuffer ring(10, 1);
    EXPECT_EQ(ring.WritableFrameCount(100, 104, 3), 3u);
    EXPECT_EQ(ring.WritableFrameCount(100, 104, 30), 6u);
    EXPECT_EQ(ring.WritableFrameCount(100, 110, 30), 0u);
}

// Runs under ThreadSanitizer too: two threads, no lock, and every frame arrives once and in order.
TEST(AudioRingBuffer, PassesFramesBetweenTwoThreadsInOrderWithoutLoss) {
    constexpr int kChannels = 3;
    constexpr std::uint64_t kTotal = 200'000;
    AudioRingBuffer ring(1021, kChannels);
    std::thread producer([&] {
        std::uint64_t sent = 0;
        while (sent < kTotal) {
            const std::uint64_t chunk = std::min<std::uint64_t>(97 + sent % 300, kTotal - sent);
            const std::vector<float> frames = Frames(sent, chunk, kChannels);
            std::uint64_t done = 0;
            while (done < chunk) {
                done += ring.Write(frames.data() + done * kChannels, chunk - done);
                if (done < chunk) std::this_thread::yield();
            }
            sent += chunk;
        }
        ring.SetEndOfStream(true);
    });
    std::uint64_t received = 0;
    std::uint64_t mismatches = 0;
    std::vector<float> out(512 * kChannels);
    for (;;) {
        const bool ended = ring.EndOfStream();
        const std::uint64_t n = ring.Read(out.data(), 1 + received % 512);
        for (std::uint64_t f = 0; f < n; ++f) {
            for (int c = 0; c < kChannels; ++c) {
                if (out[f * kChannels + c] != static_cast<float>((received + f) * 10 + c)) ++mismatches;
            }
        }
        received += n;
        if (n == 0 && ended) break;
        if (n == 0) std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(received, kTotal);
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace
