#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "editor/media/DecoderSourceIdentity.h"
#include "editor/media/VideoDecoder.h"
#include "editor/media/VideoFrame.h"

namespace kvr::media {

// An open decoder a worker no longer needs, with where it stopped.
struct ParkedDecoder {
    std::filesystem::path path;
    DecoderSourceIdentity identity;
    std::int64_t position =
        std::numeric_limits<std::int64_t>::min();  // end of the last picture; minimum unknown
    std::optional<VideoFrame> lastFrame;
    VideoDecoder decoder;
    const void* device = nullptr;  // compared only
    std::uint64_t bytes = 0;
    std::uint64_t parkSequence = 0;
};

// Parked decoders under a byte budget, handed back to a worker that wants the same source near where one
// stopped. Any thread; evicted decoders are destroyed outside the lock.
class DecoderPool {
public:
    struct Stats {
        std::uint64_t handedOut = 0;
        std::uint64_t notFound = 0;
        std::uint64_t parked = 0;
        std::uint64_t evicted = 0;
        std::uint64_t bytesHeld = 0;
        std::uint64_t decodersParked = 0;
    };

    DecoderPool() = default;
    DecoderPool(const DecoderPool&) = delete;
    DecoderPool& operator=(const DecoderPool&) = delete;

    void SetBudgetBytes(std::uint64_t budget);
    std::uint64_t BudgetBytes() const;
    void Clear();
    Stats GetStats() const;

    std::unique_ptr<ParkedDecoder> Acquire(const std::filesystem::path& path, std::int64_t time,
                                           std::int64_t tolerance, const void* device,
                                           const DecoderSourceIdentity& identity);
    void Park(std::unique_ptr<ParkedDecoder> decoder);

private:
    using Parked = std::vector<std::unique_ptr<ParkedDecoder>>;
    // Under the mutex; moves the evicted records into the list for destruction after it.
    void TrimLocked(Parked& evicted);
    void SnapshotLocked();

    mutable std::mutex mutex_;
    Parked parked_;
    std::uint64_t budget_ = 0;
    std::uint64_t bytesHeld_ = 0;
    std::uint64_t nextSequence_ = 1;
    Stats stats_;
};

}  // namespace kvr::media
