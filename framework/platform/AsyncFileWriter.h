#pragma once

#include "framework/platform/Json.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vy::platform {

// Writes JSON documents on a thread of its own. A write to a path whose earlier write has not started
// replaces the queued document, so a burst of saves costs one disk write. Everything queued is written
// before the destructor returns.
class AsyncJsonWriter {
public:
    struct Job {
        std::filesystem::path path;
        Json document;
    };
    struct Completed {
        std::filesystem::path path;
        bool ok = false;
    };

    AsyncJsonWriter();
    ~AsyncJsonWriter();
    AsyncJsonWriter(const AsyncJsonWriter&) = delete;
    AsyncJsonWriter& operator=(const AsyncJsonWriter&) = delete;

    // False for an empty path, a full queue or a writer that is stopping.
    bool Write(std::filesystem::path path, Json document);
    // Returns when nothing is queued and nothing is being written.
    void Flush();
    std::vector<Completed> TakeCompleted();
    size_t PendingSize();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::vector<Completed> completed_;
    std::thread thread_;
    bool busy_ = false;
    bool stopping_ = false;
};

// Writes text files atomically on a thread of its own, creating missing folders first, with the same
// coalescing as AsyncJsonWriter.
class AsyncTextWriter {
public:
    struct Job {
        std::filesystem::path path;
        std::string text;
    };
    struct Completed {
        std::filesystem::path path;
        bool ok = false;
    };

    AsyncTextWriter();
    ~AsyncTextWriter();
    AsyncTextWriter(const AsyncTextWriter&) = delete;
    AsyncTextWriter& operator=(const AsyncTextWriter&) = delete;

    bool Write(std::filesystem::path path, std::string text);
    // Runs on the writer thread after every file, failed or not; empty removes it.
    void SetCompletionCallback(std::function<void()> callback);
    std::vector<Completed> TakeCompleted();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<Job> queue_;
    std::vector<Completed> completed_;
    std::thread thread_;
    std::function<void()> callback_;
    bool stopping_ = false;
};

}  // namespace vy::platform
