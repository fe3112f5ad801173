#pragma once

#include <cstdint>

#include "editor/project/Effect.h"

namespace kvr::project {

// True when the effect leaves the picture unchanged at the timeline time, so rendering may skip it. Disabled
// and sound effects are identities; an effect missing a parameter its test reads is not.
bool IsVideoEffectIdentityAt(const Effect& effect, std::int64_t time);

// A dimensionless estimate of the effect's GPU work at the time; 0 for an identity.
double VideoEffectCompositeCost(const Effect& effect, std::int64_t time);

// True when the effect's picture changes with time by itself (noise, flicker, drift, shake), so a picture
// cached at one time cannot stand for another.
bool VideoEffectRendersFromTimelineTime(const Effect& effect, std::int64_t time);

}  // namespace kvr::project
