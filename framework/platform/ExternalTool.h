#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vy::platform {

using ExternalToolOutputHandler = std::function<void(const char* bytes, size_t count)>;

struct ExternalToolRequest {
    std::filesystem::path executable;
    std::vector<std::wstring> arguments;
    // Empty: the child starts in our current folder.
    std::filesystem::path workingDirectory;
    // Polled on the running thread; true kills the child.
    std::function<bool()> cancelRequested;
    // 0 or less: no limit.
    int64_t timeoutMs = 0;
    uint64_t maxOutputBytes = 0;
    // When set, standard output goes here alone and the captured stream is standard error only.
    ExternalToolOutputHandler onStdout;
    // Sees every chunk of the captured stream, before the cap applies.
    ExternalToolOutputHandler onOutput;
};

struct ExternalToolResult {
    bool started = false;
    bool cancelled = false;
    bool timedOut = false;
    // The exit status, or 128 plus the signal that ended the child; -1 until known.
    int32_t exitCode = -1;
    std::string output;
};

bool IsExecutableFile(const std::filesystem::path& path);

// Existing executable files that could be the named tool, each once, best first.
std::vector<std::filesystem::path> ExternalToolCandidates(
    std::wstring_view name, const std::filesystem::path& explicitPath,
    const std::vector<std::filesystem::path>& extraCandidates);
std::optional<std::filesystem::path> FindExternalTool(
    std::wstring_view name, const std::filesystem::path& explicitPath,
    const std::vector<std::filesystem::path>& extraCandidates);

// Runs the program without a shell and blocks until it has ended and been waited for.
ExternalToolResult RunExternalTool(const ExternalToolRequest& request);

// Starts the program and leaves it running; it is reaped when it ends.
bool LaunchExternalTool(const std::filesystem::path& executable, const std::vector<std::wstring>& arguments,
                        const std::filesystem::path& workingDirectory);

}  // namespace vy::platform
