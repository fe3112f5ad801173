#include "editor/project/GraphicSounds.h"

#include <mutex>
#include <system_error>

#include "framework/base/Text.h"

namespace kvr::project {

namespace {

struct SoundRow {
    const char* id;
    const wchar_t* name;
    const char* stem;
    std::int64_t frames;
    std::int64_t anchor;
};

constexpr SoundRow kSounds[] = {
    {"whoosh-air", L"Air Whoosh", "WhooshAir", 33677, 6674},
    {"tick-fine", L"Fine Tick", "TickFine", 3249, 570},
    {"click-wood", L"Wood Click", "ClickWood", 7929, 1082},
    {"impact-soft", L"Soft Impact", "ImpactSoft", 20831, 1285},
    {"riser-short", L"Short Riser", "RiserShort", 43487, 38833},
    {"sting-bright", L"Bright Sting", "StingBright", 39359, 1352},
    {"bounce-spring", L"Spring Bounce", "BounceSpring", 20221, 3565},
    {"pop-soft", L"Soft Pop", "PopSoft", 2133, 362},
    {"blip-scan", L"Scan Blip", "BlipScan", 2160, 389},
    {"glitch-hit", L"Glitch Hit", "GlitchHit", 16175, 1400},
    {"click-plastic", L"Plastic Click", "PlasticClick", 4130, 430},
    {"clack-deep", L"Deep Clack", "DeepClack", 10829, 882},
    {"click-double", L"Double Click", "DoubleClick", 9232, 774},
    {"camera-shutter", L"Camera Shutter", "CameraShutter", 15486, 3697},
    {"camera-soft", L"Soft Shutter", "SoftShutter", 17099, 4089},
    {"slide-change", L"Slide Change", "SlideChange", 22251, 6247},
    {"slide-soft", L"Soft Slide Change", "SoftSlideChange", 22251, 6256},
    {"typewriter-key", L"Typewriter Key", "TypewriterKey", 5722, 1387},
    {"typewriter-line", L"Typewriter Line", "TypewriterLine", 26438, 1387},
    {"typewriter-return", L"Typewriter Return", "TypewriterReturn", 28167, 12885},
    {"whoosh-short", L"Short Whoosh", "ShortWhoosh", 20159, 4101},
    {"whoosh-low", L"Low Whoosh", "LowWhoosh", 46154, 20418},
    {"whoosh-silk", L"Silk Whoosh", "SilkWhoosh", 23040, 8296},
    {"paper-turn", L"Paper Turn", "PaperTurn", 25439, 3755},
    {"glass-chime", L"Glass Chime", "GlassChime", 28894, 2256},
    {"film-burn", L"Film Burn", "FilmBurn", 55200, 8081},
    {"light-sweep", L"Light Sweep", "LightSweep", 41411, 8433},
    {"swish-back", L"Swish Back", "SwishBack", 32841, 6081},
    {"button-confirm", L"Button Confirm", "ButtonConfirm", 12767, 673},
    {"muted-knock", L"Muted Knock", "MutedKnock", 15733, 1444},
};

}  // namespace

const std::vector<GraphicSoundAsset>& BundledGraphicSounds() {
    static const std::vector<GraphicSoundAsset> sounds = [] {
        std::vector<GraphicSoundAsset> rows;
        for (const SoundRow& row : kSounds) {
            GraphicSoundAsset sound;
            sound.id = row.id;
            sound.name = row.name;
            sound.assetPath = std::string("bundled://sounds/") + row.stem + "/" + row.stem + ".wav";
            sound.frameCount = row.frames;
            sound.anchorFrame = row.anchor;
            rows.push_back(std::move(sound));
        }
        return rows;
    }();
    return sounds;
}

const GraphicSoundAsset* FindBundledGraphicSound(std::string_view id) {
    for (const GraphicSoundAsset& sound : BundledGraphicSounds()) {
        if (sound.id == id) return &sound;
    }
    return nullptr;
}

namespace {

constexpr std::string_view kSoundScheme = "bundled://sounds/";

std::mutex& AssetFolderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::filesystem::path& AssetFolder() {
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

std::filesystem::path ShippedGraphicAssetFolder() {
    const std::lock_guard lock(AssetFolderMutex());
    return AssetFolder();
}

void SetShippedGraphicAssetFolder(std::filesystem::path folder) {
    const std::lock_guard lock(AssetFolderMutex());
    AssetFolder() = std::move(folder);
}

std::filesystem::path ShippedGraphicAssetPath(std::string_view relative) {
    const std::filesystem::path folder = ShippedGraphicAssetFolder();
    const std::filesystem::path rest(relative);
    if (folder.empty() || relative.empty() || rest.is_absolute()) return {};
    for (const std::filesystem::path& part : rest) {
        if (part == "..") return {};
    }
    return folder / rest;
}

std::filesystem::path GraphicSoundFilePath(std::string_view assetPath) {
    if (assetPath.size() <= kSoundScheme.size() || !assetPath.starts_with(kSoundScheme)) return {};
    return ShippedGraphicAssetPath("graphic-sounds/" + std::string(assetPath.substr(kSoundScheme.size())));
}

GraphicSoundResolution ResolveGraphicSound(std::wstring_view name, const GraphicSoundAsset& asset) {
    GraphicSoundResolution result;
    const std::string who = vy::ToUtf8(name);
    if (asset.assetPath.size() > kSoundScheme.size() && asset.assetPath.starts_with(kSoundScheme)) {
        const std::filesystem::path candidate = GraphicSoundFilePath(asset.assetPath);
        std::error_code error;
        if (!candidate.empty() && std::filesystem::is_regular_file(candidate, error)) {
            result.found = true;
            result.path = candidate;
            return result;
        }
        result.message =
            vy::ToUtf8(asset.name) + ", the sound " + who +
            " plays, is not installed with this application, so the package will animate without it.";
        return result;
    }
    result.message = "The sound " + asset.id + " of " + who + " names an unknown source: " + asset.assetPath;
    return result;
}

}  // namespace kvr::project
