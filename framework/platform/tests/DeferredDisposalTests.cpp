#include "framework/platform/DeferredDisposal.h"

#include "testing/ThreadSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using vy::platform::DeferredDisposal;

// Records the order and threads of destruction; an object can be made to hold its destructor.
struct Ledger {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::atomic<int> live{0};
    kvr::testing::Tally destroying;

    std::vector<int> Order() {
        std::lock_guard lock(mutex);
        return order;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(mutex);
        return threads;
    }
};

struct Document {
    Document(Ledger& ledger, int id, kvr::testing::Gate* hold = nullptr)
        : ledger(ledger), id(id), hold(hold) {
        ledger.live.fetch_add(1);
    }
    ~Document() {
        ledger.destroying.Add();
        if (hold) hold->Wait();
        {
            std::lock_guard lock(ledger.mutex);
            ledger.order.push_back(id);
            ledger.threads.push_back(std::this_thread::get_id());
        }
        ledger.live.fetch_sub(1);
    }
    Ledger& ledger;
    int id;
    kvr::testing::Gate* hold;
    std::vector<char> text = std::vector<char>(4096, 'x');
};

using Disposal = DeferredDisposal<Document>;

TEST(DeferredDisposal, AFreshDisposalReportsNothing) {
    auto disposal = std::make_shared<Disposal>(256);
    const auto stats = disposal->Stats();
    EXPECT_EQ(stats.pending, 0u);
    EXPECT_EQ(stats.disposed, 0u);
    EXPECT_EQ(stats.disposedInline, 0u);
    EXPECT_EQ(stats.disposeMilliseconds, 0.0);
}

TEST(DeferredDisposal, AnObjectIsDestroyedOnTheWorkerAndCountedBeforeTheCallback) {
    Ledger ledger;
    kvr::testing::Gate hold;
    kvr::testing::Tally notified;
    auto disposal = std::make_shared<Disposal>(256);
    std::vector<Disposal::StatsSnapshot> seenByCallback;
    disposal->SetCompletionCallback([&] {
        seenByCallback.push_back(disposal->Stats());
        notified.Add();
    });
    disposal->Dispose(new Document(ledger, 1, &hold));
    ASSERT_TRUE(ledger.destroying.WaitFor(1));
    EXPECT_EQ(disposal->Stats().pending, 1u);
    EXPECT_EQ(disposal->Stats().disposed, 0u);
    hold.Open();
    ASSERT_TRUE(notified.WaitFor(1));
    ASSERT_EQ(seenByCallback.size(), 1u);
    EXPECT_EQ(seenByCallback[0].pending, 0u);
    EXPECT_EQ(seenByCallback[0].disposed, 1u);
    EXPECT_EQ(seenByCallback[0].disposedInline, 0u);
    EXPECT_GT(seenByCallback[0].disposeMilliseconds, 0.0);
    EXPECT_NE(ledger.Threads().at(0), std::this_thread::get_id());
}

TEST(DeferredDisposal, AFullQueueDestroysOnTheCallingThreadWithoutCallback) {
    Ledger ledger;
    kvr::testing::Gate hold;
    kvr::testing::Tally notified;
    auto disposal = std::make_shared<Disposal>(256);
    disposal->SetCompletionCallback([&] { notified.Add(); });
    disposal->Dispose(new Document(ledger, 0, &hold));
    ASSERT_TRUE(ledger.destroying.WaitFor(1));  // the worker is busy with it
    for (int id = 1; id <= 256; ++id) disposal->Dispose(new Document(ledger, id));
    EXPECT_EQ(disposal->Stats().pending, 257u);

    disposal->Dispose(new Document(ledger, 999));
    EXPECT_EQ(ledger.Order(), std::vector<int>{999});
    EXPECT_EQ(ledger.Threads().at(0), std::this_thread::get_id());
    auto stats = disposal->Stats();
    EXPECT_EQ(stats.disposedInline, 1u);
    EXPECT_EQ(stats.disposed, 1u);
    EXPECT_EQ(stats.pending, 257u);
    EXPECT_EQ(notified.Value(), 0);

    hold.Open();
    ASSERT_TRUE(notified.WaitFor(257));
    stats = disposal->Stats();
    EXPECT_EQ(stats.pending, 0u);
    EXPECT_EQ(stats.disposed, 258u);
    EXPECT_EQ(stats.disposedInline, 1u);
    // Handed-over objects die in the order they were handed over.
    const auto order = ledger.Order();
    ASSERT_EQ(order.size(), 258u);
    for (int i = 0; i <= 256; ++i) EXPECT_EQ(order[static_cast<size_t>(i) + 1], i);
}

TEST(DeferredDisposal, ANullObjectIsCountedLikeAnyOther) {
    kvr::testing::Tally notified;
    auto disposal = std::make_shared<Disposal>(4);
    disposal->SetCompletionCallback([&] { notified.Add(); });
    disposal->Dispose(nullptr);
    ASSERT_TRUE(notified.WaitFor(1));
    EXPECT_EQ(disposal->Stats().disposed, 1u);
    EXPECT_EQ(disposal->Stats().pending, 0u);
}

TEST(DeferredDisposal, ReplacingTheCallbackWhileItRunsLetsTheRunningCallFinish) {
    Ledger ledger;
    kvr::testing::Gate insideFirst;
    kvr::testing::Gate letFirstGo;
    kvr::testing::Tally firstCalls;
    kvr::testing::Tally secondCalls;
    auto disposal = std::make_shared<Disposal>(16);
    auto firstState = std::make_shared<int>(41);
    std::weak_ptr<int> firstAlive = firstState;
    disposal->SetCompletionCallback([&, state = std::move(firstState)] {
        insideFirst.Open();
        letFirstGo.Wait();
        ++*state;  // its captures must still be there
        firstCalls.Add();
    });
    disposal->Dispose(new Document(ledger, 1));
    ASSERT_TRUE(insideFirst.Wait());
    disposal->SetCompletionCallback([&] { secondCalls.Add(); });
    EXPECT_FALSE(firstAlive.expired());
    letFirstGo.Open();
    ASSERT_TRUE(firstCalls.WaitFor(1));
    ASSERT_TRUE(kvr::testing::WaitUntil([&] { return firstAlive.expired(); }));

    disposal->Dispose(new Document(ledger, 2));
    ASSERT_TRUE(secondCalls.WaitFor(1));
    EXPECT_EQ(firstCalls.Value(), 1);

    disposal->SetCompletionCallback({});
    disposal->Dispose(new Document(ledger, 3));
    ASSERT_TRUE(kvr::testing::WaitUntil([&] { return disposal->Stats().disposed == 3; }));
    EXPECT_EQ(secondCalls.Value(), 1);
}

TEST(DeferredDisposal, DestructionDestroysEveryWaitingObjectFirstWithoutCallbacks) {
    Ledger ledger;
    kvr::testing::Gate hold;
    kvr::testing::Tally notified;
    auto disposal = std::make_shared<Disposal>(64);
    auto marker = std::make_shared<int>(0);
    std::weak_ptr<int> callbackAlive = marker;
    disposal->SetCompletionCallback([&, marker = std::move(marker)] { notified.Add(); });
    disposal->Dispose(new Document(ledger, 0, &hold));
    ASSERT_TRUE(ledger.destroying.WaitFor(1));
    for (int id = 1; id <= 10; ++id) disposal->Dispose(new Document(ledger, id));

    std::thread destroyer([&] { disposal.reset(); });
    // The destructor removes the callback before it waits for the worker.
    ASSERT_TRUE(kvr::testing::WaitUntil([&] { return callbackAlive.expired(); }));
    hold.Open();
    destroyer.join();
    EXPECT_EQ(ledger.live.load(), 0);
    EXPECT_EQ(ledger.Order(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(notified.Value(), 0);
    for (const auto& thread : ledger.Threads()) EXPECT_EQ(thread, ledger.Threads().front());
}

TEST(DeferredDisposal, DroppingAnAdoptedObjectDisposesItAndThenTheDisposal) {
    Ledger ledger;
    auto disposal = std::make_shared<Disposal>(8);
    std::weak_ptr<Disposal> disposalAlive = disposal;
    std::shared_ptr<Document> adopted = disposal->Adopt(std::make_unique<Document>(ledger, 5));
    auto copy = adopted;
    disposal.reset();
    EXPECT_FALSE(disposalAlive.expired());  // kept alive by the adopted object
    adopted.reset();
    EXPECT_EQ(ledger.live.load(), 1);
    copy.reset();  // last owner: disposed, then the disposal drains and goes away
    EXPECT_TRUE(disposalAlive.expired());
    EXPECT_EQ(ledger.live.load(), 0);
    EXPECT_NE(ledger.Threads().at(0), std::this_thread::get_id());
}

TEST(DeferredDisposal, AdoptingWithoutASharedOwnerFailsAndDestroysTheObject) {
    Ledger ledger;
    Disposal unshared(8);
    EXPECT_THROW(unshared.Adopt(std::make_unique<Document>(ledger, 1)), std::bad_weak_ptr);
    EXPECT_EQ(ledger.live.load(), 0);
    EXPECT_EQ(ledger.Threads().at(0), std::this_thread::get_id());
}

TEST(DeferredDisposal, ManyThreadsHandingOverAtOnceLoseAndRepeatNothing) {
    constexpr int kThreads = 8;
    constexpr int kEach = 3000;
    Ledger ledger;
    std::atomic<int> notified{0};
    auto disposal = std::make_shared<Disposal>(256);
    std::atomic<bool> running{true};
    std::thread switcher([&] {
        for (int i = 0; running.load(); ++i) {
            if (i % 2) {
                disposal->SetCompletionCallback({});
            } else {
                disposal->SetCompletionCallback([&] { notified.fetch_add(1); });
            }
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                if (i % 3 == 0) {
                    disposal->Adopt(std::make_unique<Document>(ledger, t * kEach + i));
                } else {
                    disposal->Dispose(new Document(ledger, t * kEach + i));
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    running = false;
    switcher.join();
    ASSERT_TRUE(kvr::testing::WaitUntil([&] { return disposal->Stats().pending == 0; }));
    const auto stats = disposal->Stats();
    EXPECT_EQ(stats.disposed, uint64_t{kThreads * kEach});
    EXPECT_LE(notified.load(), kThreads * kEach - static_cast<int>(stats.disposedInline));
    std::weak_ptr<Disposal> alive = disposal;
    disposal.reset();
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(ledger.live.load(), 0);
    auto order = ledger.Order();
    std::sort(order.begin(), order.end());
    ASSERT_EQ(order.size(), size_t{kThreads * kEach});
    for (int i = 0; i < kThreads * kEach; ++i) ASSERT_EQ(order[static_cast<size_t>(i)], i);
}

}  // namespace
