#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/project/MediaItem.h"
#include "framework/core/TimeBase.h"

namespace kvr::media {

// Lets background analysis step aside while playback runs: the owner keeps the deadline (steady-clock
// microseconds, 0 = none) a hold time ahead of now.
struct PlaybackYield {
    std::atomic<std::int64_t> deadlineMicros{0};
    std::int64_t holdMicros = 2'000'000;

    // Moves the deadline to now plus the hold time.
    void Refresh();
    bool Active() const;
};

// Accumulated frame-to-frame translation of a video file from luma projection profiles, as fractions of
// the picture (x right, y down). A failure returns a result that is not present, with the reason.
kvr::project::MediaStabilize AnalyzeVideoStabilize(const std::string& path, std::int64_t duration,
                                                   vy::Rational rate, std::int32_t width, std::int32_t height,
                                                   const std::atomic<bool>& cancel, std::string* error);
kvr::project::MediaStabilize AnalyzeVideoStabilize(const std::string& path, std::int64_t duration,
                                                   vy::Rational rate, std::int32_t width, std::int32_t height,
                                                   const std::atomic<bool>& cancel, std::string* error,
                                                   const PlaybackYield* yield, std::atomic<float>* progress);

// Rows of the analysis grid: 96 columns and as many rows as keep the picture's shape, at least 16.
std::uint32_t StabilizeGridRows(std::int32_t width, std::int32_t height);

// Analyses one media at a time on a worker; a re-queued, forgotten or cancelled media never publishes a
// stale result.
class StabilizeAnalysisQueue {
public:
    using Analysis = std::function<kvr::project::MediaStabilize(
        const std::string& path, std::int64_t duration, vy::Rational rate, std::int32_t width,
        std::int32_t height, const std::atomic<bool>& cancel, std::string* error, const PlaybackYield* yield,
        std::atomic<float>* progress)>;
    using ShortAnalysis = std::function<kvr::project::MediaStabilize(
        const std::string& path, std::int64_t duration, vy::Rational rate, std::int32_t width,
        std::int32_t height, const std::atomic<bool>& cancel, std::string* error)>;

    struct Request {
        std::uint64_t generation = 0;
        std::string path;
        std::int64_t duration = 0;
        vy::Rational rate;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    struct Job {
        std::uint64_t generation = 0;
        std::uint64_t revision = 0;
        std::uint64_t mediaId = 0;
        std::string path;
        std::int64_t duration = 0;
        vy::Rational rate;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    struct Completed {
        std::uint64_t generation = 0;
        std::uint64_t mediaId = 0;
        kvr::project::MediaStabilize result;
        std::string error;
    };

    explicit StabilizeAnalysisQueue(Analysis analysis = {});
    explicit StabilizeAnalysisQueue(ShortAnalysis analysis);
    ~StabilizeAnalysisQueue();
    StabilizeAnalysisQueue(const StabilizeAnalysisQueue&) = delete;
    StabilizeAnalysisQueue& operator=(const StabilizeAnalysisQueue&) = delete;

    bool Enqueue(std::uint64_t mediaId, const std::string& path, std::int64_t duration, vy::Rational rate,
                 std::int32_t width, std::int32_t height, std::uint64_t generation);
    std::vector<Completed> TakeCompleted();
    void Forget(std::uint64_t mediaId);
    void CancelAll();
    bool Busy() const;
    std::uint64_t ActiveMediaId() const;
    float Progress() const { return progress_.load(); }
    PlaybackYield& Yield() { return yield_; }

private:
    static constexpr std::size_t kMaxQueued = 4;

    void WorkerMain();

    Analysis analysis_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::map<std::uint64_t, Request> requests_;
    std::map<std::uint64_t, std::uint64_t> revisions_;
    std::vector<Completed> completed_;
    std::uint64_t activeMediaId_ = 0;
    bool stopping_ = false;
    std::atomic<bool> cancel_{false};
    std::atomic<float> progress_{0};
    PlaybackYield yield_;
    std::thread worker_;
};

}  // namespace kvr::media
