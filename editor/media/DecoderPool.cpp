#include "editor/media/DecoderPool.h"

#include <algorithm>

#include "editor/media/DecoderReuse.h"

namespace kvr::media {

namespace {

constexpr std::uint64_t kUnknownDecoderBytes = 547'430'400;

bool IdentityMatches(const DecoderSourceIdentity& parked, const DecoderSourceIdentity& wanted) {
    const bool anyFile = std::all_of(std::begin(wanted.fileIdentity), std::end(wanted.fileIdentity),
                                     [](std::uint64_t v) { return v == 0; });
    return (anyFile || std::equal(std::begin(parked.fileIdentity), std::end(parked.fileIdentity),
                                  std::begin(wanted.fileIdentity))) &&
           parked.softwareOnly == wanted.softwareOnly && parked.color == wanted.color;
}

}  // namespace

void DecoderPool::SetBudgetBytes(std::uint64_t budget) {
    Parked evicted;
    std::lock_guard lock(mutex_);
    budget_ = budget;
    TrimLocked(evicted);
}

std::uint64_t DecoderPool::BudgetBytes() const {
    std::lock_guard lock(mutex_);
    return budget_;
}

void DecoderPool::Clear() {
    Parked cleared;
    std::lock_guard lock(mutex_);
    cleared.swap(parked_);
    bytesHeld_ = 0;
    SnapshotLocked();
}

DecoderPool::Stats DecoderPool::GetStats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

void DecoderPool::SnapshotLocked() {
    stats_.bytesHeld = bytesHeld_;
    stats_.decodersParked = parked_.size();
}

void DecoderPool::TrimLocked(Parked& evicted) {
    while (bytesHeld_ > budget_ && !parked_.empty()) {
        auto oldest = std::min_element(parked_.begin(), parked_.end(), [](const auto& a, const auto& b) {
            return a->parkSequence < b->parkSequence;
        });
        bytesHeld_ -= std::min(bytesHeld_, (*oldest)->bytes);
        evicted.push_back(std::move(*oldest));
        parked_.erase(oldest);
        ++stats_.evicted;
    }
    SnapshotLocked();
}

void DecoderPool::Park(std::unique_ptr<ParkedDecoder> decoder) {
    if (!decoder || !decoder->decoder.IsOpen() || !decoder->device) return;
    // Declared before the lock, so that what is not kept is destroyed after it is released.
    Parked evicted;
    std::lock_guard lock(mutex_);
    if (budget_ == 0) {
        evicted.push_back(std::move(decoder));
        return;
    }
    if (decoder->bytes == 0) decoder->bytes = kUnknownDecoderBytes;
    decoder->parkSequence = nextSequence_++;
    bytesHeld_ += decoder->bytes;
    parked_.push_back(std::move(decoder));
    ++stats_.parked;
    TrimLocked(evicted);
}

std::unique_ptr<ParkedDecoder> DecoderPool::Acquire(const std::filesystem::path& path, std::int64_t time,
                                                    std::int64_t tolerance, const void* device,
                                                    const DecoderSourceIdentity& identity) {
    std::lock_guard lock(mutex_);
    if (parked_.empty()) {
        ++stats_.notFound;
        return nullptr;
    }
    std::vector<DecoderReuseCandidate> candidates;
    candidates.reserve(parked_.size());
    for (const auto& record : parked_) {
        DecoderReuseCandidate c;
        c.key = record->parkSequence;
        c.usable = record->decoder.IsOpen() && record->device == device;
        c.sameSource = IdentityMatches(record->identity, identity);
        c.path = &record->path;
        c.nextPosition = record->position;
        if (record->lastFrame) {
            c.heldStart = record->lastFrame->pts;
            c.heldEnd = record->lastFrame->pts + std::max<std::int64_t>(record->lastFrame->duration, 1);
        }
        c.lastUsed = record->parkSequence;
        candidates.push_back(c);
    }
    const int chosen = ChooseDecoderToReuse(candidates, path, time, tolerance);
    if (chosen < 0) {
        ++stats_.notFound;
        return nullptr;
    }
    std::unique_ptr<ParkedDecoder> record = std::move(parked_[static_cast<size_t>(chosen)]);
    parked_.erase(parked_.begin() + chosen);
    bytesHeld_ -= std::min(bytesHeld_, record->bytes);
    ++stats_.handedOut;
    SnapshotLocked();
    return record;
}

}  // namespace kvr::media
