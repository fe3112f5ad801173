#include "editor/gfx/transitions/TransitionPool.h"

#include "editor/project/Saturating.h"

namespace kvr::gfx {
namespace {

constexpr std::uint64_t kStaleAfter = 30;
constexpr std::size_t kNone = ~std::size_t{0};

bool InUse(const TransitionPoolSlot& slot) {
    return slot.lastUsed != 0;
}

}  // namespace

TransitionPoolGrant TransitionPool::Acquire(const std::string& key, int width, int height,
                                            unsigned capabilities, unsigned long long bytes) {
    // Acquire never advances the clock, so every grant of one program frame carries the same stamp.
    if (clock == 0) clock = 1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        TransitionPoolSlot& slot = slots[i];
        if (InUse(slot) && slot.key == key && slot.width == width && slot.height == height &&
            slot.capabilities == capabilities) {
            slot.bytes = bytes;
            slot.lastUsed = clock;
            return {i, false, {}};
        }
    }
    // The least recently used in-use slot other than `except`; ties go to the lower number.
    const auto oldest = [&](std::size_t except) {
        std::size_t found = kNone;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (i == except || !InUse(slots[i])) continue;
            if (found == kNone || slots[i].lastUsed < slots[found].lastUsed) found = i;
        }
        return found;
    };
    TransitionPoolGrant grant;
    grant.created = true;
    std::size_t chosen = kNone;
    for (std::size_t i = 0; i < slots.size() && chosen == kNone; ++i) {
        if (!InUse(slots[i])) chosen = i;
    }
    if (chosen == kNone) {
        chosen = oldest(kNone);
        Clear(chosen);
        grant.evicted.push_back(chosen);
    }
    std::uint64_t total = bytes;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i != chosen) total = project::detail::SaturatingAddUnsigned(total, slots[i].bytes);
    }
    while (total > kTransitionMemoryBudget) {
        const std::size_t victim = oldest(chosen);
        if (victim == kNone) break;
        total -= slots[victim].bytes;
        Clear(victim);
        grant.evicted.push_back(victim);
    }
    slots[chosen] = {key, width, height, capabilities, bytes, clock};
    grant.slot = chosen;
    return grant;
}

std::vector<std::uint64_t> TransitionPool::Step() {
    if (clock == 0) clock = 1;
    ++clock;
    std::vector<std::uint64_t> stale;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (InUse(slots[i]) && clock - slots[i].lastUsed > kStaleAfter) stale.push_back(i);
    }
    return stale;
}

std::uint64_t TransitionPool::ResidentBytes() const {
    std::uint64_t total = 0;
    for (const TransitionPoolSlot& slot : slots) {
        if (InUse(slot)) total = project::detail::SaturatingAddUnsigned(total, slot.bytes);
    }
    return total;
}

std::uint64_t TransitionPool::ResidentSlots() const {
    std::uint64_t count = 0;
    for (const TransitionPoolSlot& slot : slots) count += InUse(slot) ? 1 : 0;
    return count;
}

void TransitionPool::Clear(unsigned long slot) {
    if (slot >= slots.size()) return;
    slots[slot] = TransitionPoolSlot{};
}

}  // namespace kvr::gfx
