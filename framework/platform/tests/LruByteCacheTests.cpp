#include "framework/platform/LruByteCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vy::platform::Retention;
using Cache = vy::platform::LruByteCache<std::wstring, std::shared_ptr<const std::string>>;

std::shared_ptr<const std::string> V(const char* text) {
    return std::make_shared<const std::string>(text);
}

bool Holds(Cache& cache, const std::wstring& key) {
    std::lock_guard lock(cache.mutex);
    return cache.entries.count(key) > 0;
}

uint64_t Used(Cache& cache) {
    std::lock_guard lock(cache.mutex);
    return cache.used;
}

TEST(LruByteCache, CapacityZeroAdmitsNothing) {
    Cache cache(0);
    EXPECT_FALSE(cache.Put(L"a", V("a"), 1, Retention::Normal));
    EXPECT_FALSE(cache.TryReserve(1).has_value());
    EXPECT_FALSE(cache.Get(L"a").has_value());
}

TEST(LruByteCache, ZeroOrOversizedPutFailsAndKeepsTheStoredEntry) {
    Cache cache(100);
    ASSERT_TRUE(cache.Put(L"a", V("old"), 10, Retention::Normal));
    EXPECT_FALSE(cache.Put(L"a", V("zero"), 0, Retention::Normal));
    EXPECT_FALSE(cache.Put(L"a", V("huge"), 101, Retention::Normal));
    EXPECT_EQ(**cache.Get(L"a"), "old");
    EXPECT_EQ(Used(cache), 10u);
}

TEST(LruByteCache, GetRefreshesRecencySoTheOtherEntryIsEvicted) {
    Cache cache(100);
    ASSERT_TRUE(cache.Put(L"A", V("a"), 40, Retention::Normal));
    ASSERT_TRUE(cache.Put(L"B", V("b"), 40, Retention::Normal));
    ASSERT_TRUE(cache.Get(L"A").has_value());
    ASSERT_TRUE(cache.Put(L"C", V("c"), 40, Retention::Normal));
    EXPECT_TRUE(Holds(cache, L"A"));
    EXPECT_FALSE(Holds(cache, L"B"));
    EXPECT_TRUE(Holds(cache, L"C"));
    std::lock_guard lock(cache.mutex);
    EXPECT_EQ(cache.hits, 1u);
    EXPECT_EQ(cache.evictions, 1u);
    EXPECT_EQ(cache.normalEvictions, 1u);
}

TEST(LruByteCache, TouchRefreshesWithoutCountingAHit) {
    Cache cache(100);
    cache.Put(L"A", V("a"), 40, Retention::Normal);
    cache.Put(L"B", V("b"), 40, Retention::Normal);
    EXPECT_TRUE(cache.Touch(L"A"));
    EXPECT_FALSE(cache.Touch(L"missing"));
    cache.Put(L"C", V("c"), 40, Retention::Normal);
    EXPECT_TRUE(Holds(cache, L"A"));
    EXPECT_FALSE(Holds(cache, L"B"));
    std::lock_guard lock(cache.mutex);
    EXPECT_EQ(cache.hits, 0u);
}

TEST(LruByteCache, ReplacingWithAValueThatCannotFitLosesTheOldValueToo) {
    Cache cache(100);
    cache.Put(L"A", V("a"), 60, Retention::Normal);
    cache.Put(L"B", V("b"), 30, Retention::Protected);
    auto reservation = cache.TryReserve(10);
    ASSERT_TRUE(reservation.has_value());
    // 100 bytes minus the 10 reserved leave 90: B goes, and still 95 do not fit.
    EXPECT_FALSE(cache.Put(L"A", V("big"), 95, Retention::Normal));
    EXPECT_FALSE(Holds(cache, L"A"));
    EXPECT_EQ(Used(cache), 0u);
}

TEST(LruByteCache, NormalEntriesGoBeforeProtectedOnesWhateverTheirAge) {
    Cache cache(100);
    cache.Put(L"P1", V("p1"), 30, Retention::Protected);
    cache.Put(L"P2", V("p2"), 30, Retention::Protected);
    cache.Put(L"N", V("n"), 30, Retention::Normal);
    cache.Put(L"X", V("x"), 30, Retention::Protected);
    EXPECT_FALSE(Holds(cache, L"N"));
    EXPECT_TRUE(Holds(cache, L"P1"));
    // Among protected entries only age decides.
    cache.Put(L"Y", V("y"), 30, Retention::Protected);
    EXPECT_FALSE(Holds(cache, L"P1"));
    EXPECT_TRUE(Holds(cache, L"P2"));
}

TEST(LruByteCache, ReplacingAProtectedEntryKeepsItProtected) {
    Cache cache(100);
    cache.Put(L"A", V("a"), 10, Retention::Protected);
    cache.Put(L"A", V("a2"), 20, Retention::Normal);
    std::lock_guard lock(cache.mutex);
    EXPECT_EQ(cache.entries.at(L"A").retention, Retention::Protected);
    EXPECT_EQ(cache.normalCount, 0u);
    EXPECT_EQ(cache.used, 20u);
}

TEST(LruByteCache, ReservationEvictsCommitsAndGivesBytesBack) {
    Cache cache(1000);
    for (int i = 0; i < 19; ++i) cache.Put(std::to_wstring(i), V("x"), 50, Retention::Normal);
    ASSERT_EQ(Used(cache), 950u);
    {
        auto reservation = cache.TryReserve(100);
        ASSERT_TRUE(reservation.has_value());
        EXPECT_LE(Used(cache), 900u);
        EXPECT_FALSE(Holds(cache, L"0"));
        EXPECT_TRUE(Holds(cache, L"2"));
        EXPECT_TRUE(reservation->Commit(L"file", V("bytes"), Retention::Protected));
        EXPECT_FALSE(reservation->Commit(L"again", V("bytes"), Retention::Protected));
    }
    {
        std::lock_guard lock(cache.mutex);
        EXPECT_EQ(cache.entries.at(L"file").bytes, 100u);
        EXPECT_EQ(cache.reserved, 0u);
    }
    {
        auto dropped = cache.TryReserve(100);
        ASSERT_TRUE(dropped.has_value());
        std::lock_guard lock(cache.mutex);
        EXPECT_EQ(cache.reserved, 100u);
    }
    std::lock_guard lock(cache.mutex);
    EXPECT_EQ(cache.reserved, 0u);
}

TEST(LruByteCache, ClearKeepsAnOutstandingReservationCommittable) {
    Cache cache(100);
    cache.Put(L"A", V("a"), 50, Retention::Normal);
    auto reservation = cache.TryReserve(40);
    ASSERT_TRUE(reservation.has_value());
    cache.Clear();
    {
        std::lock_guard lock(cache.mutex);
        EXPECT_EQ(cache.reserved, 40u);
        EXPECT_EQ(cache.used, 0u);
    }
    EXPECT_TRUE(reservation->Commit(L"B", V("b"), Retention::Normal));
    EXPECT_EQ(Used(cache), 40u);
}

TEST(LruByteCache, EntryLimitTrimsANewNormalEntryAmongProtectedOnes) {
    Cache cache(1000);
    {
        std::lock_guard lock(cache.mutex);
        cache.entryLimit = 2;
    }
    cache.Put(L"P1", V("p"), 10, Retention::Protected);
    cache.Put(L"P2", V("p"), 10, Retention::Protected);
    EXPECT_TRUE(cache.Put(L"N", V("n"), 10, Retention::Normal));
    EXPECT_FALSE(Holds(cache, L"N"));
    EXPECT_TRUE(Holds(cache, L"P1"));
    EXPECT_TRUE(Holds(cache, L"P2"));
}

TEST(LruByteCache, RemoveAndMissesKeepTheCountersTrue) {
    Cache cache(100);
    cache.Put(L"A", V("a"), 10, Retention::Normal);
    EXPECT_TRUE(cache.Remove(L"A"));
    EXPECT_FALSE(cache.Remove(L"A"));
    EXPECT_FALSE(cache.Get(L"A").has_value());
    std::lock_guard lock(cache.mutex);
    EXPECT_EQ(cache.used, 0u);
    EXPECT_EQ(cache.normalCount, 0u);
    EXPECT_EQ(cache.normalBytes, 0u);
    EXPECT_EQ(cache.misses, 1u);
    EXPECT_EQ(cache.evictions, 0u);
}

TEST(LruByteCache, AValueHeldByACallerOutlivesItsEviction) {
    Cache cache(10);
    cache.Put(L"A", V("kept"), 10, Retention::Normal);
    auto held = cache.Get(L"A");
    cache.Put(L"B", V("b"), 10, Retention::Normal);
    EXPECT_FALSE(Holds(cache, L"A"));
    EXPECT_EQ(**held, "kept");
}

TEST(LruByteCache, ConcurrentUseKeepsUsedWithinCapacity) {
    Cache cache(4096);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::wstring key = std::to_wstring((i * 7 + t) % 97);
                if (i % 3 == 0) {
                    if (auto r = cache.TryReserve(64 + i % 50)) r->Commit(key, V("r"), Retention::Protected);
                } else {
                    cache.Put(key, V("v"), 32 + i % 100, Retention::Normal);
                    cache.Get(key);
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::lock_guard lock(cache.mutex);
    EXPECT_LE(cache.used, cache.capacity);
    EXPECT_EQ(cache.reserved, 0u);
    uint64_t sum = 0;
    for (const auto& [key, entry] : cache.entries) sum += entry.bytes;
    EXPECT_EQ(sum, cache.used);
}

}  // namespace
