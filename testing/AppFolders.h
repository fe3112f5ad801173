#pragma once

#include <filesystem>
#include <optional>

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

namespace kvr::testing {

// Points the application's data, cache and temporary folders into a fresh temporary folder for the
// object's life, so code that resolves the application folders never writes into the user's home.
class ScopedAppFolders {
public:
    ScopedAppFolders() { std::filesystem::create_directories(root_ / "tmp"); }
    const std::filesystem::path& root() const { return root_.path(); }

private:
    TempDir root_;
    ScopedEnv tmp_{"TMPDIR", (root_ / "tmp").string()};
    ScopedEnv data_{"XDG_DATA_HOME", (root_ / "data").string()};
    ScopedEnv cache_{"XDG_CACHE_HOME", (root_ / "cache").string()};
    ScopedEnv kvrOverride_{"KVR_DATA_DIR", std::nullopt};
    ScopedEnv vyntrelOverride_{"VYNTREL_DATA_DIR", std::nullopt};
};

}  // namespace kvr::testing
