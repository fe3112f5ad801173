#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vy::platform {

// Trailing-edge debounce: the task runs on its own worker thread once requests have stayed quiet
// for the delay, however many requests the burst held. It never runs concurrently with itself.
class DebouncedTask {
public:
    // A negative delay acts as 0; an empty task makes runs do nothing.
    DebouncedTask(std::chrono::milliseconds delay, std::function<void()> task);
    ~DebouncedTask();
    DebouncedTask(const DebouncedTask&) = delete;
    DebouncedTask& operator=(const DebouncedTask&) = delete;

    // Never waits for a running task. Ignored after Shutdown.
    void Request();
    // Runs a waiting request now and returns when the task has finished. Not from inside the task.
    void Flush();
    // Serves a waiting request at once, then ends the worker. Not from inside the task.
    void Shutdown();

private:
    void WorkerMain();
    void RunWhileLocked(std::unique_lock<std::mutex>& lock);

    std::chrono::milliseconds delay_;
    std::function<void()> task_;
    std::mutex mutex_;
    // Shared by the worker and Flush waiters, so every change notifies all.
    std::condition_variable changed_;
    std::chrono::steady_clock::time_point lastRequest_;
    uint64_t requestCount_ = 0;
    bool pending_ = false;
    bool running_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace vy::platform
