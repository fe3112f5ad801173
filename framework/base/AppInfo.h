#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vy {

// Everything product-specific that framework code needs, installed once at start-up.
struct AppInfo {
    std::wstring windowClassName = L"VY.Window";
    // Names the data folder and crash files; upper-cased it prefixes environment variables.
    std::wstring shortName = L"Vyntrel";
    std::wstring displayName = L"Vyntrel";
    std::unordered_map<int32_t, std::wstring> imageResources;
    std::wstring settingsFileName = L"settings.json";
    std::wstring workspacesFileName = L"workspaces.json";
    std::wstring libraryFileName = L"library.json";
    std::string folderGrantKey = "VYFOLDERGRANTS";
    std::string applicationId = "vy";
    std::string version = "0.1.0";
    std::string agentInstructions;

    AppInfo() = default;
    AppInfo(const AppInfo&) = default;
    AppInfo& operator=(const AppInfo&) = default;
    // A move leaves the source's strings empty, not merely unspecified.
    AppInfo(AppInfo&& other) noexcept;
    AppInfo& operator=(AppInfo&& other) noexcept;
};

// Install from the main thread before other threads read; later reads take no lock.
void SetAppInfo(AppInfo info);
const AppInfo& GetAppInfo();

// Name of the image carried in the program for an id; empty when unknown.
std::wstring BundleImageName(int32_t id);

}  // namespace vy
