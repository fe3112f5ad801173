#pragma once

#include "framework/platform/ThreadPriority.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vy::platform {

struct WorkQueueOptions {
    uint64_t threadCount = 1;  // below 1 is taken as 1
    uint64_t maxPending = 1;   // jobs waiting for a worker; below 1 is taken as 1; ignored when latestOnly
    bool latestOnly = false;   // a new job discards the waiting ones and outdates every earlier result
    bool drainOnShutdown = false;  // Shutdown runs the waiting jobs instead of dropping them
};

// Background jobs tagged with an owner-chosen generation; results stay in the queue until the owner
// takes them. Raising the cancel floor drops everything older, including results still being made.
template <typename Job, typename Result>
class WorkQueue {
public:
    using WorkFunction = std::function<std::optional<Result>(Job job, uint64_t generation)>;

    WorkQueue(WorkQueueOptions options, WorkFunction work) : options_(options), work_(std::move(work)) {
        options_.threadCount = std::max<uint64_t>(options_.threadCount, 1);
        options_.maxPending = std::max<uint64_t>(options_.maxPending, 1);
        threads_.reserve(static_cast<size_t>(options_.threadCount));
        try {
            for (uint64_t i = 0; i < options_.threadCount; ++i)
                threads_.emplace_back([this] { WorkerMain(); });
        } catch (...) {
            Shutdown();
            throw;
        }
    }

    ~WorkQueue() { Shutdown(); }

    // Workers hold a pointer to the queue.
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // False when stopping, below the cancel floor, or (outside latest-only mode) when the waiting list
    // is full; a refused job is released with the argument on the calling thread and never runs.
    bool Enqueue(Job job, uint64_t generation) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || generation < cancelFloor_) return false;
            if (options_.latestOnly) {
                pending_.clear();
            } else if (pending_.size() >= options_.maxPending) {
                return false;
            }
            // Appended before the counters move, so a failed append leaves no trace.
            pending_.push_back(Pending{generation, acceptedCount_ + 1, std::move(job)});
            ++acceptedCount_;
            latestSequence_ = acceptedCount_;
        }
        wake_.notify_one();
        return true;
    }

    // Never lowers the floor. A job running now is not interrupted; its result is dropped.
    void CancelBefore(uint64_t generation) {
        std::lock_guard lock(mutex_);
        cancelFloor_ = std::max(cancelFloor_, generation);
        const auto below = [this](const auto& item) { return item.generation < cancelFloor_; };
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(), below), pending_.end());
        completed_.erase(std::remove_if(completed_.begin(), completed_.end(), below), completed_.end());
    }

    // Every stored result, oldest stored first. With several threads that is finishing order,
    // not acceptance order.
    std::vector<Result> TakeCompleted() {
        std::lock_guard lock(mutex_);
        std::vector<Result> results;
        results.reserve(completed_.size());
        for (auto& item : completed_) results.push_back(std::move(item.result));
        completed_.clear();
        return results;
    }

    // Stops the queue and joins its workers (after the waiting jobs with drainOnShutdown).
    // A second call returns at once. Never call it from a worker.
    void Shutdown() {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
            if (!options_.drainOnShutdown) pending_.clear();
            completed_.clear();
        }
        wake_.notify_all();
        for (auto& thread : threads_) thread.join();
        threads_.clear();
    }

private:
    struct Pending {
        uint64_t generation = 0;
        uint64_t sequence = 0;  // acceptance number; the first accepted job is 1
        Job job;
    };
    struct Completed {
        uint64_t generation = 0;
        Result result;
    };

    void WorkerMain() {
        SetCurrentThreadUtilityPriority();
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) return;
            uint64_t generation = 0;
            uint64_t sequence = 0;
            std::optional<Result> result;
            {
                Pending item = std::move(pending_.front());
                pending_.pop_front();
                generation = item.generation;
                sequence = item.sequence;
                const bool cancelled = generation < cancelFloor_;
                lock.unlock();
                if (!cancelled) result = work_(std::move(item.job), generation);
                // A skipped job, or what the worker function left of it, dies here outside the lock.
            }
            if (result) {
                lock.lock();
                const bool stale = stopping_ || generation < cancelFloor_ ||
                                   (options_.latestOnly && sequence != latestSequence_);
                if (!stale) {
                    completed_.push_back(Completed{generation, std::move(*result)});
                    continue;
                }
                lock.unlock();
                result.reset();
            }
            lock.lock();
        }
    }

    WorkQueueOptions options_;
    WorkFunction work_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> pending_;
    std::vector<Completed> completed_;
    std::vector<std::thread> threads_;
    uint64_t cancelFloor_ = 0;
    uint64_t acceptedCount_ = 0;
    uint64_t latestSequence_ = 0;
    bool stopping_ = false;
};

// Hands out at most maxCount finished items, oldest first; the rest stay in order. Takes no lock.
template <typename T>
std::vector<T> TakeCompletedPrefix(std::vector<T>& completed, size_t maxCount) {
    if (maxCount == 0) return {};
    if (maxCount >= completed.size()) return std::exchange(completed, {});
    std::vector<T> taken;
    taken.reserve(maxCount);
    const auto split = completed.begin() + static_cast<std::ptrdiff_t>(maxCount);
    std::move(completed.begin(), split, std::back_inserter(taken));
    completed.erase(completed.begin(), split);
    return taken;
}

}  // namespace vy::platform
