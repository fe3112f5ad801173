#include "editor/engine/AudioOutputLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using kvr::engine::AudioOutputLimiter;

TEST(AudioOutputLimiter, ClampsEverySampleAndFlagsThreeFullScaleSamplesInARow) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* label;
        int channels;
        std::vector<float> in, out;
        std::uint32_t flagged;
    };
    const Case cases[] = {
        {"three at 1.0 on channel 2", 3, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, 0b100},
        {"two at 1.0 are no clip", 3, {0, 0, 1, 0, 0, 1, 0, 0, 0.5f}, {0, 0, 1, 0, 0, 1, 0, 0, 0.5f}, 0},
        {"a quiet sample breaks the run", 1, {1.5f, -2, 0.9f, 1, 1}, {1, -1, 0.9f, 1, 1}, 0},
        {"beyond full scale in both signs", 1, {1.5f, -2, 3}, {1, -1, 1}, 0b1},
        {"NaN flags at once and plays as 0", 2, {0.25f, nan}, {0.25f, 0}, 0b10},
        {"infinity flags at once", 1, {-inf}, {0}, 0b1},
        {"channels from 8 on are cleaned but never flagged",
         9,
         {0, 0, 0, 0, 0, 0, 0, 0, nan},
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         0},
    };
    for (const Case& c : cases) {
        AudioOutputLimiter limiter;
        std::vector<float> samples = c.in;
        limiter.ProcessBlock(samples.data(), samples.size() / c.channels, c.channels);
        EXPECT_EQ(samples, c.out) << c.label;
        EXPECT_EQ(limiter.clippedChannels.exchange(0), c.flagged) << c.label;
    }
}

TEST(AudioOutputLimiter, CleaningPassesFiniteSamplesUnclamped) {
    AudioOutputLimiter limiter;
    EXPECT_EQ(limiter.Clean(3.5f, 0), 3.5f);
    EXPECT_EQ(limiter.Clean(std::numeric_limits<float>::quiet_NaN(), 1), 0.0f);
    EXPECT_EQ(limiter.clippedChannels.load(), 0b10u);
    limiter.ProcessBlock(nullptr, 4, 2);
    float one = 1.0f;
    limiter.ProcessBlock(&one, 1, 0);
    EXPECT_EQ(one, 1.0f) << "no channels, no processing";
}

}  // namespace
