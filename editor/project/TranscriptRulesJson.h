#pragma once

#include "editor/project/Transcript.h"
#include "framework/platform/Json.h"

namespace kvr::project {

// The six rules as one JSON object, as export settings keep them beside a sequence.
vy::platform::Json TranscriptRulesSnapshotToJson(const TranscriptRules& rules);

}  // namespace kvr::project
