#include "framework/platform/DebouncedTask.h"

#include "framework/platform/ThreadPriority.h"

#include <algorithm>
#include <limits>

namespace vy::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Huge delays saturate at the clock's ends instead of overflowing.
Clock::duration ToClockDuration(std::chrono::milliseconds delay) {
    constexpr auto kMaxMilliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration::max()).count();
    if (delay.count() >= kMaxMilliseconds) return Clock::duration::max();
    return std::chrono::duration_cast<Clock::duration>(delay);
}

Clock::time_point SaturatingAdd(Clock::time_point t, Clock::duration d) {
    if (t.time_since_epoch() > Clock::duration::max() - d) return Clock::time_point::max();
    return t + d;
}

Clock::time_point SaturatingSubtract(Clock::time_point t, Clock::duration d) {
    if (t.time_since_epoch() < Clock::duration::min() + d) return Clock::time_point::min();
    return t - d;
}

}  // namespace

DebouncedTask::DebouncedTask(std::chrono::milliseconds delay, std::function<void()> task)
    : delay_(std::max(delay, std::chrono::milliseconds::zero())), task_(std::move(task)) {
    worker_ = std::thread([this] { WorkerMain(); });
}

DebouncedTask::~DebouncedTask() {
    Shutdown();
}

void DebouncedTask::Request() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        pending_ = true;
        lastRequest_ = Clock::now();
        ++requestCount_;
    }
    changed_.notify_all();
}

void DebouncedTask::Flush() {
    std::unique_lock lock(mutex_);
    if (stopping_) return;
    if (pending_) {
        // Back-date the request so that the worker's deadline has already passed.
        lastRequest_ = SaturatingSubtract(Clock::now(), ToClockDuration(delay_));
        ++requestCount_;
        changed_.notify_all();
    } else if (!running_) {
        return;
    }
    changed_.wait(lock, [this] { return !pending_ && !running_; });
}

void DebouncedTask::Shutdown() {
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = !stopping_;
        stopping_ = true;
    }
    changed_.notify_all();
    if (first && worker_.joinable()) worker_.join();
}

void DebouncedTask::RunWhileLocked(std::unique_lock<std::mutex>& lock) {
    pending_ = false;
    running_ = true;
    lock.unlock();
    if (task_) task_();
    lock.lock();
    running_ = false;
    changed_.notify_all();
}

void DebouncedTask::WorkerMain() {
    SetCurrentThreadUtilityPriority();
    const Clock::duration delay = ToClockDuration(delay_);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        if (!stopping_) {
            // Wait out the quiet period; a newer request restarts it from its own time.
            for (;;) {
                const uint64_t count = requestCount_;
                const Clock::time_point deadline = SaturatingAdd(lastRequest_, delay);
                while (!stopping_ && requestCount_ == count && Clock::now() < deadline) {
                    changed_.wait_until(lock, deadline);
                }
                if (stopping_ || requestCount_ == count) break;
            }
        }
        if (!pending_) return;  // stopping with nothing to serve
        RunWhileLocked(lock);
        // A request that came in while the task ran before shutdown began is still served.
        while (stopping_ && pending_) RunWhileLocked(lock);
        if (stopping_) return;
    }
}

}  // namespace vy::platform
