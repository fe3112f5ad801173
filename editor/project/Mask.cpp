#include "editor/project/Mask.h"

#include "editor/project/TokenTable.h"

namespace kvr::project {

const char* MaskShapeKey(MaskShape shape) {
    static constexpr std::array<const char*, 5> kTokens = {"rectangle", "ellipse", "path", "brush", "object"};
    return detail::TokenAt(kTokens, shape, "");
}

const char* MaskCombineKey(MaskCombine mode) {
    static constexpr std::array<const char*, 5> kTokens = {"add", "subtract", "intersect", "replace",
                                                           "exclude"};
    return detail::TokenAt(kTokens, mode, "");
}

}  // namespace kvr::project
