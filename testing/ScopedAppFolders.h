#pragma once

#include "testing/ScopedAppInfo.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <filesystem>

namespace kvr::testing {

// The editor's application information with every application folder inside a fresh temporary
// folder, so that nothing a test does reaches the user's own folders.
class ScopedAppFolders {
public:
    const std::filesystem::path& root() const { return dir_.path(); }
    // The data folder ResolveAppPaths answers while this object lives.
    std::filesystem::path dataDirectory() const { return dir_ / "data"; }

private:
    ScopedAppInfo info_;
    TempDir dir_;
    ScopedEnv dataHome_{"XDG_DATA_HOME", (dir_ / "xdg-data").string()};
    ScopedEnv cacheHome_{"XDG_CACHE_HOME", (dir_ / "xdg-cache").string()};
    ScopedEnv dataOverride_{"KVR_DATA_DIR", (dir_ / "data").string()};
};

}  // namespace kvr::testing
