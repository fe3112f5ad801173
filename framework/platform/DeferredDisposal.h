#pragma once

#include "framework/platform/WorkQueue.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vy::platform {

// Destroys objects on a background worker, so that letting go of a large one never stalls the
// thread that held it. Always owned by a shared pointer (Adopt relies on it).
template <typename T>
class DeferredDisposal : public std::enable_shared_from_this<DeferredDisposal<T>> {
public:
    struct StatsSnapshot {
        uint64_t pending = 0;            // handed over, not yet destroyed
        uint64_t disposed = 0;           // destroyed, on the worker or inline
        uint64_t disposedInline = 0;     // destroyed on the caller's thread because the queue was full
        double disposeMilliseconds = 0;  // time the worker spent destroying
    };

    // Shared with the worker function, so the worker never reaches into the disposal itself.
    struct Counters {
        std::atomic<uint64_t> pending{0};
        std::atomic<uint64_t> disposed{0};
        std::atomic<uint64_t> disposedInline{0};
        std::atomic<double> disposeMilliseconds{0};
        std::mutex mutex;  // guards callback only
        std::shared_ptr<const std::function<void()>> callback;

        // Called through a copy, so replacing the callback while it runs is safe.
        void Notify() {
            std::shared_ptr<const std::function<void()>> copy;
            {
                std::lock_guard lock(mutex);
                copy = callback;
            }
            if (copy) (*copy)();
        }
    };

    // At most capacity objects wait for the worker (0 acts as 1); beyond that they die inline.
    explicit DeferredDisposal(size_t capacity)
        : capacity_(capacity),
          counters_(std::make_shared<Counters>()),
          queue_(WorkQueueOptions{1, capacity, false, true}, MakeWorker(counters_)) {}

    ~DeferredDisposal() {
        SetCompletionCallback({});
        queue_.Shutdown();
    }

    DeferredDisposal(const DeferredDisposal&) = delete;
    DeferredDisposal& operator=(const DeferredDisposal&) = delete;

    // Takes ownership (null is accepted and counted like any object).
    void Dispose(T* object) {
        counters_->pending.fetch_add(1);
        bool accepted = false;
        try {
            accepted = queue_.Enqueue(std::unique_ptr<T>(object), 0);
        } catch (...) {
            // The object was destroyed on the way out; treated as a refusal.
        }
        if (accepted) return;
        counters_->disposedInline.fetch_add(1);
        counters_->disposed.fetch_add(1);
        counters_->pending.fetch_sub(1);
    }

    // The returned pointer disposes of the object when its last owner lets go, and keeps this
    // disposal alive until then.
    std::shared_ptr<T> Adopt(std::unique_ptr<T> object) {
        std::shared_ptr<DeferredDisposal> self = this->shared_from_this();
        return std::shared_ptr<T>(object.release(), [self](T* released) { self->Dispose(released); });
    }

    // Runs on the worker after each disposal there; an empty callable removes it.
    void SetCompletionCallback(std::function<void()> callback) {
        std::shared_ptr<const std::function<void()>> replacement;
        if (callback) replacement = std::make_shared<const std::function<void()>>(std::move(callback));
        std::lock_guard lock(counters_->mutex);
        counters_->callback.swap(replacement);
        replacement.reset();
    }

    // Each counter is read atomically; the four together are not one instant.
    StatsSnapshot Stats() const {
        return StatsSnapshot{counters_->pending.load(), counters_->disposed.load(),
                             counters_->disposedInline.load(), counters_->disposeMilliseconds.load()};
    }

private:
    static typename WorkQueue<std::unique_ptr<T>, bool>::WorkFunction MakeWorker(
        std::shared_ptr<Counters> counters) {
        return [counters](std::unique_ptr<T> object, uint64_t) -> std::optional<bool> {
            const auto start = std::chrono::steady_clock::now();
            object.reset();
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const double milliseconds =
                static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
                1'000'000.0;
            counters->disposeMilliseconds.fetch_add(milliseconds);
            counters->disposed.fetch_add(1);
            counters->pending.fetch_sub(1);
            counters->Notify();
            return std::nullopt;
        };
    }

    size_t capacity_;
    std::shared_ptr<Counters> counters_;
    WorkQueue<std::unique_ptr<T>, bool> queue_;
};

}  // namespace vy::platform
