#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "editor/engine/AudioClipMix.h"
#include "framework/core/Curve.h"

namespace kvr::engine {

// Up to eight live patches (gain, pan, fade lengths) keyed by clip id, passed from one writer (the
// interface thread) to one reader (the render thread) without locks. The reader never blocks or
// allocates. Every word both sides touch is accessed atomically, and the key storage is reserved at
// construction and never freed or moved, so a reader racing a writer reads stale words, never freed
// memory; the slot's sequence tells it to try again.
class LiveMixPatchBank {
public:
    static constexpr int kSlots = 8;

    LiveMixPatchBank();
    LiveMixPatchBank(const LiveMixPatchBank&) = delete;
    LiveMixPatchBank& operator=(const LiveMixPatchBank&) = delete;

    // Writer. False for id 0, when all eight slots hold other clips, or when a curve has more than
    // kLiveMixMaxKeys keys; the clip then keeps its plan values.
    bool Publish(std::uint64_t clipId, const vy::Curve& gain, const vy::Curve& pan, std::int64_t fadeIn,
                 std::int64_t fadeOut);
    // Writer. Empties every slot; frees nothing.
    void ClearAll();
    // Writer. Occupied slots; with `ids` (room for kSlots), their clip ids in slot order.
    int OccupiedClipIds(std::uint64_t* ids) const;

    // Reader. The clip's patch copied into the scratch, or null when there is none or it kept changing.
    const OverlayScratch* Find(std::uint64_t clipId, OverlayScratch* scratch) const;
    // Reader. Some slot holds a consistent patch for this clip.
    bool HasSlot(std::uint64_t clipId) const;

private:
    // A curve whose words both threads touch: the key array has its full size from construction on.
    struct SharedCurve {
        std::atomic<double> constant{0.0};
        std::atomic<std::uint32_t> count{0};
        std::vector<vy::Keyframe> keys;
    };
    struct Record {
        std::atomic<std::uint64_t> clipId{0};
        std::atomic<std::int64_t> fadeIn{0};
        std::atomic<std::int64_t> fadeOut{0};
    };
    struct Slot {
        // Odd while being written; every write adds 2.
        std::atomic<std::uint32_t> sequence{0};
        // The current record, 0 or 1.
        std::atomic<std::int32_t> active{0};
        std::array<Record, 2> records;
        std::array<SharedCurve, 2> gainCurves;
        std::array<SharedCurve, 2> panCurves;
    };

    static void Store(SharedCurve& to, const vy::Curve& from);
    static void Load(const SharedCurve& from, vy::Curve& to);
    // The record a reader may copy from, with the sequence it saw; null when the slot has no such clip.
    const Record* Readable(const Slot& slot, std::uint64_t clipId, std::uint32_t* sequence, int* index) const;

    std::array<Slot, kSlots> slots_;
};

}  // namespace kvr::engine
