#include "framework/platform/ExternalTool.h"

#include "framework/base/Text.h"
#include "framework/platform/AppPaths.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include <unistd.h>

namespace vy::platform {
namespace fs = std::filesystem;

namespace {

// Folders where package managers put tools that a desktop session's PATH often lacks.
constexpr const char* kFixedToolFolders[] = {"/usr/local/bin", "/usr/bin"};

void AddCandidate(std::vector<fs::path>& list, const fs::path& path) {
    if (path.empty() || !IsExecutableFile(path)) return;
    fs::path normal = path.lexically_normal();
    if (std::find(list.begin(), list.end(), normal) == list.end()) list.push_back(std::move(normal));
}

}  // namespace

bool IsExecutableFile(const fs::path& path) {
    if (path.empty()) return false;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status)) return false;
    return ::access(path.c_str(), X_OK) == 0;
}

std::vector<fs::path> ExternalToolCandidates(std::wstring_view name, const fs::path& explicitPath,
                                             const std::vector<fs::path>& extraCandidates) {
    std::vector<fs::path> list;
    AddCandidate(list, explicitPath);
    const std::string utf8Name = vy::ToUtf8(name);
    if (const char* pathVariable = std::getenv("PATH")) {
        std::string_view rest(pathVariable);
        while (true) {
            const size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            if (!entry.empty()) AddCandidate(list, fs::path(entry) / utf8Name);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    if (const auto paths = ResolveAppPaths()) AddCandidate(list, paths->resourceDirectory / utf8Name);
    for (const char* folder : kFixedToolFolders) AddCandidate(list, fs::path(folder) / utf8Name);
    for (const fs::path& extra : extraCandidates) AddCandidate(list, extra);
    return list;
}

std::optional<fs::path> FindExternalTool(std::wstring_view name, const fs::path& explicitPath,
                                         const std::vector<fs::path>& extraCandidates) {
    std::vector<fs::path> list = ExternalToolCandidates(name, explicitPath, extraCandidates);
    if (list.empty()) return std::nullopt;
    return std::move(list.front());
}

}  // namespace vy::platform
