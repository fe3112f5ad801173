#pragma once

#include <cstdint>

#include "editor/project/PlaybackChangeSet.h"
#include "editor/project/Project.h"

namespace kvr::project {

// Narrows an edit's playback changes to what one viewer, showing one sequence with whatever it
// nests, has to render again. Never sets the everything flag: the whole viewed sequence is one full
// range. The walk over nested sequences is bounded; past a bound the whole sequence counts as changed.
PlaybackChangeSet ChangesForViewer(const Project& project, std::uint64_t viewerSequenceId,
                                   const PlaybackChangeSet& changes);

}  // namespace kvr::project
