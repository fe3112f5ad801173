#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "editor/media/Cutout.h"
#include "editor/media/PeakBuilder.h"

namespace kvr::media {

// Prepares the still each cutout-bearing media item needs, from its ".cutout" file or by decoding, and
// keeps finished stills by source identity. Interface thread, except the worker.
class CutoutQueue {
public:
    using StillSource = std::function<std::optional<CutoutStill>(
        const kvr::project::MediaItem& item, const std::atomic<bool>& cancel, std::string* error)>;

    struct Completed {
        std::uint64_t mediaId = 0;
        PeakSourceIdentity source;
        std::string error;  // empty on success
    };

    // An empty source decodes the item's first picture.
    explicit CutoutQueue(std::filesystem::path folder, StillSource source = {});
    ~CutoutQueue();
    CutoutQueue(const CutoutQueue&) = delete;
    CutoutQueue& operator=(const CutoutQueue&) = delete;

    bool Enqueue(std::uint64_t mediaId, const kvr::project::MediaItem& item);
    std::shared_ptr<const CutoutStill> Find(const PeakSourceIdentity& identity) const;
    bool Failed(const PeakSourceIdentity& identity) const;
    bool Busy(std::uint64_t mediaId) const;
    std::vector<Completed> TakeCompleted();
    // Ready stills stay.
    void Forget(std::uint64_t mediaId);
    void CancelAll();

    std::atomic<bool> hold{false};  // set by the owner while playback runs

private:
    struct Job {
        std::uint64_t epoch = 0;
        std::uint64_t mediaId = 0;
        kvr::project::MediaItem item;
    };
    struct IdentityLess {
        bool operator()(const PeakSourceIdentity& a, const PeakSourceIdentity& b) const;
    };

    void WorkerMain();

    std::filesystem::path folder_;
    StillSource source_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> pending_;
    std::vector<Completed> completed_;
    std::map<PeakSourceIdentity, std::shared_ptr<const CutoutStill>, IdentityLess> ready_;
    std::map<PeakSourceIdentity, std::set<std::uint64_t>, IdentityLess> failed_;
    std::set<std::uint64_t> queued_;
    std::set<std::uint64_t> running_;
    std::map<std::uint64_t, std::uint64_t> epochs_;
    std::atomic<bool> cancel_{false};
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace kvr::media
