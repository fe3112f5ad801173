#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace vy::platform {

// The application log: callers never wait for the disk. One writer thread appends
// "[<steady ms>] <text>\n" lines in batches; every line also goes to the crash report's notes.
class AsyncLogger {
public:
    AsyncLogger();
    ~AsyncLogger();
    AsyncLogger(const AsyncLogger&) = delete;
    AsyncLogger& operator=(const AsyncLogger&) = delete;

    // Lines logged before the first path wait in the queue.
    void SetPath(std::filesystem::path path);
    void Write(std::wstring line);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::wstring> queue_;
    std::filesystem::path path_;
    std::thread thread_;
    bool stopping_ = false;
};

}  // namespace vy::platform
