#pragma once

#include "testing/Wait.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kvr::testing {

// Long enough that only a hang can exceed it, even under sanitizers on a loaded machine.
inline constexpr std::chrono::milliseconds kGenerousWait{60'000};

// A one-shot signal: threads wait until it opens.
class Gate {
public:
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    bool IsOpen() {
        std::lock_guard lock(mutex_);
        return open_;
    }
    // False when the wait timed out.
    bool Wait(std::chrono::milliseconds timeout = kGenerousWait) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// A count that threads raise and tests wait on.
class Tally {
public:
    void Add(int n = 1) {
        {
            std::lock_guard lock(mutex_);
            value_ += n;
        }
        changed_.notify_all();
    }
    int Value() {
        std::lock_guard lock(mutex_);
        return value_;
    }
    // False when the wait timed out.
    bool WaitFor(int atLeast, std::chrono::milliseconds timeout = kGenerousWait) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return value_ >= atLeast; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int value_ = 0;
};

}  // namespace kvr::testing
