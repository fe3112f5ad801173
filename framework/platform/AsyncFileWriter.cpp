#include "framework/platform/AsyncFileWriter.h"

#include "framework/platform/AtomicFile.h"

#include <fstream>
#include <system_error>
#include <utility>

namespace vy::platform {
namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxQueuedWrites = 256;

// Replaces the content of a queued job for the same path, or appends one while there is room.
// Called with the writer's mutex held.
template <typename Job, typename Content>
bool EnqueueCoalesced(std::deque<Job>& queue, fs::path&& path, Content&& content, Content Job::*field) {
    for (Job& job : queue) {
        if (job.path == path) {
            job.*field = std::move(content);
            return true;
        }
    }
    if (queue.size() >= kMaxQueuedWrites) return false;
    Job job;
    job.path = std::move(path);
    job.*field = std::move(content);
    queue.push_back(std::move(job));
    return true;
}

bool WriteTextFile(const fs::path& path, const std::string& text) {
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return false;
    }
    return CreateFileAtomically(path, [&text](const fs::path& staging) {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        return out.good();
    });
}

}  // namespace

// Started in the body so that every member, the flags included, is initialised before the thread reads it.
AsyncJsonWriter::AsyncJsonWriter() {
    thread_ = std::thread([this] { Run(); });
}

AsyncJsonWriter::~AsyncJsonWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    thread_.join();
}

bool AsyncJsonWriter::Write(fs::path path, Json document) {
    if (path.empty()) return false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        if (!EnqueueCoalesced(queue_, std::move(path), std::move(document), &Job::document)) return false;
    }
    work_.notify_one();
    return true;
}

void AsyncJsonWriter::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::vector<AsyncJsonWriter::Completed> AsyncJsonWriter::TakeCompleted() {
    std::lock_guard lock(mutex_);
    return std::exchange(completed_, {});
}

size_t AsyncJsonWriter::PendingSize() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void AsyncJsonWriter::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        work_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        const bool ok = Json::WriteFile(job.path, job.document, 2);
        lock.lock();
        completed_.push_back({std::move(job.path), ok});
        busy_ = false;
        idle_.notify_all();
        if (stopping_ && queue_.empty()) return;
    }
}

AsyncTextWriter::AsyncTextWriter() {
    thread_ = std::thread([this] { Run(); });
}

AsyncTextWriter::~AsyncTextWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    thread_.join();
}

bool AsyncTextWriter::Write(fs::path path, std::string text) {
    if (path.empty()) return false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        if (!EnqueueCoalesced(queue_, std::move(path), std::move(text), &Job::text)) return false;
    }
    work_.notify_one();
    return true;
}

void AsyncTextWriter::SetCompletionCallback(std::function<void()> callback) {
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

std::vector<AsyncTextWriter::Completed> AsyncTextWriter::TakeCompleted() {
    std::lock_guard lock(mutex_);
    return std::exchange(completed_, {});
}

void AsyncTextWriter::Run() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return !queue_.empty() || stopping_; });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        const bool ok = WriteTextFile(job.path, job.text);
        std::function<void()> callback;
        bool end = false;
        {
            std::lock_guard lock(mutex_);
            completed_.push_back({std::move(job.path), ok});
            callback = callback_;
            end = stopping_ && queue_.empty();
        }
        if (callback) callback();
        if (end) return;
    }
}

}  // namespace vy::platform
