#include "framework/platform/WorkerPool.h"

#include "testing/ThreadSync.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using vy::platform::RecommendedInteractiveThreadCount;
using vy::platform::ScopedSerialExecution;
using vy::platform::WorkerPool;
using Range = std::pair<unsigned, unsigned>;

// Every range the body was called with, and on which thread.
class RangeLog {
public:
    WorkerPool::RangeFunction Body() {
        return [this](unsigned begin, unsigned end) {
            std::lock_guard lock(mutex_);
            ranges_.emplace_back(begin, end);
            threads_.push_back(std::this_thread::get_id());
        };
    }
    std::vector<Range> Sorted() {
        std::lock_guard lock(mutex_);
        auto sorted = ranges_;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::vector<Range> ranges_;
    std::vector<std::thread::id> threads_;
};

::testing::AssertionResult CoversExactlyOnce(const std::vector<Range>& sorted, unsigned count) {
    unsigned expected = 0;
    for (const auto& [begin, end] : sorted) {
        if (begin != expected || end <= begin) {
            return ::testing::AssertionFailure()
                   << "range [" << begin << ", " << end << ") where " << expected << " was next";
        }
        expected = end;
    }
    if (expected != count) return ::testing::AssertionFailure() << "covered up to " << expected;
    return ::testing::AssertionSuccess();
}

size_t CallCount(WorkerPool& pool, unsigned count, unsigned minChunk) {
    std::atomic<size_t> calls{0};
    pool.ForRange(count, minChunk, [&](unsigned, unsigned) { calls.fetch_add(1); });
    return calls.load();
}

TEST(WorkerPool, RecommendedInteractiveThreadCountHalvesTheMachineUpToSix) {
    const unsigned expected[] = {1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
    for (unsigned hardware = 0; hardware < std::size(expected); ++hardware) {
        EXPECT_EQ(RecommendedInteractiveThreadCount(hardware), expected[hardware]) << hardware;
    }
    EXPECT_EQ(RecommendedInteractiveThreadCount(128), 6u);
}

TEST(WorkerPool, CountZeroNeverCallsTheBody) {
    WorkerPool pool(4);
    EXPECT_EQ(CallCount(pool, 0, 1), 0u);
    EXPECT_EQ(CallCount(pool, 0, 0), 0u);
}

TEST(WorkerPool, SmallOrUnsharedLoopsAreOneCallOnTheCallingThread) {
    struct Case {
        const char* label;
        size_t threads;
        unsigned count;
        unsigned minChunk;
    };
    const Case cases[] = {
        {"count equal to the minimum chunk", 4, 5, 5},
        {"count below the minimum chunk", 4, 3, 10},
        {"count 1 with minimum chunk 0", 4, 1, 0},
        {"pool of 0 threads", 0, 1000, 1},
        {"pool of 1 thread", 1, 1000, 1},
    };
    for (const auto& c : cases) {
        WorkerPool pool(c.threads);
        RangeLog log;
        pool.ForRange(c.count, c.minChunk, log.Body());
        EXPECT_EQ(log.Sorted(), (std::vector<Range>{{0, c.count}})) << c.label;
        EXPECT_EQ(log.Threads(), (std::vector<std::thread::id>{std::this_thread::get_id()})) << c.label;
    }
}

TEST(WorkerPool, FourThreadsSplitAThousandIntoEqualChunksNoSmallerThanTheMinimum) {
    struct Case {
        unsigned minChunk;
        size_t ranges;
        unsigned size;  // of every range but the last
        Range last;
    };
    const Case cases[] = {{1, 16, 63, {945, 1000}}, {100, 10, 100, {900, 1000}}};
    WorkerPool pool(4);
    for (const auto& c : cases) {
        RangeLog log;
        pool.ForRange(1000, c.minChunk, log.Body());
        const auto ranges = log.Sorted();
        ASSERT_EQ(ranges.size(), c.ranges) << c.minChunk;
        for (size_t i = 0; i + 1 < ranges.size(); ++i) {
            EXPECT_EQ(ranges[i].second - ranges[i].first, c.size) << c.minChunk;
        }
        EXPECT_EQ(ranges.back(), c.last) << c.minChunk;
        EXPECT_TRUE(CoversExactlyOnce(ranges, 1000)) << c.minChunk;
    }
}

TEST(WorkerPool, RangesCoverEveryIndexExactlyOnce) {
    for (size_t threads : {2, 3, 8, 17}) {
        WorkerPool pool(threads);
        for (unsigned count : {2u, 7u, 1000u, 100003u}) {
            for (unsigned minChunk : {0u, 1u, 13u}) {
                RangeLog log;
                pool.ForRange(count, minChunk, log.Body());
                EXPECT_TRUE(CoversExactlyOnce(log.Sorted(), count))
                    << threads << " threads, count " << count << ", minimum chunk " << minChunk;
            }
        }
    }
}

TEST(WorkerPool, CountsNearTheThirtyTwoBitLimitAreCoveredOnce) {
    // The claim counter runs past the end by a chunk per thread; it must not wrap to 0.
    WorkerPool pool(4);
    const unsigned count = std::numeric_limits<unsigned>::max();
    std::atomic<uint64_t> covered{0};
    std::atomic<unsigned> calls{0};
    pool.ForRange(count, 1, [&](unsigned begin, unsigned end) {
        covered.fetch_add(end - begin);
        calls.fetch_add(1);
    });
    EXPECT_EQ(covered.load(), uint64_t{count});
    EXPECT_EQ(calls.load(), 16u);
}

TEST(WorkerPool, WritesMadeByPoolThreadsAreVisibleWhenTheLoopReturns) {
    WorkerPool pool(8);
    for (int round = 0; round < 50; ++round) {
        std::vector<uint64_t> values(50'000, 0);
        pool.ForRange(static_cast<unsigned>(values.size()), 1, [&](unsigned begin, unsigned end) {
            for (unsigned i = begin; i < end; ++i) values[i] = uint64_t{i} * i + round;
        });
        for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], i * i + round) << i;
    }
}

TEST(WorkerPool, ALoopStartedInsideTheBodyRunsInlineAsOneCall) {
    WorkerPool pool(4);
    std::mutex mutex;
    std::vector<std::pair<std::thread::id, std::thread::id>> outerAndInner;
    std::vector<Range> inner;
    pool.ForRange(64, 1, [&](unsigned, unsigned) {
        const auto outerThread = std::this_thread::get_id();
        pool.ForRange(100, 1, [&](unsigned begin, unsigned end) {
            std::lock_guard lock(mutex);
            inner.emplace_back(begin, end);
            outerAndInner.emplace_back(outerThread, std::this_thread::get_id());
        });
    });
    ASSERT_EQ(inner.size(), 16u);  // one per outer chunk
    for (const auto& range : inner) EXPECT_EQ(range, (Range{0, 100}));
    for (const auto& [outer, nested] : outerAndInner) EXPECT_EQ(outer, nested);
}

TEST(WorkerPool, SerialScopeMakesLoopsInlineUntilItEnds) {
    WorkerPool pool(4);
    EXPECT_EQ(CallCount(pool, 1000, 1), 16u);
    {
        ScopedSerialExecution serial(true);
        EXPECT_EQ(CallCount(pool, 1000, 1), 1u);
        {
            ScopedSerialExecution notSerial(false);
            EXPECT_EQ(CallCount(pool, 1000, 1), 1u);
        }
        {
            ScopedSerialExecution nested(true);
            EXPECT_EQ(CallCount(pool, 1000, 1), 1u);
        }
        EXPECT_EQ(CallCount(pool, 1000, 1), 1u);
    }
    EXPECT_EQ(CallCount(pool, 1000, 1), 16u);
    {
        ScopedSerialExecution notSerial(false);
        EXPECT_EQ(CallCount(pool, 1000, 1), 16u);
    }
}

TEST(WorkerPool, ASaturatedPoolRunsTheNextLoopSeriallyAndThenRecovers) {
    WorkerPool pool(2);  // one worker: a parallel loop of 1000 is 8 calls
    ASSERT_EQ(CallCount(pool, 1000, 1), 8u);

    kvr::testing::Gate release;
    kvr::testing::Tally ownersInside;
    std::vector<std::thread> owners;
    for (int i = 0; i < 16; ++i) {
        owners.emplace_back([&] {
            const auto owner = std::this_thread::get_id();
            pool.ForRange(64, 1, [&](unsigned, unsigned) {
                if (std::this_thread::get_id() == owner) ownersInside.Add();
                release.Wait();
            });
        });
    }
    // An owner runs its own batch only after publishing it, so 16 batches are now listed.
    ASSERT_TRUE(ownersInside.WaitFor(16));

    std::vector<Range> outer;
    size_t nestedCalls = 0;
    pool.ForRange(1000, 1, [&](unsigned begin, unsigned end) {
        outer.emplace_back(begin, end);
        release.Open();
        for (auto& owner : owners) owner.join();
        // The pool is free again, yet this thread stays serial for the rest of the call.
        nestedCalls = CallCount(pool, 1000, 1);
    });
    EXPECT_EQ(outer, (std::vector<Range>{{0, 1000}}));
    EXPECT_EQ(nestedCalls, 1u);
    EXPECT_EQ(CallCount(pool, 1000, 1), 8u);
}

TEST(WorkerPool, ABodyThrowingOnTheCallingThreadLeavesThePoolUsable) {
    WorkerPool pool(4);
    const auto caller = std::this_thread::get_id();
    kvr::testing::Gate callerRan;
    std::atomic<int> calls{0};
    EXPECT_THROW(pool.ForRange(1000, 1,
                               [&](unsigned, unsigned) {
                                   calls.fetch_add(1);
                                   if (std::this_thread::get_id() == caller) {
                                       callerRan.Open();
                                       throw std::runtime_error("no");
                                   }
                                   // Workers leave chunks for the caller, so it surely runs one.
                                   callerRan.Wait();
                               }),
                 std::runtime_error);
    EXPECT_GE(calls.load(), 1);
    // The calling thread is no longer marked as inside the pool, so it shares loops again.
    EXPECT_EQ(CallCount(pool, 1000, 1), 16u);
    RangeLog log;
    pool.ForRange(1000, 1, log.Body());
    EXPECT_TRUE(CoversExactlyOnce(log.Sorted(), 1000));
}

TEST(WorkerPool, PoolThreadsRunAtUtilityPriority) {
    WorkerPool pool(3);
    const auto caller = std::this_thread::get_id();
    kvr::testing::Tally workerRan;
    std::mutex mutex;
    std::vector<int> workerNice;
    pool.ForRange(64, 1, [&](unsigned, unsigned) {
        if (std::this_thread::get_id() == caller) {
            // Hold the loop open until a worker has taken part.
            workerRan.WaitFor(1);
            return;
        }
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        {
            std::lock_guard lock(mutex);
            workerNice.push_back(nice);
        }
        workerRan.Add();
    });
    ASSERT_FALSE(workerNice.empty());
    for (int nice : workerNice) EXPECT_EQ(nice, 4);
}

TEST(WorkerPool, ManyThreadsShareOnePoolAtOnce) {
    WorkerPool pool(4);
    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 24; ++t) {
        callers.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                const unsigned count = 1 + static_cast<unsigned>((t * 7919 + round * 104729) % 5000);
                RangeLog log;
                pool.ForRange(count, static_cast<unsigned>(round % 4), log.Body());
                if (!CoversExactlyOnce(log.Sorted(), count)) failures.fetch_add(1);
            }
        });
    }
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(WorkerPool, TheInteractivePoolIsOneInstanceEvenWhenThreadsRaceToIt) {
    std::vector<WorkerPool*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] { seen[i] = &WorkerPool::Interactive(); });
    }
    for (auto& thread : threads) thread.join();
    for (auto* pool : seen) EXPECT_EQ(pool, seen.front());
    RangeLog log;
    WorkerPool::Interactive().ForRange(5000, 1, log.Body());
    EXPECT_TRUE(CoversExactlyOnce(log.Sorted(), 5000));
}

TEST(WorkerPool, PoolsCanBeDestroyedRightAfterTheyStartOrRun) {
    for (int i = 0; i < 200; ++i) {
        WorkerPool pool(1 + i % 6);
        if (i % 2 == 0) continue;
        RangeLog log;
        pool.ForRange(300, 1, log.Body());
        EXPECT_TRUE(CoversExactlyOnce(log.Sorted(), 300)) << i;
    }
}

}  // namespace
