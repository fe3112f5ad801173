#include "framework/audio/CacheFileReading.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(ReadU64, ReadsTheLowHalfFirstAndLeavesTheValueOnAShortStream) {
    std::istringstream whole(std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    std::uint64_t value = 0;
    ASSERT_TRUE(vy::audio::ReadU64(whole, value));
    EXPECT_EQ(value, 0x0807060504030201u);

    for (const std::size_t length : {0u, 3u, 4u, 7u}) {
        std::istringstream cut(std::string("\xff\xff\xff\xff\xff\xff\xff", length));
        std::uint64_t kept = 42;
        EXPECT_FALSE(vy::audio::ReadU64(cut, kept)) << length;
        EXPECT_EQ(kept, 42u) << length;
    }
}

}  // namespace
