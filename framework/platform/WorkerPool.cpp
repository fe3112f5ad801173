#include "framework/platform/WorkerPool.h"

#include "framework/platform/ThreadPriority.h"

#include <algorithm>

namespace vy::platform {

struct WorkerPool::Batch {
    const RangeFunction* function = nullptr;
    uint32_t end = 0;
    uint32_t chunk = 1;
    // 64 bits although indices are 32: every thread claims once more after the range is used up,
    // and a 32-bit counter could wrap back to 0 for counts near 2^32 and hand out ranges again.
    std::atomic<uint64_t> next{0};
    std::atomic<int32_t> active{0};
};

thread_local bool WorkerPool::insidePool_ = false;
thread_local bool WorkerPool::serialExecution_ = false;

unsigned RecommendedInteractiveThreadCount(unsigned hardwareThreads) {
    if (hardwareThreads < 3) return 1;
    return std::min(std::max(hardwareThreads, 5u) / 2, 6u);
}

WorkerPool::WorkerPool(size_t threads) {
    batches_.reserve(kMaxBatches);
    if (threads > 1) StartWorkers(threads - 1);
}

WorkerPool::~WorkerPool() {
    StopWorkers();
}

void WorkerPool::StartWorkers(size_t count) {
    workers_.reserve(count);
    try {
        for (size_t i = 0; i < count; ++i) workers_.emplace_back([this] { WorkerMain(); });
    } catch (...) {
        StopWorkers();
        throw;
    }
}

void WorkerPool::StopWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
}

WorkerPool& WorkerPool::Interactive() {
    static WorkerPool pool(RecommendedInteractiveThreadCount(std::thread::hardware_concurrency()));
    return pool;
}

void WorkerPool::RunChunk(Batch& batch) {
    for (;;) {
        const uint64_t begin = batch.next.fetch_add(batch.chunk, std::memory_order_relaxed);
        if (begin >= batch.end) return;
        const uint64_t end = std::min<uint64_t>(begin + batch.chunk, batch.end);
        (*batch.function)(static_cast<unsigned>(begin), static_cast<unsigned>(end));
    }
}

void WorkerPool::Retract(Batch& batch) {
    {
        std::lock_guard lock(mutex_);
        batches_.erase(std::remove(batches_.begin(), batches_.end(), &batch), batches_.end());
    }
    // Unlisted, so nobody can join any more; the last chunks are short, so spinning beats blocking.
    while (batch.active.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    insidePool_ = false;
}

void WorkerPool::ForRange(unsigned count, unsigned minChunk, const RangeFunction& fn) {
    if (count == 0) return;
    const unsigned grain = std::max(minChunk, 1u);
    if (count <= grain || workers_.empty() || insidePool_ || serialExecution_) {
        fn(0, count);
        return;
    }
    // Four chunks per participating thread even out uneven bodies.
    const uint64_t pieces = 4 * (static_cast<uint64_t>(workers_.size()) + 1);
    const uint64_t chunk = std::max<uint64_t>(grain, (uint64_t{count} + pieces - 1) / pieces);

    Batch batch;
    batch.function = &fn;
    batch.end = count;
    batch.chunk = static_cast<uint32_t>(chunk);
    {
        std::unique_lock lock(mutex_);
        if (batches_.size() >= kMaxBatches) {
            lock.unlock();
            ScopedSerialExecution serial(true);
            fn(0, count);
            return;
        }
        batches_.push_back(&batch);
    }
    wake_.notify_all();

    insidePool_ = true;
    struct RetractOnExit {
        WorkerPool* pool;
        Batch* batch;
        ~RetractOnExit() { pool->Retract(*batch); }
    } retract{this, &batch};
    RunChunk(batch);
}

void WorkerPool::WorkerMain() {
    SetCurrentThreadUtilityPriority();
    insidePool_ = true;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !batches_.empty(); });
        if (stopping_) return;
        // The newest batch first: its owner has just started and waits the longest otherwise.
        Batch* batch = batches_.back();
        if (batch->next.load(std::memory_order_relaxed) < batch->end) {
            batch->active.fetch_add(1, std::memory_order_relaxed);
            lock.unlock();
            RunChunk(*batch);
            batch->active.fetch_sub(1, std::memory_order_release);
            lock.lock();
        } else {
            batches_.erase(std::remove(batches_.begin(), batches_.end(), batch), batches_.end());
        }
    }
}

ScopedSerialExecution::ScopedSerialExecution(bool enable) {
    if (!enable) return;
    previous_ = WorkerPool::serialExecution_;
    WorkerPool::serialExecution_ = true;
    engaged_ = true;
}

ScopedSerialExecution::~ScopedSerialExecution() {
    if (engaged_) WorkerPool::serialExecution_ = previous_;
}

}  // namespace vy::platform
