#pragma once

namespace vy::platform {

// Scheduling class of the calling thread only. A change the system refuses is ignored:
// an unprivileged thread cannot take back priority it once gave up.
void SetCurrentThreadInteractivePriority();
void SetCurrentThreadNormalPriority();
void SetCurrentThreadUtilityPriority();
void SetCurrentThreadBackgroundPriority();

}  // namespace vy::platform
