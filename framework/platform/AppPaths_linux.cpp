#include "framework/platform/AppPaths.h"

#include "framework/base/AppInfo.h"
#include "framework/base/Text.h"
#include "framework/platform/FileFacts.h"

#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace vy::platform {
namespace fs = std::filesystem;

namespace {

enum class UserFolderKind { Data, Cache };

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The XDG base folder of a kind; relative values are invalid by the XDG rules and ignored.
fs::path XdgBaseDirectory(UserFolderKind kind) {
    const char* variable = kind == UserFolderKind::Data ? "XDG_DATA_HOME" : "XDG_CACHE_HOME";
    fs::path configured = EnvironmentValue(variable);
    if (configured.is_absolute()) return configured;
    fs::path home = UserHomeDirectory();
    if (home.empty()) return {};
    return kind == UserFolderKind::Data ? home / ".local" / "share" : home / ".cache";
}

std::optional<fs::path> Directory(UserFolderKind kind, const fs::path& name) {
    fs::path base = XdgBaseDirectory(kind);
    if (base.empty()) return std::nullopt;
    fs::path folder = base / name;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) return std::nullopt;
    return folder;
}

// Installed as <prefix>/bin/<program> with resources in <prefix>/share/<name>; a program run from
// its build folder keeps its resources beside itself.
std::optional<fs::path> ResourceDirectory(const std::wstring& folderName) {
    std::error_code ec;
    fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec || executable.empty()) return std::nullopt;
    fs::path programFolder = executable.parent_path();
    fs::path installed = programFolder.parent_path() / "share" / vy::ToUtf8(vy::ToLower(folderName));
    if (fs::is_directory(installed, ec)) return installed;
    return programFolder;
}

// A folder named in the user's XDG user-dirs configuration, as the environment or the
// user-dirs.dirs file gives it; "$HOME/" prefixes are expanded.
fs::path XdgUserDirectory(const char* key) {
    std::string value = EnvironmentValue(key);
    if (value.empty()) {
        fs::path configHome = EnvironmentValue("XDG_CONFIG_HOME");
        if (!configHome.is_absolute()) {
            std::string home = EnvironmentValue("HOME");
            if (home.empty()) return {};
            configHome = fs::path(home) / ".config";
        }
        std::ifstream file(configHome / "user-dirs.dirs");
        const std::string prefix = std::string(key) + "=\"";
        for (std::string line; std::getline(file, line);) {
            if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') continue;
            value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        }
    }
    if (value.rfind("$HOME", 0) == 0) {
        std::string home = EnvironmentValue("HOME");
        if (home.empty()) return {};
        std::string_view rest = std::string_view(value).substr(5);
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        return rest.empty() ? fs::path(home) : fs::path(home) / rest;
    }
    fs::path folder = value;
    return folder.is_absolute() ? folder : fs::path();
}

fs::path UserFolder(const char* key, const char* fallbackName) {
    fs::path folder = XdgUserDirectory(key);
    if (!folder.empty()) return folder;
    fs::path home = UserHomeDirectory();
    return home.empty() ? fs::path() : home / fallbackName;
}

}  // namespace

std::optional<AppPaths> ResolveAppPaths() {
    const vy::AppInfo& info = vy::GetAppInfo();
    const std::wstring& folderName = info.shortName;
    const fs::path name = vy::ToUtf8(folderName);

    std::wstring overrideName;
    for (wchar_t c : folderName) overrideName.push_back(static_cast<wchar_t>(std::towupper(c)));
    const std::string overrideValue = EnvironmentValue((vy::ToUtf8(overrideName) + "_DATA_DIR").c_str());

    AppPaths paths;
    if (!overrideValue.empty()) {
        paths.dataDirectory = overrideValue;
        paths.cacheDirectory = paths.dataDirectory / "Cache";
    } else {
        std::optional<fs::path> data = Directory(UserFolderKind::Data, name);
        std::optional<fs::path> cache = Directory(UserFolderKind::Cache, name);
        if (!data || !cache) return std::nullopt;
        paths.dataDirectory = std::move(*data);
        paths.cacheDirectory = std::move(*cache);
    }

    std::error_code ec;
    fs::path systemTemp = fs::temp_directory_path(ec);
    if (ec || systemTemp.empty()) return std::nullopt;
    paths.tempDirectory = systemTemp / name;
    fs::create_directories(paths.tempDirectory, ec);
    if (ec || !fs::is_directory(paths.tempDirectory, ec)) return std::nullopt;

    std::optional<fs::path> resources = ResourceDirectory(folderName);
    if (!resources) return std::nullopt;
    paths.resourceDirectory = std::move(*resources);

    paths.libraryFile = paths.dataDirectory / vy::ToUtf8(info.libraryFileName);
    paths.settingsFile = paths.dataDirectory / vy::ToUtf8(info.settingsFileName);
    paths.workspacesFile = paths.dataDirectory / vy::ToUtf8(info.workspacesFileName);
    paths.workspaceStoreFile = paths.workspacesFile;
    paths.folderAccessFile = paths.dataDirectory / "folder-access.dat";
    paths.logFile = paths.dataDirectory / "startup.log";
    paths.autosaveDirectory = paths.dataDirectory / "Autosave";
    paths.peaksDirectory = paths.cacheDirectory / "peaks";
    paths.filmstripsDirectory = paths.cacheDirectory / "filmstrips";
    paths.proxiesDirectory = paths.cacheDirectory / "proxies";
    paths.previewsDirectory = paths.cacheDirectory / "previews";

    for (const fs::path* folder :
         {&paths.dataDirectory, &paths.cacheDirectory, &paths.autosaveDirectory, &paths.peaksDirectory,
          &paths.filmstripsDirectory, &paths.proxiesDirectory, &paths.previewsDirectory}) {
        fs::create_directories(*folder, ec);
        if (ec) return std::nullopt;
    }
    return paths;
}

fs::path UserVideosDirectory() {
    fs::path folder = XdgUserDirectory("XDG_VIDEOS_DIR");
    if (!folder.empty()) return folder;
    std::string home = EnvironmentValue("HOME");
    return home.empty() ? fs::path() : fs::path(home) / "Videos";
}

fs::path UserDesktopDirectory() {
    return UserFolder("XDG_DESKTOP_DIR", "Desktop");
}

fs::path UserDocumentsDirectory() {
    return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
}

}  // namespace vy::platform
