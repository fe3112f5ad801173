#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kvr::project {

// One of the short sound effects the editor carries, playable without project media.
struct GraphicSoundAsset {
    std::string id;  // used in projects and by automation
    std::wstring name;
    std::string assetPath;  // "bundled://sounds/<stem>/<stem>.wav"
    std::int32_t sampleRate = 48000;
    std::int32_t channels = 2;
    std::int64_t frameCount = 0;
    // The frame of the sound's accent, placed on the event it accompanies.
    std::int64_t anchorFrame = 0;
};

// The built-in sounds in the order of lists and menus; built on first use.
const std::vector<GraphicSoundAsset>& BundledGraphicSounds();
// The row whose id is exactly `id`, or null.
const GraphicSoundAsset* FindBundledGraphicSound(std::string_view id);

// Whether a sound plays from a file: found with its path, or not found with the reason.
struct GraphicSoundResolution {
    bool found = false;
    std::filesystem::path path;  // only when found
    std::string message;         // only when not found
};

// The folder the program's shipped graphic assets are unpacked into; empty until one is set, and then
// no shipped file resolves.
std::filesystem::path ShippedGraphicAssetFolder();
// The seam tests and the asset unpacking set; safe to call from any thread.
void SetShippedGraphicAssetFolder(std::filesystem::path folder);
// The shipped file at a relative path, or an empty path without a folder or for a path that climbs out.
std::filesystem::path ShippedGraphicAssetPath(std::string_view relative);
// "bundled://sounds/<rest>" names "graphic-sounds/<rest>" among the shipped assets; empty otherwise.
std::filesystem::path GraphicSoundFilePath(std::string_view assetPath);
// Resolves the sound to an existing regular file. `name` names what plays the sound and only enters
// the message.
GraphicSoundResolution ResolveGraphicSound(std::wstring_view name, const GraphicSoundAsset& asset);

}  // namespace kvr::project
