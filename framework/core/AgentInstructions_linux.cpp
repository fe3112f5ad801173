#include <system_error>

#include "framework/core/AgentInstructions.h"

namespace vy::detail {

// The data folder's usual place under the XDG rules, written for people to read.
const AgentInstructionsPlatform& CurrentAgentInstructionsPlatform() {
    static constexpr AgentInstructionsPlatform kLinux{L"Linux", L"~/.local/share/"};
    return kLinux;
}

std::filesystem::path RunningExecutablePath() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable;
}

}  // namespace vy::detail
