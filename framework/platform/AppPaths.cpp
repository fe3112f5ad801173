#include "framework/platform/AppPaths.h"

#include <cstdlib>

namespace vy::platform {

bool AppSandboxActive() {
    const char* container = std::getenv("APP_SANDBOX_CONTAINER_ID");
    return container && *container;
}

}  // namespace vy::platform
