#include "editor/media/PeakQueue.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "framework/platform/CacheFolders.h"
#include "framework/platform/ThreadPriority.h"

namespace kvr::media {

PeakQueue::PeakQueue(std::filesystem::path folder, std::uint64_t budget, BuildFunction build)
    : folder_(std::move(folder)),
      budget_(budget),
      build_(build ? std::move(build) : BuildFunction(&DefaultBuild)) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    worker_ = std::thread([this] { WorkerMain(); });
}

PeakQueue::~PeakQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        cancel_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

std::optional<PeakQueue::BuildOutput> PeakQueue::DefaultBuild(const kvr::project::MediaItem& media,
                                                              int stream, bool bands,
                                                              const PeakBuilder::Progress& classicProgress,
                                                              const PeakBuilder::Progress& bandProgress,
                                                              const std::atomic<bool>& cancel,
                                                              std::string* error) {
    if (bands) {
        auto built =
            PeakBuilder::BuildClassicAndBands(media, stream, classicProgress, bandProgress, cancel, error);
        if (!built) return std::nullopt;
        return BuildOutput{std::move(built->classic), std::move(built->bands)};
    }
    auto classic = PeakBuilder::Build(media, stream, classicProgress, cancel, error);
    if (!classic) return std::nullopt;
    return BuildOutput{std::move(*classic), {}};
}

bool PeakQueue::Enqueue(std::uint64_t mediaId, kvr::project::MediaItem media, std::int32_t stream,
                        std::uint64_t generation, bool bands) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || !pending_.emplace(generation, mediaId, stream, bands).second) return false;
        Job job;
        job.generation = generation;
        job.revision = revisions_[mediaId];
        job.mediaId = mediaId;
        job.media = std::move(media);
        job.stream = stream;
        job.bands = bands;
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

std::vector<PeakQueue::Completed> PeakQueue::TakeCompleted() {
    std::lock_guard lock(mutex_);
    return std::exchange(completed_, {});
}

void PeakQueue::ForgetLocked(std::uint64_t mediaId) {
    ++revisions_[mediaId];
    std::erase_if(pending_, [&](const PendingKey& key) { return std::get<1>(key) == mediaId; });
    std::erase_if(queue_, [&](const Job& job) { return job.mediaId == mediaId; });
    std::erase_if(completed_, [&](const Completed& c) { return c.mediaId == mediaId; });
    ReleaseRevisionIfIdleLocked(mediaId);
}

void PeakQueue::Forget(std::uint64_t mediaId) {
    std::lock_guard lock(mutex_);
    ForgetLocked(mediaId);
}

void PeakQueue::Cancel(std::uint64_t mediaId) {
    std::lock_guard lock(mutex_);
    ForgetLocked(mediaId);
    if (current_ == mediaId && current_ != 0) cancel_ = true;
}

void PeakQueue::CancelAll() {
    std::lock_guard lock(mutex_);
    for (auto& [id, revision] : revisions_) ++revision;
    pending_.clear();
    queue_.clear();
    completed_.clear();
    if (current_ != 0) cancel_ = true;
    std::erase_if(revisions_, [&](const auto& entry) { return running_.count(entry.first) == 0; });
}

bool PeakQueue::IdleFor(std::uint64_t mediaId) {
    std::lock_guard lock(mutex_);
    if (current_ == mediaId || running_.count(mediaId) != 0) return false;
    return std::none_of(queue_.begin(), queue_.end(), [&](const Job& job) { return job.mediaId == mediaId; });
}

void PeakQueue::RequestCacheSweep() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        sweepRequested_ = true;
    }
    wake_.notify_one();
}

void PeakQueue::SweepDiskBudget() {
    vy::platform::SweepCacheDirectory(folder_, budget_);
}

bool PeakQueue::Publish(const Job& job, bool bands, vy::audio::PeakPyramid pyramid, std::string error,
                        bool* stale) {
    std::lock_guard lock(mutex_);
    if (revisions_[job.mediaId] != job.revision) {
        if (stale) *stale = true;
        ReleaseRevisionIfIdleLocked(job.mediaId);
        return false;
    }
    if (stopping_) return false;
    Completed completed;
    completed.generation = job.generation;
    completed.mediaId = job.mediaId;
    completed.stream = job.stream;
    completed.source = PeakSourceIdentity::FromMedia(job.media);
    completed.bands = bands;
    completed.pyramid = std::move(pyramid);
    completed.error = std::move(error);
    completed_.push_back(std::move(completed));
    return true;
}

void PeakQueue::Finish(const Job& job) {
    std::lock_guard lock(mutex_);
    pending_.erase(PendingKey(job.generation, job.mediaId, job.stream, job.bands));
    running_.erase(job.mediaId);
    if (current_ == job.mediaId) current_ = 0;
    ReleaseRevisionIfIdleLocked(job.mediaId);
}

void PeakQueue::ReleaseRevisionIfIdleLocked(std::uint64_t mediaId) {
    const bool named =
        running_.count(mediaId) != 0 ||
        std::any_of(pending_.begin(), pending_.end(),
                    [&](const PendingKey& key) { return std::get<1>(key) == mediaId; }) ||
        std::any_of(queue_.begin(), queue_.end(), [&](const Job& job) { return job.mediaId == mediaId; });
    if (!named) revisions_.erase(mediaId);
}

void PeakQueue::RunJob(const Job& job) {
    const std::filesystem::path classicPath = PeakBuilder::CachePathFor(folder_, job.media, job.stream);
    const std::filesystem::path bandPath = PeakBuilder::BandCachePathFor(folder_, job.media, job.stream);
    const std::filesystem::path& cachedPath = job.bands ? bandPath : classicPath;
    std::optional<vy::audio::PeakPyramid> cached =
        job.bands ? PeakBuilder::LoadBandFromDisk(cachedPath) : PeakBuilder::LoadFromDisk(cachedPath);
    if (cached) {
        Publish(job, job.bands, std::move(*cached), {}, nullptr);
        return;
    }

    const PeakBuilder::Progress classicProgress = [&](const vy::audio::PeakPyramid& partial) {
        Publish(job, false, partial, {}, nullptr);
    };
    const PeakBuilder::Progress bandProgress = [&](const vy::audio::PeakPyramid& partial) {
        Publish(job, true, partial, {}, nullptr);
    };
    std::string error;
    std::optional<BuildOutput> built;
    try {
        built = build_(job.media, job.stream, job.bands, classicProgress,
                       job.bands ? bandProgress : PeakBuilder::Progress(), cancel_, &error);
    } catch (const std::exception& e) {
        built.reset();
        error = e.what();
    }
    if (!built) {
        Publish(job, job.bands, {}, std::move(error), nullptr);
        return;
    }
    PeakBuilder::WriteToDisk(classicPath, built->classic);
    if (job.bands) PeakBuilder::WriteBandToDisk(bandPath, built->bands);
    SweepDiskBudget();
    bool stale = false;
    Publish(job, false, std::move(built->classic), {}, &stale);
    if (job.bands) Publish(job, true, std::move(built->bands), {}, &stale);
    if (stale) {
        std::error_code ignored;
        std::filesystem::remove(classicPath, ignored);
        if (job.bands) std::filesystem::remove(bandPath, ignored);
    }
}

void PeakQueue::WorkerMain() {
    vy::platform::SetCurrentThreadUtilityPriority();
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty() || sweepRequested_; });
        if (stopping_) return;
        if (queue_.empty()) {
            sweepRequested_ = false;
            lock.unlock();
            SweepDiskBudget();
            swept_ = true;
            lock.lock();
            continue;
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        running_.insert(job.mediaId);
        current_ = job.mediaId;
        cancel_ = false;
        lock.unlock();
        RunJob(job);
        Finish(job);
        lock.lock();
    }
}

}  // namespace kvr::media
