#include "editor/engine/LiveMixPatchBank.h"

#include <algorithm>

namespace kvr::engine {

namespace {

constexpr int kFindAttempts = 8;

template <typename T>
void StoreWord(T& word, T value) {
    std::atomic_ref<T>(word).store(value, std::memory_order_relaxed);
}

// atomic_ref needs a mutable object even to load; the reader never stores through it.
template <typename T>
T LoadWord(const T& word) {
    return std::atomic_ref<T>(const_cast<T&>(word)).load(std::memory_order_relaxed);
}

}  // namespace

LiveMixPatchBank::LiveMixPatchBank() {
    for (Slot& slot : slots_) {
        for (SharedCurve& curve : slot.gainCurves) curve.keys.resize(kLiveMixMaxKeys);
        for (SharedCurve& curve : slot.panCurves) curve.keys.resize(kLiveMixMaxKeys);
    }
}

void LiveMixPatchBank::Store(SharedCurve& to, const vy::Curve& from) {
    to.constant.store(from.constant, std::memory_order_relaxed);
    for (std::size_t i = 0; i < from.keys.size(); ++i) {
        const vy::Keyframe& key = from.keys[i];
        vy::Keyframe& into = to.keys[i];
        StoreWord(into.time, key.time);
        StoreWord(into.value, key.value);
        StoreWord(into.interpolation, key.interpolation);
        StoreWord(into.outHandleX, key.outHandleX);
        StoreWord(into.outHandleY, key.outHandleY);
        StoreWord(into.inHandleX, key.inHandleX);
        StoreWord(into.inHandleY, key.inHandleY);
    }
    to.count.store(static_cast<std::uint32_t>(from.keys.size()), std::memory_order_relaxed);
}

void LiveMixPatchBank::Load(const SharedCurve& from, vy::Curve& to) {
    to.constant = from.constant.load(std::memory_order_relaxed);
    // A torn count is caught by the sequence check; the bound keeps the copy inside both arrays.
    const std::uint32_t count = std::min(from.count.load(std::memory_order_relaxed), kLiveMixMaxKeys);
    to.keys.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const vy::Keyframe& key = from.keys[i];
        vy::Keyframe& into = to.keys[i];
        into.time = LoadWord(key.time);
        into.value = LoadWord(key.value);
        into.interpolation = LoadWord(key.interpolation);
        into.outHandleX = LoadWord(key.outHandleX);
        into.outHandleY = LoadWord(key.outHandleY);
        into.inHandleX = LoadWord(key.inHandleX);
        into.inHandleY = LoadWord(key.inHandleY);
    }
}

bool LiveMixPatchBank::Publish(std::uint64_t clipId, const vy::Curve& gain, const vy::Curve& pan,
                               std::int64_t fadeIn, std::int64_t fadeOut) {
    if (clipId == 0) return false;
    if (gain.keys.size() > kLiveMixMaxKeys || pan.keys.size() > kLiveMixMaxKeys) return false;
    Slot* chosen = nullptr;
    for (Slot& slot : slots_) {
        const int active = slot.active.load(std::memory_order_relaxed);
        if (slot.records[active].clipId.load(std::memory_order_relaxed) == clipId) {
            chosen = &slot;
            break;
        }
    }
    for (Slot& slot : slots_) {
        if (chosen != nullptr) break;
        const int active = slot.active.load(std::memory_order_relaxed);
        if (slot.records[active].clipId.load(std::memory_order_relaxed) == 0) chosen = &slot;
    }
    if (chosen == nullptr) return false;

    Slot& slot = *chosen;
    slot.sequence.fetch_add(1, std::memory_order_relaxed);
    // Keeps the record stores below after the odd sequence for a reader that sees them.
    std::atomic_thread_fence(std::memory_order_release);
    const int w = 1 - slot.active.load(std::memory_order_relaxed);
    Store(slot.gainCurves[w], gain);
    Store(slot.panCurves[w], pan);
    Record& record = slot.records[w];
    record.clipId.store(clipId, std::memory_order_relaxed);
    record.fadeIn.store(fadeIn, std::memory_order_relaxed);
    record.fadeOut.store(fadeOut, std::memory_order_relaxed);
    slot.active.store(w, std::memory_order_release);
    slot.sequence.fetch_add(1, std::memory_order_release);
    return true;
}

void LiveMixPatchBank::ClearAll() {
    for (Slot& slot : slots_) {
        slot.sequence.fetch_add(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (int i = 0; i < 2; ++i) {
            slot.records[i].clipId.store(0, std::memory_order_relaxed);
            slot.records[i].fadeIn.store(0, std::memory_order_relaxed);
            slot.records[i].fadeOut.store(0, std::memory_order_relaxed);
            for (SharedCurve* curve : {&slot.gainCurves[i], &slot.panCurves[i]}) {
                curve->constant.store(0.0, std::memory_order_relaxed);
                curve->count.store(0, std::memory_order_relaxed);
            }
        }
        slot.active.store(0, std::memory_order_release);
        slot.sequence.fetch_add(1, std::memory_order_release);
    }
}

int LiveMixPatchBank::OccupiedClipIds(std::uint64_t* ids) const {
    int found = 0;
    for (const Slot& slot : slots_) {
        const int active = slot.active.load(std::memory_order_acquire);
        if (active < 0 || active > 1) continue;
        const std::uint64_t id = slot.records[active].clipId.load(std::memory_order_acquire);
        if (id == 0) continue;
        if (ids != nullptr) ids[found] = id;
        ++found;
    }
    return found;
}

const LiveMixPatchBank::Record* LiveMixPatchBank::Readable(const Slot& slot, std::uint64_t clipId,
                                                           std::uint32_t* sequence, int* index) const {
    const std::uint32_t s = slot.sequence.load(std::memory_order_acquire);
    if ((s & 1u) != 0) return nullptr;
    const int active = slot.active.load(std::memory_order_acquire);
    if (active < 0 || active > 1) return nullptr;
    const Record& record = slot.records[active];
    if (record.clipId.load(std::memory_order_acquire) != clipId) return nullptr;
    *sequence = s;
    *index = active;
    return &record;
}

const OverlayScratch* LiveMixPatchBank::Find(std::uint64_t clipId, OverlayScratch* scratch) const {
    if (clipId == 0 || scratch == nullptr) return nullptr;
    for (int attempt = 0; attempt < kFindAttempts; ++attempt) {
        const Slot* found = nullptr;
        const Record* record = nullptr;
        std::uint32_t s = 0;
        int index = 0;
        for (const Slot& slot : slots_) {
            record = Readable(slot, clipId, &s, &index);
            if (record != nullptr) {
                found = &slot;
                break;
            }
        }
        if (found == nullptr) return nullptr;
        const SharedCurve& gain = found->gainCurves[index];
        const SharedCurve& pan = found->panCurves[index];
        if (gain.count.load(std::memory_order_relaxed) > kLiveMixMaxKeys ||
            pan.count.load(std::memory_order_relaxed) > kLiveMixMaxKeys) {
            return nullptr;
        }
        Load(gain, scratch->gainStore);
        Load(pan, scratch->panStore);
        const std::int64_t fadeIn = record->fadeIn.load(std::memory_order_relaxed);
        const std::int64_t fadeOut = record->fadeOut.load(std::memory_order_relaxed);
        // Orders the copy before the second look at the sequence.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (found->sequence.load(std::memory_order_acquire) != s) continue;
        scratch->clipId = clipId;
        scratch->fadeIn = fadeIn;
        scratch->fadeOut = fadeOut;
        scratch->gain = &scratch->gainStore;
        scratch->pan = &scratch->panStore;
        return scratch;
    }
    return nullptr;
}

bool LiveMixPatchBank::HasSlot(std::uint64_t clipId) const {
    if (clipId == 0) return false;
    for (const Slot& slot : slots_) {
        std::uint32_t s = 0;
        int index = 0;
        if (Readable(slot, clipId, &s, &index) == nullptr) continue;
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.sequence.load(std::memory_order_acquire) == s) return true;
    }
    return false;
}

}  // namespace kvr::engine
