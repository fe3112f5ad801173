#include "framework/platform/DebouncedTask.h"

#include "testing/ThreadSync.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using vy::platform::DebouncedTask;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kForever = std::chrono::milliseconds(std::chrono::hours(24 * 365));

// Counts the runs and remembers when each began.
class RunLog {
public:
    std::function<void()> Task() {
        return [this] {
            {
                std::lock_guard lock(mutex_);
                starts_.push_back(Clock::now());
            }
            runs_.Add();
        };
    }
    bool WaitRuns(int count) { return runs_.WaitFor(count); }
    int Runs() { return runs_.Value(); }
    Clock::time_point Start(size_t i) {
        std::lock_guard lock(mutex_);
        return starts_.at(i);
    }

private:
    std::mutex mutex_;
    std::vector<Clock::time_point> starts_;
    kvr::testing::Tally runs_;
};

TEST(DebouncedTask, ABurstRunsTheTaskOnceAFullDelayAfterItsLastRequest) {
    // The delay is long next to the gaps, so only a stall of most of a second could split the burst.
    RunLog log;
    DebouncedTask task(1000ms, log.Task());
    task.Request();
    std::this_thread::sleep_for(50ms);
    task.Request();
    std::this_thread::sleep_for(70ms);
    const auto lastRequest = Clock::now();
    task.Request();
    ASSERT_TRUE(log.WaitRuns(1));
    EXPECT_GE(log.Start(0) - lastRequest, 1000ms);
    task.Flush();  // nothing pending: returns at once
    EXPECT_EQ(log.Runs(), 1);
}

TEST(DebouncedTask, ARequestDuringARunStartsAQuietPeriodOfItsOwn) {
    kvr::testing::Gate insideFirstRun;
    kvr::testing::Gate finishFirstRun;
    RunLog log;
    const auto record = log.Task();
    std::atomic<int> runs{0};
    DebouncedTask task(200ms, [&] {
        if (runs.fetch_add(1) == 0) {
            insideFirstRun.Open();
            finishFirstRun.Wait();
        }
        record();
    });
    task.Request();
    ASSERT_TRUE(insideFirstRun.Wait());
    const auto secondRequest = Clock::now();
    task.Request();
    finishFirstRun.Open();
    ASSERT_TRUE(log.WaitRuns(2));
    EXPECT_GE(log.Start(1) - secondRequest, 200ms);
}

TEST(DebouncedTask, FlushRunsAWaitingRequestAtOnceAndReturnsAfterIt) {
    RunLog log;
    DebouncedTask task(kForever, log.Task());
    task.Request();
    task.Flush();
    EXPECT_EQ(log.Runs(), 1);
    task.Flush();  // nothing pending, nothing running
    EXPECT_EQ(log.Runs(), 1);
    task.Request();
    task.Request();
    task.Flush();
    EXPECT_EQ(log.Runs(), 2);
}

TEST(DebouncedTask, FlushWithNothingPendingWaitsForTheRunningTask) {
    kvr::testing::Gate inside;
    kvr::testing::Gate finish;
    std::atomic<bool> finished{false};
    DebouncedTask task(0ms, [&] {
        inside.Open();
        finish.Wait();
        finished = true;
    });
    task.Request();
    ASSERT_TRUE(inside.Wait());
    std::atomic<bool> flushed{false};
    std::thread flusher([&] {
        task.Flush();
        flushed = true;
        EXPECT_TRUE(finished.load());
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(flushed.load());
    finish.Open();
    flusher.join();
    EXPECT_TRUE(flushed.load());
}

TEST(DebouncedTask, FlushWithNothingAtAllReturnsAtOnce) {
    RunLog log;
    DebouncedTask task(kForever, log.Task());
    task.Flush();
    EXPECT_EQ(log.Runs(), 0);
}

TEST(DebouncedTask, ShutdownServesAWaitingRequestAtOnceThenIgnoresEverything) {
    RunLog log;
    DebouncedTask task(kForever, log.Task());
    task.Request();
    task.Shutdown();
    EXPECT_EQ(log.Runs(), 1);
    task.Shutdown();
    task.Request();
    task.Flush();
    EXPECT_EQ(log.Runs(), 1);
}

TEST(DebouncedTask, ARequestArrivingDuringTheRunThatShutdownWaitsForIsServedToo) {
    kvr::testing::Gate inside;
    kvr::testing::Gate finish;
    std::atomic<int> runs{0};
    DebouncedTask task(0ms, [&] {
        if (runs.fetch_add(1) == 0) {
            inside.Open();
            finish.Wait();
        }
    });
    task.Request();
    ASSERT_TRUE(inside.Wait());
    task.Request();  // pending while the first run holds
    std::thread stopper([&] { task.Shutdown(); });
    std::this_thread::sleep_for(20ms);
    finish.Open();
    stopper.join();
    EXPECT_EQ(runs.load(), 2);
}

TEST(DebouncedTask, ANegativeDelayActsAsZero) {
    RunLog log;
    DebouncedTask task(-5000ms, log.Task());
    task.Request();
    ASSERT_TRUE(log.WaitRuns(1));
}

TEST(DebouncedTask, AnEmptyTaskRunsAsNothing) {
    DebouncedTask task(0ms, {});
    task.Request();
    task.Flush();
    task.Shutdown();
}

TEST(DebouncedTask, TheWorkerRunsAtUtilityPriority) {
    std::atomic<int> nice{-1};
    DebouncedTask task(kForever, [&] { nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); });
    task.Request();
    task.Flush();
    EXPECT_EQ(nice.load(), 4);
}

TEST(DebouncedTask, ManyRequestersNeverMakeTheTaskOverlapOrMoveThreads) {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> runs{0};
    DebouncedTask task(1ms, [&] {
        if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
        {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(100us);
        runs.fetch_add(1);
        inside.fetch_sub(1);
    });
    std::vector<std::thread> requesters;
    for (int t = 0; t < 8; ++t) {
        requesters.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                task.Request();
                if ((i + t) % 97 == 0) task.Flush();
            }
        });
    }
    for (auto& requester : requesters) requester.join();
    task.Flush();
    const int afterFlush = runs.load();
    EXPECT_GE(afterFlush, 1);
    EXPECT_EQ(overlaps.load(), 0);
    task.Shutdown();
    EXPECT_EQ(runs.load(), afterFlush);  // nothing was left to serve
    std::lock_guard lock(mutex);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(DebouncedTask, ShutdownRacingRequestsEndsCleanly) {
    for (int round = 0; round < 30; ++round) {
        std::atomic<int> runs{0};
        auto task =
            std::make_unique<DebouncedTask>(std::chrono::milliseconds(round % 3), [&] { runs.fetch_add(1); });
        kvr::testing::Gate go;
        std::vector<std::thread> requesters;
        for (int t = 0; t < 4; ++t) {
            requesters.emplace_back([&] {
                go.Wait();
                for (int i = 0; i < 500; ++i) {
                    task->Request();
                    if (i % 50 == 0) task->Flush();
                }
            });
        }
        go.Open();
        task->Shutdown();
        for (auto& requester : requesters) requester.join();
        const int after = runs.load();
        task.reset();
        EXPECT_EQ(runs.load(), after) << round;
    }
}

}  // namespace
