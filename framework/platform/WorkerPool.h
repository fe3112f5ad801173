#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vy::platform {

// Threads for interactive loops: 1 below 3 hardware threads, else half of them (at least 2, at most 6).
unsigned RecommendedInteractiveThreadCount(unsigned hardwareThreads);

// Runs data-parallel loops on its own threads while the calling thread works along.
class WorkerPool {
public:
    using RangeFunction = std::function<void(unsigned begin, unsigned end)>;

    // The count includes the calling thread, so threads - 1 workers are started.
    explicit WorkerPool(size_t threads);
    // No ForRange may still be running on the pool.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The process-wide pool sized for interactive work, created on first use.
    static WorkerPool& Interactive();

    // Calls fn over disjoint ranges [begin, end) that together cover [0, count) once, and returns
    // when every call has finished. fn must not throw when a pool thread runs it.
    void ForRange(unsigned count, unsigned minChunk, const RangeFunction& fn);

private:
    friend class ScopedSerialExecution;
    struct Batch;

    static constexpr size_t kMaxBatches = 16;

    void StartWorkers(size_t count);
    void StopWorkers();
    static void RunChunk(Batch& batch);
    void Retract(Batch& batch);
    void WorkerMain();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Batch*> batches_;
    bool stopping_ = false;

    static thread_local bool insidePool_;
    static thread_local bool serialExecution_;
};

// While alive and engaged, every loop started on this thread runs serially on it.
class ScopedSerialExecution {
public:
    explicit ScopedSerialExecution(bool enable);
    ~ScopedSerialExecution();
    ScopedSerialExecution(const ScopedSerialExecution&) = delete;
    ScopedSerialExecution& operator=(const ScopedSerialExecution&) = delete;

private:
    bool engaged_ = false;
    bool previous_ = false;
};

}  // namespace vy::platform
