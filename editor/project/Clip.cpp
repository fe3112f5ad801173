#include "editor/project/Clip.h"

#include "editor/project/Saturating.h"
#include "editor/project/TokenTable.h"
#include "framework/base/Text.h"

namespace kvr::project {

namespace {

constexpr std::array<const char*, 14> kBlendModeNames = {
    "Normal",     "Multiply",   "Screen",     "Overlay",    "Darken",    "Lighten", "Color Dodge",
    "Color Burn", "Hard Light", "Soft Light", "Difference", "Exclusion", "Add",     "Subtract",
};

}  // namespace

const char* BlendModeName(BlendMode mode) {
    return detail::TokenAt(kBlendModeNames, mode, kBlendModeNames[0]);
}

BlendMode BlendModeFromName(std::wstring_view name) {
    for (std::size_t i = 0; i < kBlendModeNames.size(); ++i) {
        if (name == vy::ToWide(kBlendModeNames[i])) return static_cast<BlendMode>(i);
    }
    return BlendMode::Normal;
}

std::int64_t ClipTimelineEnd(const Clip& clip) {
    return detail::SaturatingAdd(clip.timelineStart, clip.timelineDuration);
}

bool ClipAcceptsCaptions(const Clip& clip) {
    switch (clip.kind) {
        case ClipKind::Audio:
        case ClipKind::Adjustment:
        case ClipKind::Transcript:
        case ClipKind::Caption:
            return false;
        default:
            return true;
    }
}

}  // namespace kvr::project
