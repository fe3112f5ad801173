#include "framework/base/AppInfo.h"

#include <utility>
#include <vector>

namespace vy {
namespace {

template <typename S>
S Take(S& s) {
    S out = std::move(s);
    s.clear();
    return out;
}

const std::unordered_map<int32_t, std::wstring>& WallpaperImages() {
    static const auto table = [] {
        std::unordered_map<int32_t, std::wstring> t;
        auto add = [&](int32_t id, std::wstring name) {
            t.emplace(id + (id < 600 ? 20 : 100), name + L"-blur");
            t.emplace(id, std::move(name));
        };
        const wchar_t* first[] = {L"default", L"elegant-pink", L"machi", L"black", L"purple-studio",
                                  L"prism", L"emo", L"light", L"light-pink", L"win31", L"win31-midnight",
                                  L"win31-hotdog", L"macintosh", L"macintosh-dark"};
        for (int i = 0; i < 14; ++i) add(501 + i, first[i]);
        const wchar_t* second[] = {L"emo-spray", L"emo-stars", L"emo-diary", L"machi-aurora",
                                   L"machi-neon", L"machi-canopy", L"machi-storm"};
        for (int i = 0; i < 7; ++i) add(541 + i, second[i]);
        add(550, L"emo-hearts");
        const wchar_t* families[] = {L"default", L"elegant-pink", L"black", L"purple-studio", L"light",
                                     L"light-pink", L"win31", L"win31-midnight", L"win31-hotdog",
                                     L"macintosh", L"macintosh-dark"};
        const wchar_t* finishes[] = {L"-mist", L"-glow", L"-field"};
        int32_t id = 601;
        for (const wchar_t* family : families) {
            for (const wchar_t* finish : finishes) add(id++, std::wstring(family) + finish);
        }
        const wchar_t* prisms[] = {L"prism-harbor", L"prism-violet", L"prism-ribbon", L"prism-coral"};
        for (int i = 0; i < 4; ++i) add(634 + i, prisms[i]);
        return t;
    }();
    return table;
}

AppInfo& Stored() {
    static AppInfo info;
    return info;
}

}  // namespace

AppInfo::AppInfo(AppInfo&& other) noexcept { *this = std::move(other); }

AppInfo& AppInfo::operator=(AppInfo&& other) noexcept {
    if (this == &other) return *this;
    windowClassName = Take(other.windowClassName);
    shortName = Take(other.shortName);
    displayName = Take(other.displayName);
    imageResources = Take(other.imageResources);
    settingsFileName = Take(other.settingsFileName);
    workspacesFileName = Take(other.workspacesFileName);
    libraryFileName = Take(other.libraryFileName);
    folderGrantKey = Take(other.folderGrantKey);
    applicationId = Take(other.applicationId);
    version = Take(other.version);
    agentInstructions = Take(other.agentInstructions);
    return *this;
}

void SetAppInfo(AppInfo info) {
    if (info.windowClassName.empty()) info.windowClassName = L"VY.Window";
    if (info.shortName.empty()) info.shortName = L"Vyntrel";
    if (info.displayName.empty()) info.displayName = L"Vyntrel";
    for (const auto& [id, name] : WallpaperImages()) info.imageResources.try_emplace(id, name);
    Stored() = std::move(info);
}

const AppInfo& GetAppInfo() { return Stored(); }

std::wstring BundleImageName(int32_t id) {
    const auto& installed = GetAppInfo().imageResources;
    if (auto it = installed.find(id); it != installed.end()) return it->second;
    const auto& wallpapers = WallpaperImages();
    if (auto it = wallpapers.find(id); it != wallpapers.end()) return it->second;
    return {};
}

}  // namespace vy
