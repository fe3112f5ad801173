#pragma once

#include <cstdint>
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

}  // namespace kvr::project
