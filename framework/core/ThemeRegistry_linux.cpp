#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "framework/core/ThemeRegistry.h"

namespace vy {

// Omarchy keeps its own configuration and themes in this folder of the user's data.
bool RunningOnOmarchy() {
    static const bool omarchy = [] {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return false;
        std::error_code error;
        return std::filesystem::is_directory(std::filesystem::path(home) / ".local/share/omarchy", error);
    }();
    return omarchy;
}

}  // namespace vy
