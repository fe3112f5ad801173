#include <unistd.h>

#include "framework/platform/CrashReporting.h"

namespace vy::platform::crash {

uint64_t CurrentThreadIdentifier() {
    const pid_t id = ::gettid();
    return id > 0 ? static_cast<uint64_t>(id) : 0;
}

}  // namespace vy::platform::crash
