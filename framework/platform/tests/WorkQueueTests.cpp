#include "framework/platform/WorkQueue.h"

#include "testing/ThreadSync.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using vy::platform::TakeCompletedPrefix;
using vy::platform::WorkQueue;
using vy::platform::WorkQueueOptions;

// Where and whether each job object was destroyed, and how many are still alive.
struct Ledger {
    std::mutex mutex;
    std::map<int, std::thread::id> destroyedOn;
    std::atomic<int> live{0};

    std::optional<std::thread::id> DestroyedOn(int id) {
        std::lock_guard lock(mutex);
        const auto found = destroyedOn.find(id);
        if (found == destroyedOn.end()) return std::nullopt;
        return found->second;
    }
};

struct Token {
    Token(Ledger& ledger, int id) : ledger(ledger), id(id) { ledger.live.fetch_add(1); }
    ~Token() {
        {
            std::lock_guard lock(ledger.mutex);
            ledger.destroyedOn[id] = std::this_thread::get_id();
        }
        ledger.live.fetch_sub(1);
    }
    Ledger& ledger;
    int id;
};

using Job = std::unique_ptr<Token>;

// A worker function whose jobs can be held at their start until the test lets them go.
class Script {
public:
    explicit Script(std::set<int> held = {}) : held_(std::move(held)) {}

    std::function<std::optional<int>(Job, uint64_t)> Work() {
        return [this](Job job, uint64_t) -> std::optional<int> {
            const int id = job->id;
            started_.Add();
            {
                std::lock_guard lock(mutex_);
                ran_.push_back(id);
            }
            if (held_.count(id)) release_.Wait();
            finished_.Add();
            return id;
        };
    }

    bool WaitStarted(int count) { return started_.WaitFor(count); }
    bool WaitFinished(int count) { return finished_.WaitFor(count); }
    void Release() { release_.Open(); }
    std::vector<int> Ran() {
        std::lock_guard lock(mutex_);
        return ran_;
    }

private:
    std::set<int> held_;
    kvr::testing::Gate release_;
    kvr::testing::Tally started_;
    kvr::testing::Tally finished_;
    std::mutex mutex_;
    std::vector<int> ran_;
};

WorkQueueOptions Options(uint64_t threads, uint64_t pending, bool latest = false, bool drain = false) {
    return WorkQueueOptions{threads, pending, latest, drain};
}

// Takes results until at least count have arrived (results arrive after the worker function returns).
std::vector<int> TakeAtLeast(WorkQueue<Job, int>& queue, size_t count) {
    std::vector<int> all;
    kvr::testing::WaitUntil([&] {
        for (int r : queue.TakeCompleted()) all.push_back(r);
        return all.size() >= count;
    });
    return all;
}

TEST(WorkQueue, ZeroThreadsAndZeroPendingActAsOne) {
    Ledger ledger;
    Script script({1});
    WorkQueue<Job, int> queue(Options(0, 0), script.Work());
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 1), 0));
    ASSERT_TRUE(script.WaitStarted(1));
    EXPECT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 2), 0));
    EXPECT_FALSE(queue.Enqueue(std::make_unique<Token>(ledger, 3), 0));
    script.Release();
    EXPECT_EQ(TakeAtLeast(queue, 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(script.Ran(), (std::vector<int>{1, 2}));  // one thread: strictly in turn
}

TEST(WorkQueue, AFullWaitingListRefusesTheNewestJobOnTheCallingThread) {
    Ledger ledger;
    Script script({1});
    WorkQueue<Job, int> queue(Options(1, 1), script.Work());
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 1), 0));
    ASSERT_TRUE(script.WaitStarted(1));
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 2), 0));
    EXPECT_FALSE(queue.Enqueue(std::make_unique<Token>(ledger, 3), 0));
    EXPECT_EQ(ledger.DestroyedOn(3), std::this_thread::get_id());
    script.Release();
    EXPECT_EQ(TakeAtLeast(queue, 2), (std::vector<int>{1, 2}));
    // Once the worker has taken the waiting job there is room again.
    EXPECT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 4), 0));
    EXPECT_EQ(TakeAtLeast(queue, 1), (std::vector<int>{4}));
    EXPECT_EQ(script.Ran(), (std::vector<int>{1, 2, 4}));
}

TEST(WorkQueue, LatestOnlyDropsWaitingJobsAndOutdatedResults) {
    Ledger ledger;
    Script script({1});
    WorkQueue<Job, int> queue(Options(1, 1, /*latest=*/true), script.Work());
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 1), 0));
    ASSERT_TRUE(script.WaitStarted(1));
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 2), 0));
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 3), 0));  // the pending limit does not apply
    EXPECT_EQ(ledger.DestroyedOn(2), std::this_thread::get_id());
    script.Release();
    ASSERT_TRUE(script.WaitFinished(2));
    EXPECT_EQ(TakeAtLeast(queue, 1), (std::vector<int>{3}));
    EXPECT_EQ(script.Ran(), (std::vector<int>{1, 3}));
}

TEST(WorkQueue, LatestOnlyGoesByAcceptanceNotGeneration) {
    Ledger ledger;
    Script script({1});
    WorkQueue<Job, int> queue(Options(1, 1, /*latest=*/true), script.Work());
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 1), 7));
    ASSERT_TRUE(script.WaitStarted(1));
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 2), 7));
    queue.CancelBefore(8);  // the later job is gone, but it still outdates the first one's result
    script.Release();
    ASSERT_TRUE(script.WaitFinished(1));
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 3), 8));
    EXPECT_EQ(TakeAtLeast(queue, 1), (std::vector<int>{3}));
}

TEST(WorkQueue, TheCancelFloorOnlyRises) {
    Ledger ledger;
    Script script;
    WorkQueue<Job, int> queue(Options(1, 16), script.Work());
    queue.CancelBefore(5);
    EXPECT_FALSE(queue.Enqueue(std::make_unique<Token>(ledger, 4), 4));
    EXPECT_EQ(ledger.DestroyedOn(4), std::this_thread::get_id());
    EXPECT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 5), 5));
    queue.CancelBefore(3);
    EXPECT_FALSE(queue.Enqueue(std::make_unique<Token>(ledger, 6), 4));
    EXPECT_EQ(TakeAtLeast(queue, 1), (std::vector<int>{5}));
}

TEST(WorkQueue, CancellingDropsWaitingJobsAndStoredResultsBelowTheFloor) {
    Ledger ledger;
    Script script({10});
    WorkQueue<Job, int> queue(Options(1, 16), script.Work());
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 1), 1));
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 3), 3));
    ASSERT_TRUE(script.WaitFinished(2));
    ASSERT_TRUE(kvr::testing::WaitUntil([&] { return ledger.live.load() == 0; }));
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 10), 2));  // holds the worker
    ASSERT_TRUE(script.WaitStarted(3));
    for (int id : {11, 12, 13, 14}) ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, id), id - 10));
    // Stored: 1 (gen 1), 3 (gen 3). Waiting: 11..14 (gens 1..4). Running: 10 (gen 2).
    queue.CancelBefore(3);
    EXPECT_EQ(ledger.DestroyedOn(11), std::this_thread::get_id());
    EXPECT_EQ(ledger.DestroyedOn(12), std::this_thread::get_id());
    EXPECT_FALSE(ledger.DestroyedOn(13).has_value());
    script.Release();
    const auto results = TakeAtLeast(queue, 3);
    EXPECT_EQ(results, (std::vector<int>{3, 13, 14}));
    EXPECT_EQ(script.Ran(), (std::vector<int>{1, 3, 10, 13, 14}));
}

TEST(WorkQueue, AJobRunningWhenCancelledFinishesButItsResultIsNeverReturned) {
    Ledger ledger;
    Script script({1});
    WorkQueue<Job, int> queue(Options(1, 4), script.Work());
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 1), 1));
    ASSERT_TRUE(script.WaitStarted(1));
    queue.CancelBefore(2);
    script.Release();
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 2), 2));
    // One worker: once job 2's result is in, job 1 has been fully dealt with.
    EXPECT_EQ(TakeAtLeast(queue, 1), (std::vector<int>{2}));
    EXPECT_EQ(script.Ran(), (std::vector<int>{1, 2}));
    EXPECT_NE(ledger.DestroyedOn(1), std::this_thread::get_id());
}

TEST(WorkQueue, TakeCompletedReturnsEachResultOnce) {
    Ledger ledger;
    Script script;
    WorkQueue<Job, int> queue(Options(1, 4), script.Work());
    EXPECT_TRUE(queue.TakeCompleted().empty());
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 1), 0));
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 2), 0));
    EXPECT_EQ(TakeAtLeast(queue, 2), (std::vector<int>{1, 2}));
    EXPECT_TRUE(queue.TakeCompleted().empty());
}

TEST(WorkQueue, AWorkerFunctionReturningNothingStoresNothing) {
    kvr::testing::Tally calls;
    WorkQueue<int, std::string> queue(Options(1, 8), [&](int value, uint64_t) -> std::optional<std::string> {
        calls.Add();
        if (value % 2) return std::nullopt;
        return std::to_string(value);
    });
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(queue.Enqueue(i, 0));
    ASSERT_TRUE(calls.WaitFor(4));
    std::vector<std::string> all;
    ASSERT_TRUE(kvr::testing::WaitUntil([&] {
        for (auto& r : queue.TakeCompleted()) all.push_back(std::move(r));
        return all.size() >= 2;
    }));
    EXPECT_EQ(all, (std::vector<std::string>{"2", "4"}));
}

TEST(WorkQueue, AfterShutdownJobsAreRefusedAndNothingIsReturned) {
    Ledger ledger;
    Script script;
    WorkQueue<Job, int> queue(Options(2, 4), script.Work());
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 1), 0));
    ASSERT_TRUE(script.WaitFinished(1));
    queue.Shutdown();
    EXPECT_TRUE(queue.TakeCompleted().empty());
    EXPECT_FALSE(queue.Enqueue(std::make_unique<Token>(ledger, 2), 0));
    EXPECT_EQ(ledger.DestroyedOn(2), std::this_thread::get_id());
    queue.Shutdown();
    queue.CancelBefore(9);
    EXPECT_TRUE(queue.TakeCompleted().empty());
    EXPECT_EQ(script.Ran(), (std::vector<int>{1}));
    EXPECT_EQ(ledger.live.load(), 0);
}

TEST(WorkQueue, ShutdownDropsWaitingJobsUnlessDraining) {
    for (bool drain : {false, true}) {
        Ledger ledger;
        Script script({0});
        WorkQueue<Job, int> queue(Options(1, 64, false, drain), script.Work());
        ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 0), 0));
        ASSERT_TRUE(script.WaitStarted(1));
        for (int id = 1; id <= 20; ++id) ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, id), 0));
        std::thread releaser([&] {
            // Without draining, hold the worker until Shutdown has dropped the waiting jobs.
            if (!drain) kvr::testing::WaitUntil([&] { return ledger.DestroyedOn(20).has_value(); });
            script.Release();
        });
        queue.Shutdown();
        releaser.join();
        EXPECT_EQ(script.Ran().size(), drain ? 21u : 1u) << drain;
        EXPECT_TRUE(queue.TakeCompleted().empty()) << drain;
        EXPECT_EQ(ledger.live.load(), 0) << drain;
        if (!drain) {
            EXPECT_EQ(ledger.DestroyedOn(7), std::this_thread::get_id());
        }
    }
}

TEST(WorkQueue, DestructionWaitsForTheJobInProgress) {
    Ledger ledger;
    Script script({1});
    std::atomic<bool> returned{false};
    auto queue = std::make_unique<WorkQueue<Job, int>>(Options(1, 4), script.Work());
    ASSERT_TRUE(queue->Enqueue(std::make_unique<Token>(ledger, 1), 0));
    ASSERT_TRUE(script.WaitStarted(1));
    std::thread destroyer([&] {
        queue.reset();
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned.load());  // still held; a late finish would only make this pass
    script.Release();
    destroyer.join();
    EXPECT_TRUE(script.WaitFinished(1));
    EXPECT_EQ(ledger.live.load(), 0);
}

TEST(WorkQueue, WithTwoThreadsAFastJobOvertakesASlowOne) {
    Ledger ledger;
    Script script({1});
    WorkQueue<Job, int> queue(Options(2, 4), script.Work());
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 1), 0));
    ASSERT_TRUE(script.WaitStarted(1));
    ASSERT_TRUE(queue.Enqueue(std::make_unique<Token>(ledger, 2), 0));
    EXPECT_EQ(TakeAtLeast(queue, 1), (std::vector<int>{2}));
    script.Release();
    EXPECT_EQ(TakeAtLeast(queue, 1), (std::vector<int>{1}));
}

TEST(WorkQueue, WorkersRunAtUtilityPriority) {
    WorkQueue<int, int> queue(Options(2, 4), [](int, uint64_t) -> std::optional<int> {
        return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    });
    ASSERT_TRUE(queue.Enqueue(0, 0));
    std::vector<int> nice;
    ASSERT_TRUE(kvr::testing::WaitUntil([&] {
        nice = queue.TakeCompleted();
        return !nice.empty();
    }));
    EXPECT_EQ(nice, std::vector<int>{4});
}

TEST(WorkQueue, ManyProducersAndAConsumerLoseNothing) {
    constexpr int kProducers = 16;
    constexpr int kJobsEach = 2000;
    WorkQueue<int, int> queue(Options(4, 256),
                              [](int value, uint64_t) -> std::optional<int> { return value; });
    std::atomic<int> accepted{0};
    std::atomic<bool> producing{true};
    std::vector<int> results;
    std::thread consumer([&] {
        for (;;) {
            const bool last = !producing.load();
            for (int r : queue.TakeCompleted()) results.push_back(r);
            if (last && results.size() == static_cast<size_t>(accepted.load())) return;
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> producers;
    std::vector<std::vector<int>> acceptedBy(kProducers);
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kJobsEach; ++i) {
                const int value = p * kJobsEach + i;
                // A full list refuses; retry until the workers catch up.
                while (!queue.Enqueue(value, 0)) std::this_thread::yield();
                acceptedBy[p].push_back(value);
                accepted.fetch_add(1);
            }
        });
    }
    for (auto& producer : producers) producer.join();
    producing = false;
    consumer.join();
    std::sort(results.begin(), results.end());
    ASSERT_EQ(results.size(), size_t{kProducers * kJobsEach});
    for (int i = 0; i < kProducers * kJobsEach; ++i) ASSERT_EQ(results[i], i);
}

TEST(WorkQueue, CancellationRacingCompletionNeverReturnsAResultBelowTheFloor) {
    struct Result {
        uint64_t generation;
        int value;
    };
    WorkQueue<int, Result> queue(Options(4, 64), [](int value, uint64_t generation) -> std::optional<Result> {
        return Result{generation, value};
    });
    std::atomic<uint64_t> floor{0};
    std::atomic<bool> done{false};
    std::atomic<int> violations{0};
    std::atomic<int> taken{0};

    std::vector<std::thread> threads;
    for (int p = 0; p < 4; ++p) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20'000; ++i) queue.Enqueue(i, floor.load() + static_cast<uint64_t>(i % 3));
        });
    }
    std::thread canceller([&] {
        for (uint64_t g = 1; !done.load(); ++g) {
            queue.CancelBefore(g);
            floor.store(g);  // published once the queue's floor has risen, so readers never see more
            std::this_thread::yield();
        }
    });
    std::thread consumer([&] {
        while (!done.load()) {
            const uint64_t before = floor.load();
            for (const auto& r : queue.TakeCompleted()) {
                if (r.generation < before) violations.fetch_add(1);
                taken.fetch_add(1);
            }
        }
    });
    for (auto& thread : threads) thread.join();
    done = true;
    canceller.join();
    consumer.join();
    EXPECT_EQ(violations.load(), 0);
    const uint64_t last = floor.load();
    for (const auto& r : queue.TakeCompleted()) EXPECT_GE(r.generation, last);
}

TEST(WorkQueue, ShutdownRacingEnqueueRunsEveryAcceptedJobWhenDraining) {
    for (bool drain : {false, true}) {
        for (int round = 0; round < 20; ++round) {
            Ledger ledger;
            std::atomic<int> ran{0};
            std::atomic<int> accepted{0};
            auto queue = std::make_unique<WorkQueue<Job, int>>(Options(3, 32, false, drain),
                                                               [&](Job, uint64_t) -> std::optional<int> {
                                                                   ran.fetch_add(1);
                                                                   return 0;
                                                               });
            kvr::testing::Gate go;
            std::vector<std::thread> producers;
            for (int p = 0; p < 6; ++p) {
                producers.emplace_back([&, p] {
                    go.Wait();
                    for (int i = 0; i < 300; ++i) {
                        if (queue->Enqueue(std::make_unique<Token>(ledger, p * 1000 + i), 0))
                            accepted.fetch_add(1);
                    }
                });
            }
            go.Open();
            std::this_thread::sleep_for(std::chrono::microseconds(50 * round));
            queue->Shutdown();
            for (auto& producer : producers) producer.join();
            if (drain) {
                EXPECT_EQ(ran.load(), accepted.load()) << round;
            } else {
                EXPECT_LE(ran.load(), accepted.load()) << round;
            }
            queue.reset();
            EXPECT_EQ(ledger.live.load(), 0) << drain << " " << round;
        }
    }
}

TEST(WorkQueue, LatestOnlyUnderLoadKeepsOnlyTheLastRequest) {
    WorkQueue<int, int> queue(Options(2, 1, /*latest=*/true),
                              [](int value, uint64_t) -> std::optional<int> { return value; });
    std::vector<int> seen;
    for (int i = 0; i < 20'000; ++i) {
        ASSERT_TRUE(queue.Enqueue(i, 0));
        for (int r : queue.TakeCompleted()) seen.push_back(r);
    }
    ASSERT_TRUE(kvr::testing::WaitUntil([&] {
        for (int r : queue.TakeCompleted()) seen.push_back(r);
        return !seen.empty() && seen.back() == 19'999;
    }));
    // Every result was the newest request when it was stored, so results only grow.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

TEST(WorkQueue, TakeCompletedPrefixHandsOutTheOldestItems) {
    struct Case {
        const char* label;
        size_t maxCount;
        std::vector<int> taken;
        std::vector<int> left;
    };
    const Case cases[] = {
        {"none", 0, {}, {1, 2, 3, 4, 5}},
        {"two of five", 2, {1, 2}, {3, 4, 5}},
        {"exactly all", 5, {1, 2, 3, 4, 5}, {}},
        {"more than all", 9, {1, 2, 3, 4, 5}, {}},
    };
    for (const auto& c : cases) {
        std::vector<int> completed = {1, 2, 3, 4, 5};
        EXPECT_EQ(TakeCompletedPrefix(completed, c.maxCount), c.taken) << c.label;
        EXPECT_EQ(completed, c.left) << c.label;
    }
    std::vector<std::unique_ptr<int>> moveOnly;
    moveOnly.push_back(std::make_unique<int>(1));
    moveOnly.push_back(std::make_unique<int>(2));
    const auto taken = TakeCompletedPrefix(moveOnly, 1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(*taken[0], 1);
    ASSERT_EQ(moveOnly.size(), 1u);
    EXPECT_EQ(*moveOnly[0], 2);
}

}  // namespace
