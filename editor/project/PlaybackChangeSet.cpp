#include "editor/project/PlaybackChangeSet.h"

#include <algorithm>

namespace kvr::project {

void PlaybackChangeSet::Merge(const PlaybackChangeSet& other) {
    if (all) return;
    if (other.all || other.ranges.size() > kMaxRanges) {
        all = true;
        ranges.clear();
        return;
    }
    for (PlaybackChangeRange range : other.ranges) {
        bool absorbed = true;
        while (absorbed) {
            absorbed = false;
            for (auto it = ranges.begin(); it != ranges.end(); ++it) {
                if (it->sequenceId == range.sequenceId && it->end >= range.start && range.end >= it->start) {
                    range.start = std::min(range.start, it->start);
                    range.end = std::max(range.end, it->end);
                    ranges.erase(it);
                    absorbed = true;
                    break;
                }
            }
        }
        if (ranges.size() == kMaxRanges) {
            all = true;
            ranges.clear();
            return;
        }
        ranges.push_back(range);
    }
}

}  // namespace kvr::project
