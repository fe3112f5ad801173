#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvr::media {

struct MediaResidencyRequest {
    std::uint64_t ramCacheBytes = 0;
    std::uint64_t gpuFrameBytes = 0;  // 0: automatic
    std::uint64_t decoderPoolBytes = 0;
    std::uint64_t gpuWorkingSetBytes = 0;    // 0: not known
    std::uint64_t installedMemoryBytes = 0;  // 0: not known
    bool unifiedMemory = false;
};

struct MediaResidencyBudgets {
    std::uint64_t ramCacheBytes = 0;
    std::uint64_t gpuFrameBytes = 0;
    std::uint64_t decoderPoolBytes = 0;
    bool unifiedMemory = false;
};

struct MediaResidencyVerdict {
    bool usable = false;
    bool reduced = false;
    std::uint64_t installedBytes = 0;
    std::uint64_t allowedBytes = 0;
    std::uint64_t askedBytes = 0;
};

// What the caches charge for a picture without a pixel buffer: 4 bytes a pixel, else 4:2:0 at 8 bits.
std::uint64_t EstimateVideoFrameBytes(std::int32_t width, std::int32_t height, bool fourBytesPerPixel);
// Frames the playback queues run ahead for a budget, 4 to 48.
int PlaybackRunDepthForBudget(std::uint64_t budgetBytes, std::int32_t width, std::int32_t height);
MediaResidencyBudgets ResolveMediaResidency(const MediaResidencyRequest& request,
                                            MediaResidencyVerdict* verdict = nullptr);

enum class DecodeCodec : std::uint32_t { Unknown = 0, H264 = 1, Hevc = 2, Av1 = 3, Vp9 = 4 };
const char* DecodeCodecName(DecodeCodec codec);

enum class DecodeAdmissionOutcome : std::uint32_t {
    Admitted = 0,
    RefusedMemory = 1,
    RefusedCapacity = 2,
    RefusedUnknownStream = 3
};
const char* DecodeAdmissionOutcomeName(DecodeAdmissionOutcome outcome);

struct DecodeStreamInfo {
    DecodeCodec codec = DecodeCodec::Unknown;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t levelTimesTen = 0;
    std::uint32_t bitDepth = 8;
    std::uint32_t chromaFormat = 420;  // 420, 422 or 444
};

struct DecodeSessionRequest {
    DecodeStreamInfo stream;
    std::uint32_t extraPictures = 0;  // pictures the caller holds besides the decoder's own
    double load = 0;                  // real-time load, in the capacity's unit
};

struct DecodeCapacity {
    std::uint64_t memoryBytes = 0;  // 0: unlimited
    double load = 0;                // 0 or less: unlimited
};

bool DecodeCodecUsesLevel(DecodeCodec codec);
// The level as FFmpeg reports it, in tenths (HEVC reports thirtieths).
std::uint32_t LevelTimesTenFromCodecLevel(DecodeCodec codec, int level);
// Reference pictures a conforming stream may hold at its level and size.
std::uint32_t WorstCaseDecodedPictureBuffer(const DecodeStreamInfo& info);
std::uint64_t DecodedPictureBytes(const DecodeStreamInfo& info);

// A hardware decoder's memory and real-time capacity, reserved per session before it opens. No lock of
// its own: its owner guards it.
class DecodeAdmission {
public:
    struct Decision {
        DecodeAdmissionOutcome outcome = DecodeAdmissionOutcome::RefusedUnknownStream;
        std::uint32_t pictures = 0;
        std::uint32_t decodedPictureBuffer = 0;
        std::uint64_t bytes = 0;
        double load = 0;
        std::wstring message;  // empty when admitted
        std::uint64_t reservationId = 0;
    };

    explicit DecodeAdmission(const DecodeCapacity& capacity) : capacity_(capacity) {}

    void SetCapacity(const DecodeCapacity& capacity) { capacity_ = capacity; }
    const DecodeCapacity& Capacity() const { return capacity_; }
    Decision WouldAdmit(const DecodeSessionRequest& request) const;
    Decision Admit(const DecodeSessionRequest& request);
    void Release(std::uint64_t reservationId);
    std::uint64_t ReservedBytes() const { return reservedBytes_; }
    double ReservedLoad() const { return reservedLoad_; }

private:
    struct Reservation {
        std::uint64_t id = 0;
        std::uint64_t bytes = 0;
        double load = 0;
    };

    DecodeCapacity capacity_;
    std::vector<Reservation> reservations_;
    std::uint64_t reservedBytes_ = 0;
    double reservedLoad_ = 0;
    std::uint64_t nextId_ = 1;
};

}  // namespace kvr::media
