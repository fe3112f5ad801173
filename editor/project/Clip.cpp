#include "editor/project/Clip.h"

#include <array>

namespace kvr::project {

const char* BlendModeName(BlendMode mode) {
    static constexpr std::array<const char*, 14> kNames = {
        "Normal",     "Multiply",   "Screen",     "Overlay",    "Darken",    "Lighten", "Color Dodge",
        "Color Burn", "Hard Light", "Soft Light", "Difference", "Exclusion", "Add",     "Subtract",
    };
    const auto index = static_cast<std::uint32_t>(mode);
    return index < kNames.size() ? kNames[index] : kNames[0];
}

}  // namespace kvr::project
