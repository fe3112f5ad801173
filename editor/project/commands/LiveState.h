#pragma once

#include "editor/project/OperationalMedia.h"
#include "editor/project/Project.h"

// Undo and redo put back snapshots; these keep what changed outside the history since (track
// targeting, active tracks, what background work learned about media) wherever the command itself
// left it alone: restored equals other, and live differs.
namespace kvr::project::command_detail {

void KeepLiveTrackChoices(Project& restored, const Project& other, const Project& live);
void KeepLiveTrackChoices(Sequence& restored, const Sequence& other, const Sequence& live);
bool LiveTrackChoicesDiffer(const Sequence& restored, const Sequence& other, const Sequence& live);
void KeepLiveOperationalMedia(Project& restored, const Project& other, const Project& live);

}  // namespace kvr::project::command_detail
