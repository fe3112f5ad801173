#include "editor/media/CutoutQueue.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <tuple>
#include <utility>

#include "framework/platform/ThreadPriority.h"

namespace kvr::media {

bool CutoutQueue::IdentityLess::operator()(const PeakSourceIdentity& a, const PeakSourceIdentity& b) const {
    return std::tie(a.path, a.identityHigh, a.identityLow, a.fileSize, a.sourceWriteStamp,
                    a.sourceChangeStamp) < std::tie(b.path, b.identityHigh, b.identityLow, b.fileSize,
                                                    b.sourceWriteStamp, b.sourceChangeStamp);
}

CutoutQueue::CutoutQueue(std::filesystem::path folder, StillSource source)
    : folder_(std::move(folder)), source_(source ? std::move(source) : StillSource(&DecodeCutoutStill)) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    worker_ = std::thread([this] { WorkerMain(); });
}

CutoutQueue::~CutoutQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cancel_.store(true);
    wake_.notify_all();
    worker_.join();
}

bool CutoutQueue::Enqueue(std::uint64_t mediaId, const kvr::project::MediaItem& item) {
    {
        std::lock_guard lock(mutex_);
        const PeakSourceIdentity identity = PeakSourceIdentity::FromMedia(item);
        if (stopping_ || ready_.contains(identity) || failed_.contains(identity) || queued_.contains(mediaId))
            return false;
        queued_.insert(mediaId);
        pending_.push_back(Job{epochs_[mediaId], mediaId, item});
    }
    wake_.notify_one();
    return true;
}

std::shared_ptr<const CutoutStill> CutoutQueue::Find(const PeakSourceIdentity& identity) const {
    std::lock_guard lock(mutex_);
    const auto found = ready_.find(identity);
    return found == ready_.end() ? nullptr : found->second;
}

bool CutoutQueue::Failed(const PeakSourceIdentity& identity) const {
    std::lock_guard lock(mutex_);
    return failed_.contains(identity);
}

bool CutoutQueue::Busy(std::uint64_t mediaId) const {
    std::lock_guard lock(mutex_);
    return queued_.contains(mediaId) || running_.contains(mediaId);
}

std::vector<CutoutQueue::Completed> CutoutQueue::TakeCompleted() {
    std::lock_guard lock(mutex_);
    return std::exchange(completed_, {});
}

void CutoutQueue::Forget(std::uint64_t mediaId) {
    std::lock_guard lock(mutex_);
    ++epochs_[mediaId];
    queued_.erase(mediaId);
    std::erase_if(pending_, [mediaId](const Job& job) { return job.mediaId == mediaId; });
    std::erase_if(completed_, [mediaId](const Completed& c) { return c.mediaId == mediaId; });
    for (auto it = failed_.begin(); it != failed_.end();) {
        it->second.erase(mediaId);
        it = it->second.empty() ? failed_.erase(it) : std::next(it);
    }
    if (running_.contains(mediaId)) cancel_.store(true);
}

void CutoutQueue::CancelAll() {
    std::lock_guard lock(mutex_);
    for (auto& [id, epoch] : epochs_) ++epoch;
    queued_.clear();
    pending_.clear();
    completed_.clear();
    ready_.clear();
    failed_.clear();
    if (!running_.empty()) cancel_.store(true);
    std::erase_if(epochs_, [this](const auto& entry) { return !running_.contains(entry.first); });
}

void CutoutQueue::WorkerMain() {
    vy::platform::SetCurrentThreadUtilityPriority();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_) return;
            job = std::move(pending_.front());
            pending_.pop_front();
            queued_.erase(job.mediaId);
            running_.insert(job.mediaId);
            cancel_.store(false);
        }
        while (hold.load() && !cancel_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(16));

        const PeakSourceIdentity identity = PeakSourceIdentity::FromMedia(job.item);
        std::optional<CutoutStill> still = LoadCutoutStill(
            CutoutCachePathFor(folder_, job.item, std::max(job.item.width, 1), std::max(job.item.height, 1)));
        std::string error;
        std::filesystem::path written;
        if (!still) {
            still = source_(job.item, cancel_, &error);
            if (still && still->Valid()) {
                const std::filesystem::path path =
                    CutoutCachePathFor(folder_, job.item, still->width, still->height);
                if (WriteCutoutStill(path, *still)) written = path;
            }
        }
        if (still && !still->Valid()) still.reset();

        std::unique_lock lock(mutex_);
        if (stopping_) return;
        const auto epoch = epochs_.find(job.mediaId);
        if (epoch != epochs_.end() && epoch->second == job.epoch) {
            running_.erase(job.mediaId);
            if (still) {
                ready_[identity] = std::make_shared<const CutoutStill>(std::move(*still));
                failed_.erase(identity);
            } else {
                if (error.empty()) error = "Cutout could not build a matte.";
                failed_[identity].insert(job.mediaId);
            }
            completed_.push_back(Completed{job.mediaId, identity, std::move(error)});
            continue;
        }
        // Stale: the owner no longer wants this result, nor the file it made.
        lock.unlock();
        std::error_code ignored;
        if (!written.empty()) std::filesystem::remove(written, ignored);
        lock.lock();
        running_.erase(job.mediaId);
        if (!queued_.contains(job.mediaId)) epochs_.erase(job.mediaId);
    }
}

}  // namespace kvr::media
