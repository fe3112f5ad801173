#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvr::gfx {

struct TransitionPoolSlot {
    std::string key;  // package id
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t capabilities = 0;
    std::uint64_t bytes = 0;
    std::uint64_t lastUsed = 0;  // 0 = free
};

struct TransitionPoolGrant {
    std::uint64_t slot = 0;
    bool created = false;                // the slot's GPU resources must be built
    std::vector<std::uint64_t> evicted;  // emptied slots whose GPU resources must be released
};

inline constexpr std::uint64_t kTransitionMemoryBudget = 256ull << 20;

// GPU resources of recently drawn packages: four slots, least recently used out, 256 MiB by its own count.
// The clock advances once per program frame.
struct TransitionPool {
    // Never refuses: evicts until the budget holds, and grants even when it cannot.
    TransitionPoolGrant Acquire(const std::string& key, int width, int height, unsigned capabilities,
                                unsigned long long bytes);
    // Advances the clock; the in-use slots idle for more than 30 steps, which the caller clears.
    std::vector<std::uint64_t> Step();
    std::uint64_t ResidentBytes() const;
    std::uint64_t ResidentSlots() const;
    // Slots above 3 are ignored.
    void Clear(unsigned long slot);

    std::array<TransitionPoolSlot, 4> slots;
    std::uint64_t clock = 0;
};

}  // namespace kvr::gfx
