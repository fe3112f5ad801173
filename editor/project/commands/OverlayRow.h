#pragma once

#include <cstdint>
#include <vector>

#include "editor/project/Project.h"

namespace kvr::project::command_detail {

// The span [start, start + duration); a duration below 1 occupies nothing.
struct TickRange {
    std::int64_t start = 0;
    std::int64_t duration = 0;

    bool operator==(const TickRange&) const = default;
};

// The video track an overlay (a title, a graphic) for the ranges goes on: the active video track when it
// lies above everything that occupies them, else the lowest unlocked track above, else a new top track.
// A bottom track holding anything but titles counts as occupied. Never null.
Track* ResolveOverlayRow(Project& project, Sequence& sequence, const std::vector<TickRange>& ranges);

}  // namespace kvr::project::command_detail
