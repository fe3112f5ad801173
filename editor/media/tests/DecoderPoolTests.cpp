#include "editor/media/DecoderPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "editor/media/DecoderReuse.h"
#include "testing/MediaFixtures.h"

namespace {

using kvr::media::DecoderPool;
using kvr::media::DecoderReuseCandidate;
using kvr::media::DecoderSourceIdentity;
using kvr::media::ParkedDecoder;

constexpr std::int64_t kUnknown = std::numeric_limits<std::int64_t>::min();
constexpr std::uint64_t kUnknownBytes = 547'430'400;

TEST(ChooseDecoderToReuse, PrefersCoveringThenNearestAheadThenTheOldestMatch) {
    const std::filesystem::path wanted = "/media/a.mp4";
    const std::filesystem::path other = "/media/b.mp4";
    auto candidate = [&](std::int64_t next, std::int64_t heldStart, std::int64_t heldEnd,
                         std::uint64_t lastUsed) {
        DecoderReuseCandidate c;
        c.usable = c.sameSource = true;
        c.path = &wanted;
        c.nextPosition = next;
        c.heldStart = heldStart;
        c.heldEnd = heldEnd;
        c.lastUsed = lastUsed;
        return c;
    };
    auto with = [](DecoderReuseCandidate c, auto change) {
        change(c);
        return c;
    };
    struct Case {
        const char* label;
        std::vector<DecoderReuseCandidate> candidates;
        std::int64_t window;
        int chosen;
    };
    const Case cases[] = {
        {"none", {}, 100, -1},
        {"covering beats a nearer one ahead",
         {candidate(990, kUnknown, kUnknown, 1), candidate(1040, 900, 1040, 5)},
         100,
         1},
        {"oldest of two covering", {candidate(0, 900, 1100, 7), candidate(0, 950, 1001, 3)}, 100, 1},
        {"held end is exclusive", {candidate(kUnknown, 900, 1000, 1)}, -1, 0},
        {"nearest ahead within the window",
         {candidate(800, kUnknown, kUnknown, 1), candidate(950, kUnknown, kUnknown, 9)},
         300,
         1},
        {"equal distance goes to the older",
         {candidate(950, kUnknown, kUnknown, 9), candidate(950, kUnknown, kUnknown, 2)},
         300,
         1},
        {"beyond the window falls back to the oldest",
         {candidate(500, kUnknown, kUnknown, 4), candidate(1200, kUnknown, kUnknown, 2)},
         100,
         1},
        {"after the time is still a fallback", {candidate(5000, kUnknown, kUnknown, 1)}, 100, 0},
        {"a negative window has no ahead class",
         {candidate(999, kUnknown, kUnknown, 5), candidate(kUnknown, kUnknown, kUnknown, 1)},
         -1,
         1},
        {"unusable, other source, claimed, other or no path are skipped",
         {with(candidate(1000, kUnknown, kUnknown, 1), [](auto& c) { c.usable = false; }),
          with(candidate(1000, kUnknown, kUnknown, 1), [](auto& c) { c.sameSource = false; }),
          with(candidate(1000, kUnknown, kUnknown, 1), [](auto& c) { c.claimed = true; }),
          with(candidate(1000, kUnknown, kUnknown, 1), [&](auto& c) { c.path = &other; }),
          with(candidate(1000, kUnknown, kUnknown, 1), [](auto& c) { c.path = nullptr; })},
         100,
         -1},
        {"extreme positions do not overflow",
         {candidate(std::numeric_limits<std::int64_t>::min() + 1, kUnknown, kUnknown, 1)},
         std::numeric_limits<std::int64_t>::max(),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(kvr::media::ChooseDecoderToReuse(c.candidates, wanted, 1000, c.window), c.chosen);
    }
}

TEST(EstimateDecoderBytes, CountsTwentyTwoPicturesInSixtyFourBits) {
    struct Case {
        std::int32_t width, height, depth;
        std::uint64_t bytes;
    };
    for (const Case& c : {Case{0, 1080, 8, kUnknownBytes}, Case{1920, -1, 8, kUnknownBytes},
                          Case{1920, 1080, 8, 22ull * (2073600 + 1036800)},
                          Case{1920, 1080, 10, 2 * 22ull * (2073600 + 1036800)},
                          Case{1920, 1080, 0, 2 * 22ull * (2073600 + 1036800)},
                          Case{7680, 4320, 10, 2 * 22ull * (33177600 + 16588800)}}) {
        EXPECT_EQ(kvr::media::EstimateDecoderBytes(c.width, c.height, c.depth), c.bytes)
            << c.width << "x" << c.height;
    }
}

TEST(DecoderSourceIdentity, FoldsOnlyAnInterpretationThatIsNotAuto) {
    kvr::project::MediaItem item;
    item.identityHigh = 77;
    item.identityLow = 5;
    EXPECT_EQ(DecoderSourceIdentity::FromMedia(item).fileIdentity[0], 77u);
    item.colorOverride.range = kvr::project::ColorRange::Full;
    const DecoderSourceIdentity full = DecoderSourceIdentity::FromMedia(item);
    EXPECT_NE(full.fileIdentity[0], 77u);
    EXPECT_EQ(full.fileIdentity[1], 5u);
    EXPECT_EQ(full.color.range, kvr::project::ColorRange::Full);
}

class DecoderPoolTest : public ::testing::Test {
protected:
    // An open decoder of the shared fixture, parked by this test's device.
    std::unique_ptr<ParkedDecoder> Open(std::int64_t position, std::uint64_t bytes = 0) {
        auto record = std::make_unique<ParkedDecoder>();
        kvr::project::MediaItem item;
        item.path = kvr::testing::Untagged576Fixture();
        EXPECT_TRUE(record->decoder.Open(item, nullptr, nullptr)) << record->decoder.LastError();
        record->path = item.path;
        record->identity = identity_;
        record->position = position;
        record->device = &device_;
        record->bytes = bytes;
        return record;
    }
    DecoderSourceIdentity identity_ = [] {
        DecoderSourceIdentity id;
        id.fileIdentity[0] = 42;
        return id;
    }();
    int device_ = 0;
};

TEST_F(DecoderPoolTest, KeepsTheMostRecentlyParkedWithinTheBudget) {
    struct Case {
        const char* label;
        std::uint64_t budget;
        int parkedLeft;
        int evicted;
    };
    for (const Case& c :
         {Case{"budget 0 keeps nothing", 0, 0, 0}, Case{"1.2 GB keeps two", 1'200'000'000, 2, 1},
          Case{"1 GiB keeps one", 1ull << 30, 1, 2}}) {
        SCOPED_TRACE(c.label);
        DecoderPool pool;
        pool.SetBudgetBytes(c.budget);
        for (std::int64_t position : {100, 200, 300}) pool.Park(Open(position));
        const DecoderPool::Stats stats = pool.GetStats();
        EXPECT_EQ(stats.decodersParked, static_cast<std::uint64_t>(c.parkedLeft));
        EXPECT_EQ(stats.evicted, static_cast<std::uint64_t>(c.evicted));
        EXPECT_EQ(stats.bytesHeld, c.parkedLeft * kUnknownBytes);
        if (c.parkedLeft > 0) {
            // The one parked last is among those kept.
            auto back = pool.Acquire(kvr::testing::Untagged576Fixture(), 300, 0, &device_, identity_);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->position, 300);
        }
    }
}

TEST_F(DecoderPoolTest, HandsOutOnlyMatchingDecodersOnTheSameDevice) {
    DecoderPool pool;
    pool.SetBudgetBytes(4 * kUnknownBytes);
    auto covering = Open(2000, 1000);
    covering->lastFrame.emplace();
    covering->lastFrame->pts = 900;
    covering->lastFrame->duration = 200;
    const std::filesystem::path path = covering->path;
    pool.Park(Open(990, 1000));
    pool.Park(std::move(covering));
    EXPECT_EQ(pool.GetStats().bytesHeld, 2000u);

    int otherDevice = 0;
    DecoderSourceIdentity otherFile = identity_;
    otherFile.fileIdentity[0] = 43;
    DecoderSourceIdentity software = identity_;
    software.softwareOnly = 1;
    EXPECT_FALSE(pool.Acquire(path, 1000, 100, &otherDevice, identity_));
    EXPECT_FALSE(pool.Acquire(path, 1000, 100, &device_, otherFile));
    EXPECT_FALSE(pool.Acquire(path, 1000, 100, &device_, software));
    EXPECT_FALSE(pool.Acquire("/elsewhere.mp4", 1000, 100, &device_, identity_));

    auto first = pool.Acquire(path, 1000, 100, &device_, identity_);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->position, 2000) << "the covering decoder wins over the nearer one";
    // An identity without file values matches any file.
    auto second = pool.Acquire(path, 1000, 100, &device_, DecoderSourceIdentity{});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->position, 990);
    EXPECT_FALSE(pool.Acquire(path, 1000, 100, &device_, identity_));
    const DecoderPool::Stats stats = pool.GetStats();
    EXPECT_EQ(stats.handedOut, 2u);
    EXPECT_EQ(stats.notFound, 5u);
    EXPECT_EQ(stats.bytesHeld, 0u);

    auto closed = std::make_unique<ParkedDecoder>();
    closed->device = &device_;
    pool.Park(std::move(closed));
    auto deviceless = Open(0);
    deviceless->device = nullptr;
    pool.Park(std::move(deviceless));
    EXPECT_EQ(pool.GetStats().parked, 2u);
}

TEST_F(DecoderPoolTest, EightThreadsParkAndAcquireWithoutLosingDecoders) {
    DecoderPool pool;
    pool.SetBudgetBytes(100 * kUnknownBytes);
    constexpr int kThreads = 8;
    constexpr int kRounds = 20;
    std::vector<std::unique_ptr<ParkedDecoder>> records;
    for (int i = 0; i < kThreads; ++i) records.push_back(Open(i, 1000));
    const std::filesystem::path path = records.front()->path;
    std::vector<std::thread> threads;
    std::atomic<int> handedOut{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, record = std::move(records[t])]() mutable {
            for (int round = 0; round < kRounds; ++round) {
                if (record) pool.Park(std::move(record));
                record = pool.Acquire(path, round, 10, &device_, identity_);
                if (record) ++handedOut;
            }
            if (record) pool.Park(std::move(record));
        });
    }
    for (auto& thread : threads) thread.join();
    const DecoderPool::Stats stats = pool.GetStats();
    EXPECT_EQ(stats.decodersParked, static_cast<std::uint64_t>(kThreads));
    EXPECT_EQ(stats.bytesHeld, kThreads * 1000u);
    EXPECT_EQ(stats.handedOut, static_cast<std::uint64_t>(handedOut.load()));
    EXPECT_EQ(stats.parked, stats.handedOut + kThreads);
    pool.Clear();
    EXPECT_EQ(pool.GetStats().decodersParked, 0u);
}

}  // namespace
