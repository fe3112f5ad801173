#include "framework/platform/CoalescedWake.h"

#include "testing/ThreadSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using vy::platform::CoalescedWake;

// A stand-in for the interface thread's dispatch queue.
class MainQueue {
public:
    void Post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(fn));
    }
    // Runs what is queued now; returns how many ran.
    int RunAll() {
        std::deque<std::function<void()>> items;
        {
            std::lock_guard lock(mutex_);
            items.swap(items_);
        }
        for (auto& item : items) item();
        return static_cast<int>(items.size());
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> items_;
};

// The window's wiring: the poster queues a guarded handler that takes the wake.
struct Window {
    MainQueue queue;
    std::unique_ptr<CoalescedWake> wake = std::make_unique<CoalescedWake>();
    std::atomic<int> posts{0};
    int handled = 0;

    void Connect() {
        wake->Connect([this] {
            posts.fetch_add(1);
            queue.Post(wake->GuardUiCallback([this] {
                if (wake->TakePending()) ++handled;
            }));
            return true;
        });
    }
};

TEST(CoalescedWake, AGuardedCallbackRunsOnlyWhileTheWakeIsOpen) {
    int calls = 0;
    auto wake = std::make_unique<CoalescedWake>();
    const auto guarded = wake->GuardUiCallback([&] { ++calls; });
    guarded();
    EXPECT_EQ(calls, 1);
    wake.reset();
    guarded();
    EXPECT_EQ(calls, 1);
}

TEST(CoalescedWake, RaisesCoalesceUntilTheInterfaceThreadTakesTheWake) {
    Window window;
    window.Connect();
    window.wake->Raise();
    window.wake->Raise();
    window.wake->Raise();
    EXPECT_EQ(window.posts.load(), 1);
    EXPECT_EQ(window.queue.RunAll(), 1);
    EXPECT_EQ(window.handled, 1);
    window.wake->Raise();
    EXPECT_EQ(window.posts.load(), 2);
    EXPECT_EQ(window.queue.RunAll(), 1);
    EXPECT_EQ(window.handled, 2);
    EXPECT_FALSE(window.wake->TakePending());
}

TEST(CoalescedWake, AWakeRaisedBeforeConnectIsDeliveredByConnect) {
    Window window;
    window.wake->Raise();
    EXPECT_EQ(window.posts.load(), 0);
    window.Connect();
    EXPECT_EQ(window.posts.load(), 1);
    window.queue.RunAll();
    EXPECT_EQ(window.handled, 1);
}

TEST(CoalescedWake, APosterThatFailsLeavesTheWakeFreeForTheNextRaise) {
    CoalescedWake wake;
    int attempts = 0;
    wake.Raise();
    wake.Connect([&] {
        ++attempts;
        return false;
    });
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(wake.TakePending());
    wake.Raise();
    wake.Raise();
    EXPECT_EQ(attempts, 3);
}

TEST(CoalescedWake, ConnectingAnEmptyPosterKeepsTheWakeWaiting) {
    Window window;
    window.wake->Raise();
    window.wake->Connect({});
    window.Connect();
    EXPECT_EQ(window.posts.load(), 1);
}

TEST(CoalescedWake, HandlersQueuedBeforeTheOwnerWentAwayDoNothing) {
    Window window;
    window.Connect();
    window.wake->Raise();
    window.wake.reset();
    EXPECT_EQ(window.queue.RunAll(), 1);
    EXPECT_EQ(window.handled, 0);
}

TEST(CoalescedWake, ManyBackgroundThreadsKeepAtMostOneWakeOutstanding) {
    Window window;
    std::atomic<int> outstanding{0};
    std::atomic<int> mostOutstanding{0};
    window.wake->Connect([&] {
        const int now = outstanding.fetch_add(1) + 1;
        int seen = mostOutstanding.load();
        while (now > seen && !mostOutstanding.compare_exchange_weak(seen, now)) {
        }
        window.posts.fetch_add(1);
        window.queue.Post(window.wake->GuardUiCallback([&] {
            outstanding.fetch_sub(1);
            if (window.wake->TakePending()) ++window.handled;
        }));
        return true;
    });
    std::atomic<bool> raising{true};
    std::vector<std::thread> raisers;
    for (int t = 0; t < 8; ++t) {
        raisers.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) window.wake->Raise();
        });
    }
    std::thread ui([&] {
        while (raising.load()) window.queue.RunAll();
    });
    for (auto& raiser : raisers) raiser.join();
    raising = false;
    ui.join();
    window.queue.RunAll();
    EXPECT_EQ(mostOutstanding.load(), 1);
    EXPECT_EQ(window.handled, window.posts.load());
    EXPECT_GE(window.posts.load(), 1);
    // A raise after everything was taken still gets through.
    window.wake->Raise();
    EXPECT_EQ(window.queue.RunAll(), 1);
}

TEST(CoalescedWake, DestroyingTheWakeWhileThreadsRaiseIsSafe) {
    for (int round = 0; round < 50; ++round) {
        MainQueue queue;
        auto wake = std::make_shared<CoalescedWake>();
        std::atomic<int> handled{0};
        std::function<void()> handler = wake->GuardUiCallback([&] { handled.fetch_add(1); });
        wake->Connect([&queue, handler] {
            queue.Post(handler);
            return true;
        });
        std::weak_ptr<CoalescedWake> weak = wake;
        kvr::testing::Gate go;
        std::mutex ownerMutex;  // the owner's own rule: nobody raises on a wake being destroyed
        std::vector<std::thread> raisers;
        for (int t = 0; t < 4; ++t) {
            raisers.emplace_back([&] {
                go.Wait();
                for (int i = 0; i < 200; ++i) {
                    std::lock_guard lock(ownerMutex);
                    if (auto alive = weak.lock()) alive->Raise();
                }
            });
        }
        go.Open();
        {
            std::lock_guard lock(ownerMutex);
            wake.reset();
        }
        for (auto& raiser : raisers) raiser.join();
        const int before = handled.load();
        queue.RunAll();
        EXPECT_EQ(handled.load(), before) << round;
    }
}

}  // namespace
