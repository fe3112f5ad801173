#include <filesystem>

namespace vy::platform {

// Linux has no per-volume item-replacement folder service; sandboxed staging falls back to the
// application's temporary folder, and the commit moves the file across volumes when it must.
std::filesystem::path RequestItemReplacementDirectory(const std::filesystem::path&) {
    return {};
}

}  // namespace vy::platform
