#pragma once

#include <array>
#include <cstdint>

#include "editor/project/Effect.h"

namespace kvr::media {

// What a Cutout effect's parameters ask of the subject matte at a time.
struct CutoutSettings {
    float threshold = 0;  // 0..1
    float feather = 0;    // 0..1
    float choke = 0;      // -1 (erode) .. 1 (dilate)
    bool invert = false;
    float mix = 0;  // 0..1; not above 0 leaves the picture untouched
    // 0 the result, 1 the matte, 2 its outline; only where the caller asks for the preview view.
    std::int32_t view = 0;
    // 0 transparent, 1 the fill colour.
    std::int32_t fill = 0;
    std::array<float, 3> fillColor{};
};

CutoutSettings CutoutSettingsFromEffect(const kvr::project::Effect& effect, std::int64_t time, bool wantView);

}  // namespace kvr::media
