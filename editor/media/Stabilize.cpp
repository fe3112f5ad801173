#include "editor/media/Stabilize.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include "editor/media/MediaFileKind.h"
#include "editor/media/VideoDecoder.h"

namespace kvr::media {
namespace {

constexpr std::uint32_t kColumns = 96;
constexpr const char* kCanceled = "Stabilization was canceled.";

std::int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

kvr::project::MediaStabilize Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return {};
}

// Means of the luma of each grid cell, rows of kColumns.
void LumaGrid(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, std::size_t stride,
              std::uint32_t rows, std::vector<float>& grid, std::vector<double>& prefix) {
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    grid.assign(static_cast<std::size_t>(rows) * kColumns, 0.0f);
    prefix.assign(static_cast<std::size_t>(w) + 1, 0.0);
    std::vector<double> sums(kColumns);
    for (std::uint32_t j = 0; j < rows; ++j) {
        const std::uint64_t y0 = h * j / rows;
        const std::uint64_t y1 = std::max(h * (j + 1) / rows, y0 + 1);
        std::fill(sums.begin(), sums.end(), 0.0);
        for (std::uint64_t y = y0; y < y1 && y < h; ++y) {
            const std::uint8_t* line = pixels + stride * y;
            for (std::uint64_t x = 0; x < w; ++x) {
                const std::uint8_t* p = line + x * 4;
                prefix[x + 1] = prefix[x] + 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
            }
            for (std::uint32_t k = 0; k < kColumns; ++k) {
                const std::uint64_t x0 = w * k / kColumns;
                const std::uint64_t x1 = std::min(std::max(w * (k + 1) / kColumns, x0 + 1), w);
                if (x0 < x1) sums[k] += prefix[x1] - prefix[x0];
            }
        }
        for (std::uint32_t k = 0; k < kColumns; ++k) {
            const std::uint64_t x0 = w * k / kColumns;
            const std::uint64_t x1 = std::min(std::max(w * (k + 1) / kColumns, x0 + 1), w);
            const std::uint64_t rowsUsed = std::min(y1, h) > y0 ? std::min(y1, h) - y0 : 0;
            const std::uint64_t cells = (x1 > x0 ? x1 - x0 : 0) * rowsUsed;
            grid[static_cast<std::size_t>(j) * kColumns + k] =
                cells ? static_cast<float>(sums[k] / static_cast<double>(cells)) : 0.0f;
        }
    }
}

// The shift s in -range..range for which current[c + s] best matches previous[c] (normalised cross-
// correlation); ties go to the smaller s, no score at all gives 0.
int BestShift(const std::vector<double>& previous, const std::vector<double>& current, int range) {
    const int n = static_cast<int>(current.size());
    std::optional<double> best;
    int bestShift = 0;
    for (int s = -range; s <= range; ++s) {
        const int begin = std::max(0, -s);
        const int end = std::min(n, n - s);
        const int overlap = end - begin;
        if (overlap <= 0 || overlap * 4 < n) continue;
        double meanA = 0;
        double meanB = 0;
        for (int c = begin; c < end; ++c) {
            meanA += current[static_cast<std::size_t>(c + s)];
            meanB += previous[static_cast<std::size_t>(c)];
        }
        meanA /= overlap;
        meanB /= overlap;
        double product = 0;
        double squaresA = 0;
        double squaresB = 0;
        for (int c = begin; c < end; ++c) {
            const double a = current[static_cast<std::size_t>(c + s)] - meanA;
            const double b = previous[static_cast<std::size_t>(c)] - meanB;
            product += a * b;
            squaresA += a * a;
            squaresB += b * b;
        }
        if (squaresA < 0.000001 || squaresB < 0.000001) continue;
        const double score = product / std::sqrt(squaresA * squaresB);
        if (!best || score > *best) {
            best = score;
            bestShift = s;
        }
    }
    return bestShift;
}

}  // namespace

void PlaybackYield::Refresh() {
    deadlineMicros.store(SteadyMicros() + holdMicros);
}

bool PlaybackYield::Active() const {
    const std::int64_t deadline = deadlineMicros.load();
    return deadline != 0 && deadline > SteadyMicros();
}

std::uint32_t StabilizeGridRows(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return 16;
    const std::uint64_t rows =
        static_cast<std::uint64_t>(height) * kColumns / static_cast<std::uint64_t>(width);
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(rows, 16, UINT32_MAX));
}

kvr::project::MediaStabilize AnalyzeVideoStabilize(const std::string& path, std::int64_t duration,
                                                   vy::Rational rate, std::int32_t width, std::int32_t height,
                                                   const std::atomic<bool>& cancel, std::string* error) {
    return AnalyzeVideoStabilize(path, duration, rate, width, height, cancel, error, nullptr, nullptr);
}

kvr::project::MediaStabilize AnalyzeVideoStabilize(const std::string& path, std::int64_t duration,
                                                   vy::Rational rate, std::int32_t width, std::int32_t height,
                                                   const std::atomic<bool>& cancel, std::string* error,
                                                   const PlaybackYield* yield, std::atomic<float>* progress) {
    if (progress) progress->store(0);
    if (width <= 0 || height <= 0 || path.empty())
        return Fail(error, "That clip has no picture to stabilize.");
    const std::filesystem::path file = std::filesystem::u8path(path);
    if (IsStillImagePath(file))
        return Fail(error, "A still image holds one picture, so there is no motion to stabilize.");

    kvr::project::MediaItem item;
    item.path = file;
    item.duration = duration;
    item.frameRate = rate;
    item.width = width;
    item.height = height;
    item.videoStreams = 1;
    item.softwareDecodeOnly = true;
    VideoDecoder decoder;
    if (!decoder.Open(item, nullptr, nullptr)) {
        return Fail(error, decoder.LastError().empty() ? "The file could not be decoded for stabilization."
                                                       : decoder.LastError());
    }

    const std::uint32_t rows = StabilizeGridRows(width, height);
    const bool validRate = rate.num > 0 && rate.den > 0;
    const std::int64_t frameTicks =
        validRate
            ? std::max<std::int64_t>(vy::detail::MulDivRound(rate.den, vy::kTicksPerSecond, rate.num), 1)
            : 4'233'600'000;
    const std::int64_t spacing = validRate ? 2 * frameTicks : 16'934'400'000;
    const std::int64_t maxPictures =
        (duration < 1 || duration < frameTicks) ? 1024 : (duration / frameTicks) * 2 + 1024;
    const int rowRange = static_cast<int>(std::min(rows / 2, rows / 5));

    if (cancel.load()) return Fail(error, kCanceled);
    kvr::project::MediaStabilize result;
    std::vector<float> grid;
    std::vector<double> prefix;
    std::vector<double> columns(kColumns);
    std::vector<double> rowProfile(rows);
    std::vector<double> previousColumns;
    std::vector<double> previousRows;
    std::optional<std::int64_t> lastTime;
    double x = 0;
    double y = 0;
    std::int64_t decoded = 0;
    for (;;) {
        while (yield && yield->Active() && !cancel.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        std::optional<VideoFrame> frame = decoder.DecodeNext();
        if (!frame || decoded >= maxPictures) break;
        ++decoded;
        if (progress && duration > 0)
            progress->store(
                static_cast<float>(std::clamp(static_cast<double>(frame->pts) / duration, 0.0, 1.0)));
        const bool usable = frame->pixels && frame->width > 0 && frame->height > 0 &&
                            frame->storage == VideoFrameStorage::Cpu &&
                            (!lastTime || frame->pts - *lastTime >= spacing);
        const std::size_t stride =
            frame->rowBytes ? frame->rowBytes : static_cast<std::size_t>(frame->width) * 4;
        if (usable && frame->pixels->size() >= stride * static_cast<std::size_t>(frame->height)) {
            LumaGrid(frame->pixels->data(), frame->width, frame->height, stride, rows, grid, prefix);
            std::fill(columns.begin(), columns.end(), 0.0);
            for (std::uint32_t j = 0; j < rows; ++j) {
                double rowSum = 0;
                for (std::uint32_t k = 0; k < kColumns; ++k) {
                    const double cell = grid[static_cast<std::size_t>(j) * kColumns + k];
                    columns[k] += cell;
                    rowSum += cell;
                }
                rowProfile[j] = rowSum;
            }
            if (lastTime) {
                x += static_cast<double>(BestShift(previousColumns, columns, 19)) / kColumns;
                y += static_cast<double>(BestShift(previousRows, rowProfile, rowRange)) / rows;
            }
            result.ticks.push_back(frame->pts);
            result.x.push_back(static_cast<float>(x));
            result.y.push_back(static_cast<float>(y));
            previousColumns = columns;
            previousRows = rowProfile;
            lastTime = frame->pts;
        }
        if (cancel.load()) return Fail(error, kCanceled);
    }
    if (result.ticks.size() < 2) return Fail(error, "There were not enough frames to estimate motion.");
    result.streamIndex = 0;
    result.present = 1;
    return result;
}

StabilizeAnalysisQueue::StabilizeAnalysisQueue(Analysis analysis) : analysis_(std::move(analysis)) {
    worker_ = std::thread([this] { WorkerMain(); });
}

StabilizeAnalysisQueue::StabilizeAnalysisQueue(ShortAnalysis analysis)
    : StabilizeAnalysisQueue(
          analysis ? Analysis([analysis = std::move(analysis)](
                                  const std::string& path, std::int64_t duration, vy::Rational rate,
                                  std::int32_t width, std::int32_t height, const std::atomic<bool>& cancel,
                                  std::string* error, const PlaybackYield*, std::atomic<float>*) {
              return analysis(path, duration, rate, width, height, cancel, error);
          })
                   : Analysis()) {}

StabilizeAnalysisQueue::~StabilizeAnalysisQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    cancel_.store(true);
    wake_.notify_all();
    worker_.join();
}

bool StabilizeAnalysisQueue::Enqueue(std::uint64_t mediaId, const std::string& path, std::int64_t duration,
                                     vy::Rational rate, std::int32_t width, std::int32_t height,
                                     std::uint64_t generation) {
    {
        std::lock_guard lock(mutex_);
        if (mediaId == 0 || path.empty() || stopping_) return false;
        const auto known = requests_.find(mediaId);
        if (known != requests_.end()) {
            const Request& r = known->second;
            if (r.generation == generation && r.path == path && r.duration == duration &&
                vy::SameRatio(r.rate, rate) && r.width == width && r.height == height)
                return false;
        }
        std::erase_if(queue_, [mediaId](const Job& job) { return job.mediaId == mediaId; });
        if (queue_.size() >= kMaxQueued) return false;
        const std::uint64_t revision = ++revisions_[mediaId];
        requests_[mediaId] = Request{generation, path, duration, rate, width, height};
        std::erase_if(completed_, [mediaId](const Completed& c) { return c.mediaId == mediaId; });
        if (activeMediaId_ == mediaId) cancel_.store(true);
        queue_.push_back(Job{generation, revision, mediaId, path, duration, rate, width, height});
    }
    wake_.notify_one();
    return true;
}

std::vector<StabilizeAnalysisQueue::Completed> StabilizeAnalysisQueue::TakeCompleted() {
    std::lock_guard lock(mutex_);
    return std::exchange(completed_, {});
}

void StabilizeAnalysisQueue::Forget(std::uint64_t mediaId) {
    std::lock_guard lock(mutex_);
    ++revisions_[mediaId];
    requests_.erase(mediaId);
    std::erase_if(queue_, [mediaId](const Job& job) { return job.mediaId == mediaId; });
    std::erase_if(completed_, [mediaId](const Completed& c) { return c.mediaId == mediaId; });
    if (activeMediaId_ == mediaId) cancel_.store(true);
}

void StabilizeAnalysisQueue::CancelAll() {
    std::lock_guard lock(mutex_);
    for (auto& [id, revision] : revisions_) ++revision;
    requests_.clear();
    queue_.clear();
    completed_.clear();
    if (activeMediaId_ != 0) cancel_.store(true);
}

bool StabilizeAnalysisQueue::Busy() const {
    std::lock_guard lock(mutex_);
    return activeMediaId_ != 0 || !queue_.empty();
}

std::uint64_t StabilizeAnalysisQueue::ActiveMediaId() const {
    std::lock_guard lock(mutex_);
    return activeMediaId_;
}

void StabilizeAnalysisQueue::WorkerMain() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        activeMediaId_ = job.mediaId;
        cancel_.store(false);
        progress_.store(0);
        lock.unlock();
        std::string error;
        kvr::project::MediaStabilize result =
            analysis_ ? analysis_(job.path, job.duration, job.rate, job.width, job.height, cancel_, &error,
                                  &yield_, &progress_)
                      : AnalyzeVideoStabilize(job.path, job.duration, job.rate, job.width, job.height,
                                              cancel_, &error, &yield_, &progress_);
        lock.lock();
        activeMediaId_ = 0;
        progress_.store(0);
        const auto revision = revisions_.find(job.mediaId);
        const std::uint64_t current = revision == revisions_.end() ? 0 : revision->second;
        if (!stopping_ && current == job.revision)
            completed_.push_back(Completed{job.generation, job.mediaId, std::move(result), std::move(error)});
    }
}

}  // namespace kvr::media
