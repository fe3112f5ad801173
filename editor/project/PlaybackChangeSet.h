#pragma once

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
    bool all = false;  // anything in the project may have changed; ranges are then empty
    std::vector<PlaybackChangeRange> ranges;

    bool operator==(const PlaybackChangeSet&) const = default;
};

}  // namespace kvr::project
