#include "editor/project/Mask.h"

namespace kvr::project {

const char* MaskShapeKey(MaskShape shape) {
    switch (shape) {
        case MaskShape::Rectangle:
            return "rectangle";
        case MaskShape::Ellipse:
            return "ellipse";
        case MaskShape::Path:
            return "path";
        case MaskShape::Brush:
            return "brush";
        case MaskShape::Object:
            return "object";
    }
    return "";
}

const char* MaskCombineKey(MaskCombine mode) {
    switch (mode) {
        case MaskCombine::Add:
            return "add";
        case MaskCombine::Subtract:
            return "subtract";
        case MaskCombine::Intersect:
            return "intersect";
        case MaskCombine::Replace:
            return "replace";
        case MaskCombine::Exclude:
            return "exclude";
    }
    return "";
}

}  // namespace kvr::project
