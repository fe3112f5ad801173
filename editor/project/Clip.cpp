#include "editor/project/Clip.h"

#include "editor/project/TokenTable.h"

namespace kvr::project {

const char* BlendModeName(BlendMode mode) {
    static constexpr std::array<const char*, 14> kNames = {
        "Normal",     "Multiply",   "Screen",     "Overlay",    "Darken",    "Lighten", "Color Dodge",
        "Color Burn", "Hard Light", "Soft Light", "Difference", "Exclusion", "Add",     "Subtract",
    };
    return detail::TokenAt(kNames, mode, kNames[0]);
}

}  // namespace kvr::project
