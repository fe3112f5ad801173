#include "editor/engine/LiveMixPatchBank.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace {

using kvr::engine::kLiveMixMaxKeys;
using kvr::engine::LiveMixPatchBank;
using kvr::engine::OverlayScratch;

vy::Curve Keyed(std::size_t keys, double value) {
    vy::Curve curve{value, {}};
    for (std::size_t i = 0; i < keys; ++i) {
        curve.keys.push_back(vy::Keyframe{static_cast<std::int64_t>(i) * 1000, value});
    }
    return curve;
}

TEST(LiveMixPatchBank, HoldsEightClipsAndReusesAClipsSlot) {
    LiveMixPatchBank bank;
    for (std::uint64_t id = 1; id <= 8; ++id)
        EXPECT_TRUE(bank.Publish(id, Keyed(0, -1.0 * id), Keyed(0, 0), 0, 0));
    EXPECT_FALSE(bank.Publish(9, Keyed(0, 0), Keyed(0, 0), 0, 0)) << "a ninth clip finds no slot";
    EXPECT_TRUE(bank.Publish(3, Keyed(2, -30), Keyed(1, 40), 100, 200)) << "a published clip reuses its slot";

    std::array<std::uint64_t, LiveMixPatchBank::kSlots> ids{};
    ASSERT_EQ(bank.OccupiedClipIds(ids.data()), 8);
    EXPECT_EQ(ids, (std::array<std::uint64_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));

    OverlayScratch scratch;
    const OverlayScratch* found = bank.Find(3, &scratch);
    ASSERT_EQ(found, &scratch);
    EXPECT_EQ(found->clipId, 3u);
    EXPECT_EQ(found->fadeIn, 100);
    EXPECT_EQ(found->fadeOut, 200);
    EXPECT_EQ(*found->gain, Keyed(2, -30));
    EXPECT_EQ(*found->pan, Keyed(1, 40));
    EXPECT_EQ(bank.Find(9, &scratch), nullptr);
    EXPECT_TRUE(bank.HasSlot(8));
    EXPECT_FALSE(bank.HasSlot(9));
}

TEST(LiveMixPatchBank, RefusesAnIdOfZeroAndCurvesBeyondTheReservedKeys) {
    LiveMixPatchBank bank;
    OverlayScratch scratch;
    EXPECT_FALSE(bank.Publish(0, Keyed(0, 0), Keyed(0, 0), 0, 0));
    EXPECT_FALSE(bank.Publish(4, Keyed(kLiveMixMaxKeys + 1, 0), Keyed(0, 0), 0, 0));
    EXPECT_FALSE(bank.Publish(4, Keyed(0, 0), Keyed(kLiveMixMaxKeys + 1, 0), 0, 0));
    EXPECT_EQ(bank.OccupiedClipIds(nullptr), 0);
    EXPECT_EQ(bank.Find(0, &scratch), nullptr);
    EXPECT_EQ(bank.Find(4, nullptr), nullptr);

    ASSERT_TRUE(bank.Publish(4, Keyed(kLiveMixMaxKeys, -3), Keyed(kLiveMixMaxKeys, 25), 0, 0));
    const OverlayScratch* found = bank.Find(4, &scratch);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->gain->keys.size(), kLiveMixMaxKeys);
    EXPECT_EQ(found->pan->keys.back().value, 25);
}

TEST(LiveMixPatchBank, ClearAllEmptiesEverySlot) {
    LiveMixPatchBank bank;
    for (std::uint64_t id = 1; id <= 8; ++id) ASSERT_TRUE(bank.Publish(id, Keyed(3, 1), Keyed(0, 0), 5, 5));
    bank.ClearAll();
    EXPECT_EQ(bank.OccupiedClipIds(nullptr), 0);
    OverlayScratch scratch;
    for (std::uint64_t id = 1; id <= 9; ++id) {
        EXPECT_EQ(bank.Find(id, &scratch), nullptr) << id;
        EXPECT_FALSE(bank.HasSlot(id)) << id;
    }
    EXPECT_TRUE(bank.Publish(9, Keyed(0, 0), Keyed(0, 0), 0, 0)) << "cleared slots take new clips";
}

// Under ThreadSanitizer this also shows that no word is shared without an atomic access. Every
// published patch is self-consistent (its key count, key values, constants and fades all name one
// round), so a copy that mixed two publishes, or read freed keys, shows as a mismatch.
TEST(LiveMixPatchBank, AReaderRacingPublishesOnlyEverCopiesWholePatches) {
    LiveMixPatchBank bank;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int round = 1; round <= 3000; ++round) {
            const std::size_t keys = static_cast<std::size_t>(round * 37) % 120;
            bank.Publish(7, Keyed(keys, round), Keyed(keys / 2, -round), round,
                         static_cast<std::int64_t>(keys));
            if (round % 500 == 0 && round < 3000) bank.ClearAll();
        }
        done.store(true);
    });
    OverlayScratch scratch;
    int copies = 0;
    while (!done.load()) {
        bank.HasSlot(7);
        const OverlayScratch* patch = bank.Find(7, &scratch);
        if (patch == nullptr) continue;
        ++copies;
        const double round = patch->gain->constant;
        ASSERT_EQ(patch->fadeIn, static_cast<std::int64_t>(round));
        ASSERT_EQ(patch->pan->constant, -round);
        ASSERT_EQ(static_cast<std::size_t>(patch->fadeOut), patch->gain->keys.size());
        ASSERT_EQ(patch->pan->keys.size(), patch->gain->keys.size() / 2);
        for (const vy::Keyframe& key : patch->gain->keys) ASSERT_EQ(key.value, round);
        for (const vy::Keyframe& key : patch->pan->keys) ASSERT_EQ(key.value, -round);
    }
    writer.join();
    const OverlayScratch* last = bank.Find(7, &scratch);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->gain->constant, 3000);
    RecordProperty("copies", copies);
}

}  // namespace
