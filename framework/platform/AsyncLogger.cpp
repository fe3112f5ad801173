#include "framework/platform/AsyncLogger.h"

#include <chrono>
#include <cstdio>

#include "framework/base/Text.h"
#include "framework/platform/CrashReporting.h"

namespace vy::platform {

AsyncLogger::AsyncLogger() {
    thread_ = std::thread([this] { Run(); });
}

AsyncLogger::~AsyncLogger() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AsyncLogger::SetPath(std::filesystem::path path) {
    {
        std::lock_guard lock(mutex_);
        path_ = std::move(path);
    }
    wake_.notify_all();
}

void AsyncLogger::Write(std::wstring line) {
    // Before queueing, so a crash report has the line even if the file never gets it.
    NoteDiagnostic(line);
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(line));
    }
    wake_.notify_all();
}

void AsyncLogger::Run() {
    while (true) {
        std::filesystem::path path;
        std::deque<std::wstring> batch;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || (!path_.empty() && !queue_.empty()); });
            if (!path_.empty()) {
                path = path_;
                batch.swap(queue_);
            }
        }
        if (!path.empty() && !batch.empty()) {
            if (FILE* file = std::fopen(path.c_str(), "a")) {
                for (const std::wstring& line : batch) {
                    const std::string text = vy::ToUtf8(line);
                    const auto ms = static_cast<unsigned long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
                    std::fprintf(file, "[%llu] %.*s\n", ms, static_cast<int>(text.size()), text.data());
                }
                std::fclose(file);
            }
        }
        std::lock_guard lock(mutex_);
        if (stopping_ && (queue_.empty() || path.empty())) return;
    }
}

}  // namespace vy::platform
