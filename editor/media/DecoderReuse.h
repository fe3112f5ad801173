#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>

namespace kvr::media {

// One open decoder offered for reuse.
struct DecoderReuseCandidate {
    std::uint64_t key = 0;    // the owner's map key or pool slot
    bool usable = false;      // open (for the pool: on the same graphics device)
    bool sameSource = false;  // its source identity equals the wanted one
    bool claimed = false;     // another layer of the frame being rendered owns it
    const std::filesystem::path* path = nullptr;
    std::int64_t nextPosition = std::numeric_limits<std::int64_t>::min();  // minimum: unknown
    std::int64_t heldStart = std::numeric_limits<std::int64_t>::min();     // minimum: no held frame
    std::int64_t heldEnd = std::numeric_limits<std::int64_t>::min();
    std::uint64_t lastUsed = 0;  // smaller is older
};

// The index of the candidate to reuse for the path at the target time, or -1: one whose held frame covers
// the target, else the nearest positioned at or before it within the window, else any matching one.
int ChooseDecoderToReuse(std::span<const DecoderReuseCandidate> candidates, const std::filesystem::path& path,
                         std::int64_t target, std::int64_t window);

}  // namespace kvr::media
