#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "editor/media/PeakBuilder.h"
#include "editor/project/MediaItem.h"
#include "framework/audio/PeakPyramid.h"

namespace kvr::media {

// Builds peak pyramids one request at a time on a worker thread at utility priority, with a disk cache
// under a budget, partial results while it works, and supersession: results of an item forgotten or
// cancelled after its request are dropped. Called on the interface thread.
class PeakQueue {
public:
    struct BuildOutput {
        vy::audio::PeakPyramid classic;
        vy::audio::PeakPyramid bands;  // empty when no bands were asked for
    };

    using BuildFunction = std::function<std::optional<BuildOutput>(
        const kvr::project::MediaItem& media, int stream, bool bands,
        const PeakBuilder::Progress& classicProgress, const PeakBuilder::Progress& bandProgress,
        const std::atomic<bool>& cancel, std::string* error)>;

    struct Job {
        std::uint64_t generation = 0;
        std::uint64_t revision = 0;
        std::uint64_t mediaId = 0;
        kvr::project::MediaItem media;
        std::int32_t stream = 0;
        bool bands = false;
    };

    struct Completed {
        std::uint64_t generation = 0;
        std::uint64_t mediaId = 0;
        std::int32_t stream = 0;
        PeakSourceIdentity source;
        bool bands = false;
        vy::audio::PeakPyramid pyramid;  // complete false for a partial result; empty after a failure
        std::string error;
    };

    // An empty build function builds with PeakBuilder.
    PeakQueue(std::filesystem::path folder, std::uint64_t budget, BuildFunction build = {});
    ~PeakQueue();
    PeakQueue(const PeakQueue&) = delete;
    PeakQueue& operator=(const PeakQueue&) = delete;

    // False when stopping or when the same request is queued or running.
    bool Enqueue(std::uint64_t mediaId, kvr::project::MediaItem media, std::int32_t stream,
                 std::uint64_t generation, bool bands);
    std::vector<Completed> TakeCompleted();
    void Forget(std::uint64_t mediaId);
    void Cancel(std::uint64_t mediaId);
    void CancelAll();
    bool IdleFor(std::uint64_t mediaId);
    void RequestCacheSweep();
    void SweepDiskBudget();

    // Set after every requested sweep; the owner exchanges it with false.
    std::atomic<bool>& Swept() { return swept_; }

    static std::optional<BuildOutput> DefaultBuild(const kvr::project::MediaItem& media, int stream,
                                                   bool bands, const PeakBuilder::Progress& classicProgress,
                                                   const PeakBuilder::Progress& bandProgress,
                                                   const std::atomic<bool>& cancel, std::string* error);

private:
    using PendingKey = std::tuple<std::uint64_t, std::uint64_t, std::int32_t, bool>;

    bool Publish(const Job& job, bool bands, vy::audio::PeakPyramid pyramid, std::string error, bool* stale);
    void Finish(const Job& job);
    void ReleaseRevisionIfIdleLocked(std::uint64_t mediaId);
    void ForgetLocked(std::uint64_t mediaId);
    void RunJob(const Job& job);
    void WorkerMain();

    std::filesystem::path folder_;
    std::uint64_t budget_ = 0;
    BuildFunction build_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::vector<Completed> completed_;
    std::set<PendingKey> pending_;
    std::set<std::uint64_t> running_;
    std::map<std::uint64_t, std::uint64_t> revisions_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> swept_{false};
    std::uint64_t current_ = 0;
    bool sweepRequested_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace kvr::media
