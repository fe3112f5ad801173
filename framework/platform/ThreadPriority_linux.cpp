#include "framework/platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace vy::platform {
namespace {

// Nice values are per thread on Linux. Interactive and normal share 0 because an
// unprivileged thread may not go below it.
constexpr int kInteractiveNice = 0;
constexpr int kNormalNice = 0;
constexpr int kUtilityNice = 4;
constexpr int kBackgroundNice = 10;

void SetCurrentThreadNice(int nice) {
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

}  // namespace

void SetCurrentThreadInteractivePriority() {
    SetCurrentThreadNice(kInteractiveNice);
}
void SetCurrentThreadNormalPriority() {
    SetCurrentThreadNice(kNormalNice);
}
void SetCurrentThreadUtilityPriority() {
    SetCurrentThreadNice(kUtilityNice);
}
void SetCurrentThreadBackgroundPriority() {
    SetCurrentThreadNice(kBackgroundNice);
}

}  // namespace vy::platform
