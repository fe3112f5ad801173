#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vy {

// The Markdown a user hands to an AI agent so it can drive the running application over MCP. Built
// afresh on every call from the application information, the executable's folder and the data folder.
std::wstring BuildAgentInstructions();

// Stands in for the running executable's path; an empty path stands for one that cannot be read.
// Nothing restores the real executable.
void SetAgentInstructionsExecutableForTesting(std::optional<std::filesystem::path> executable);

namespace detail {

// What the operating system gives this Part; the Linux forms live in the platform file.
struct AgentInstructionsPlatform {
    const wchar_t* platformName;
    // Written before "<short product name>/automation-session.json" when the data folder is unknown.
    const wchar_t* dataFolderDisplayPrefix;
};
const AgentInstructionsPlatform& CurrentAgentInstructionsPlatform();
// The executable's path as the system reports it; empty when it cannot be read.
std::filesystem::path RunningExecutablePath();

}  // namespace detail

}  // namespace vy
