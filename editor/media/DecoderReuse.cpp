#include "editor/media/DecoderReuse.h"

namespace kvr::media {

int ChooseDecoderToReuse(std::span<const DecoderReuseCandidate> candidates, const std::filesystem::path& path,
                         std::int64_t target, std::int64_t window) {
    constexpr std::int64_t kUnknown = std::numeric_limits<std::int64_t>::min();
    int covering = -1, ahead = -1, fallback = -1;
    std::uint64_t aheadDistance = 0;
    for (int i = 0; i < static_cast<int>(candidates.size()); ++i) {
        const DecoderReuseCandidate& c = candidates[static_cast<size_t>(i)];
        if (!c.usable || !c.sameSource || c.claimed || !c.path || *c.path != path) continue;
        auto older = [&](int best) {
            return best < 0 || c.lastUsed < candidates[static_cast<size_t>(best)].lastUsed;
        };
        if (c.heldStart != kUnknown && c.heldStart <= target && target < c.heldEnd) {
            if (older(covering)) covering = i;
            continue;
        }
        if (c.nextPosition != kUnknown && target >= c.nextPosition && window >= 0) {
            // Unsigned, so that the full 64-bit span cannot overflow.
            const std::uint64_t distance =
                static_cast<std::uint64_t>(target) - static_cast<std::uint64_t>(c.nextPosition);
            if (distance <= static_cast<std::uint64_t>(window)) {
                if (ahead < 0 || distance < aheadDistance || (distance == aheadDistance && older(ahead))) {
                    ahead = i;
                    aheadDistance = distance;
                }
                continue;
            }
        }
        if (older(fallback)) fallback = i;
    }
    if (covering >= 0) return covering;
    if (ahead >= 0) return ahead;
    return fallback;
}

}  // namespace kvr::media
