#include "editor/media/MediaResidency.h"

#include "editor/media/CodecLevels.h"

#include <algorithm>

namespace kvr::media {

namespace {

constexpr std::uint64_t kGiB = 1ull << 30;
constexpr std::uint64_t kSmallestUsableMemory = kGiB + kGiB / 2;

std::uint64_t LowerToWorkingSet(std::uint64_t bytes, std::uint64_t workingSet) {
    if (workingSet == 0) return bytes;
    return std::min(bytes, workingSet / 10 * 9);
}

}  // namespace

std::uint64_t EstimateVideoFrameBytes(std::int32_t width, std::int32_t height, bool fourBytesPerPixel) {
    if (width <= 0 || height <= 0) return 0;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    return fourBytesPerPixel ? pixels * 4 : pixels + pixels / 2;
}

int PlaybackRunDepthForBudget(std::uint64_t budgetBytes, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return 4;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (budgetBytes < 16 * pixels) return 4;
    const std::uint64_t depth = budgetBytes / (4 * pixels) / 2;
    return static_cast<int>(std::clamp<std::uint64_t>(depth, 4, 48));
}

MediaResidencyBudgets ResolveMediaResidency(const MediaResidencyRequest& request,
                                            MediaResidencyVerdict* verdict) {
    const bool unified = request.unifiedMemory;
    const std::uint64_t installed = request.installedMemoryBytes;
    const std::uint64_t workingSet = request.gpuWorkingSetBytes;
    std::uint64_t ram = request.ramCacheBytes;
    std::uint64_t pool = request.decoderPoolBytes;
    const std::uint64_t asked = unified ? ram : ram + pool;

    std::uint64_t allowed = asked;
    bool usable = true;
    bool reduced = false;
    if (installed != 0) {
        allowed = installed / 2;
        if (installed >= kSmallestUsableMemory && asked > allowed) {
            if (unified) {
                pool = std::min(allowed, pool);
                ram = allowed;
            } else {
                ram = ram / ((ram + pool) / 1024 + 1) * (installed / 2048 + 1);
                pool = allowed > ram ? allowed - ram : 0;
            }
            reduced = true;
        } else {
            usable = installed >= kSmallestUsableMemory;
        }
    }
    if (verdict) *verdict = {usable, reduced, installed, allowed, asked};

    std::uint64_t gpuFrames = request.gpuFrameBytes;
    if (gpuFrames == 0) {
        const std::uint64_t most = workingSet < 4 ? 8 * kGiB : workingSet / 4 * 3;
        gpuFrames = unified && ram >= 4 ? std::min(ram / 4 * 3, most) : most;
    }

    MediaResidencyBudgets budgets;
    budgets.unifiedMemory = unified;
    if (unified) {
        if (ram != 0) {
            budgets.gpuFrameBytes = LowerToWorkingSet(std::min(ram, gpuFrames), workingSet);
            budgets.ramCacheBytes = ram > budgets.gpuFrameBytes ? ram - budgets.gpuFrameBytes : 0;
        } else {
            budgets.gpuFrameBytes = LowerToWorkingSet(gpuFrames, workingSet);
        }
    } else {
        budgets.ramCacheBytes = ram;
        budgets.gpuFrameBytes = LowerToWorkingSet(gpuFrames, workingSet);
    }
    budgets.decoderPoolBytes = std::min(budgets.gpuFrameBytes, pool);
    return budgets;
}

const char* DecodeCodecName(DecodeCodec codec) {
    switch (codec) {
        case DecodeCodec::H264:
            return "h264";
        case DecodeCodec::Hevc:
            return "hevc";
        case DecodeCodec::Av1:
            return "av1";
        case DecodeCodec::Vp9:
            return "vp9";
        default:
            return "unknown";
    }
}

const char* DecodeAdmissionOutcomeName(DecodeAdmissionOutcome outcome) {
    switch (outcome) {
        case DecodeAdmissionOutcome::Admitted:
            return "admitted";
        case DecodeAdmissionOutcome::RefusedMemory:
            return "refused_memory";
        case DecodeAdmissionOutcome::RefusedCapacity:
            return "refused_capacity";
        case DecodeAdmissionOutcome::RefusedUnknownStream:
            return "refused_unknown_stream";
        default:
            return "unknown";
    }
}

bool DecodeCodecUsesLevel(DecodeCodec codec) {
    return codec == DecodeCodec::H264 || codec == DecodeCodec::Hevc;
}

std::uint32_t LevelTimesTenFromCodecLevel(DecodeCodec codec, int level) {
    if (level <= 0) return 0;
    if (codec == DecodeCodec::H264) return static_cast<std::uint32_t>(level);
    if (codec == DecodeCodec::Hevc) return static_cast<std::uint32_t>(level / 3);
    return 0;
}

std::uint32_t WorstCaseDecodedPictureBuffer(const DecodeStreamInfo& info) {
    if (info.width == 0 || info.height == 0) return 0;
    switch (info.codec) {
        case DecodeCodec::Av1:
        case DecodeCodec::Vp9:
            return 9;
        case DecodeCodec::Hevc: {
            const CodecLevelLimits* limits = FindHevcLevelLimits(info.levelTimesTen * 3);
            if (limits == nullptr) return 16;
            const std::uint64_t maxLumaPs = limits->maxDpbSize;
            const std::uint64_t size = static_cast<std::uint64_t>(info.width) * info.height;
            if (size > maxLumaPs * 3 / 4) return 6;
            if (size > maxLumaPs / 2) return 8;
            if (size > maxLumaPs / 4) return 12;
            return 16;
        }
        case DecodeCodec::H264: {
            const CodecLevelLimits* limits = FindH264LevelLimits(info.levelTimesTen);
            if (limits == nullptr) return 16;
            const std::uint64_t maxDpbMbs = limits->maxDpbSize;
            const std::uint64_t macroblocks =
                static_cast<std::uint64_t>((info.width + 15) / 16) * ((info.height + 15) / 16);
            if (maxDpbMbs < macroblocks) return 1;
            return static_cast<std::uint32_t>(std::min<std::uint64_t>(maxDpbMbs / macroblocks, 16));
        }
        default:
            return 0;
    }
}

std::uint64_t DecodedPictureBytes(const DecodeStreamInfo& info) {
    if (info.width == 0 || info.height == 0) return 0;
    const std::uint64_t luma = static_cast<std::uint64_t>(info.width) * info.height;
    const std::uint64_t chromaFactor = info.chromaFormat == 444 ? 4 : info.chromaFormat == 422 ? 2 : 1;
    const std::uint64_t bytes = luma + luma * chromaFactor / 2;
    return info.bitDepth > 8 ? bytes * 2 : bytes;
}

DecodeAdmission::Decision DecodeAdmission::WouldAdmit(const DecodeSessionRequest& request) const {
    Decision decision;
    const std::uint32_t buffer = WorstCaseDecodedPictureBuffer(request.stream);
    const std::uint64_t pictureBytes = DecodedPictureBytes(request.stream);
    if (request.stream.width == 0 || request.stream.height == 0 || buffer == 0 || pictureBytes == 0) {
        decision.outcome = DecodeAdmissionOutcome::RefusedUnknownStream;
        decision.message =
            L"The stream's codec and size are not known, so the decoder's memory cannot be reserved before "
            L"opening it.";
        return decision;
    }
    decision.decodedPictureBuffer = buffer;
    decision.pictures = buffer + request.extraPictures + 2;
    decision.bytes = pictureBytes * decision.pictures;
    decision.load = request.load;
    if (capacity_.memoryBytes != 0 && capacity_.memoryBytes < decision.bytes + reservedBytes_) {
        decision.outcome = DecodeAdmissionOutcome::RefusedMemory;
        decision.message =
            L"There is not enough decode memory left for this source at its size. Close another source, or "
            L"let "
            L"the optimized version finish and play that.";
    } else if (capacity_.load > 0 && request.load > 0 && capacity_.load < request.load + reservedLoad_) {
        decision.outcome = DecodeAdmissionOutcome::RefusedCapacity;
        decision.message =
            L"This adapter's video decoder is already committed to as much as it can decode in real time. "
            L"Another source at this size would make both play late.";
    } else {
        decision.outcome = DecodeAdmissionOutcome::Admitted;
    }
    return decision;
}

DecodeAdmission::Decision DecodeAdmission::Admit(const DecodeSessionRequest& request) {
    Decision decision = WouldAdmit(request);
    if (decision.outcome != DecodeAdmissionOutcome::Admitted) return decision;
    decision.reservationId = nextId_++;
    reservations_.push_back({decision.reservationId, decision.bytes, decision.load});
    reservedBytes_ += decision.bytes;
    reservedLoad_ += decision.load;
    return decision;
}

void DecodeAdmission::Release(std::uint64_t reservationId) {
    if (reservationId == 0) return;
    auto found = std::find_if(reservations_.begin(), reservations_.end(),
                              [&](const Reservation& r) { return r.id == reservationId; });
    if (found == reservations_.end()) return;
    reservedBytes_ -= std::min(reservedBytes_, found->bytes);
    reservedLoad_ -= found->load;
    reservations_.erase(found);
}

}  // namespace kvr::media
