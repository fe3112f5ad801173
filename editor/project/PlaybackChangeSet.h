#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace kvr::project {

// A half-open range [start, end) of one sequence's timeline; the full tick range means the whole
// sequence.
struct PlaybackChangeRange {
    std::uint64_t sequenceId = 0;
    std::int64_t start = std::numeric_limits<std::int64_t>::min();
    std::int64_t end = std::numeric_limits<std::int64_t>::max();

    bool operator==(const PlaybackChangeRange&) const = default;
};

// What an edit changed for playback, so that only that is rendered again.
struct PlaybackChangeSet {
    static constexpr std::size_t kMaxRanges = 64;

    bool all = false;  // anything in the project may have changed; ranges are then empty
    std::vector<PlaybackChangeRange> ranges;  // at most kMaxRanges

    // Adds what another set changed: ranges of one sequence that overlap or touch become one, and a
    // set that would pass kMaxRanges becomes all.
    void Merge(const PlaybackChangeSet& other);

    bool operator==(const PlaybackChangeSet&) const = default;
};

}  // namespace kvr::project
