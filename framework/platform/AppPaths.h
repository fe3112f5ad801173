#pragma once

#include <filesystem>
#include <optional>

namespace vy::platform {

// Every folder and file of the application that other code stores something in.
struct AppPaths {
    std::filesystem::path dataDirectory;
    std::filesystem::path cacheDirectory;
    std::filesystem::path tempDirectory;
    std::filesystem::path resourceDirectory;
    std::filesystem::path libraryFile;
    std::filesystem::path settingsFile;
    std::filesystem::path workspacesFile;
    std::filesystem::path workspaceStoreFile;
    std::filesystem::path folderAccessFile;
    std::filesystem::path logFile;
    std::filesystem::path autosaveDirectory;
    std::filesystem::path peaksDirectory;
    std::filesystem::path filmstripsDirectory;
    std::filesystem::path proxiesDirectory;
    std::filesystem::path previewsDirectory;
};

// Recomputed on every call from the environment and the installed application information; missing
// folders are created again. Empty when any folder cannot be found or created.
std::optional<AppPaths> ResolveAppPaths();

std::filesystem::path UserVideosDirectory();
std::filesystem::path UserDesktopDirectory();
std::filesystem::path UserDocumentsDirectory();

bool AppSandboxActive();

}  // namespace vy::platform
