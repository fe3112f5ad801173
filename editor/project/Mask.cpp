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

void VisitMaskCurves(Mask& mask, const std::function<void(vy::Curve&)>& visitor) {
    for (vy::Curve* curve : {&mask.feather, &mask.expand, &mask.opacity, &mask.threshold}) visitor(*curve);
    for (auto& [name, curve] : mask.optionCurves) visitor(curve);
    for (MaskContour& contour : mask.contours) {
        for (vy::Curve* curve : {&contour.x, &contour.y, &contour.width, &contour.height, &contour.rotation,
                                 &contour.brushSize, &contour.opacity, &contour.blur}) {
            visitor(*curve);
        }
        for (auto& [name, curve] : contour.optionCurves) visitor(curve);
        for (MaskPoint& point : contour.points) {
            for (vy::Curve* curve : {&point.x, &point.y, &point.inX, &point.inY, &point.outX, &point.outY}) {
                visitor(*curve);
            }
        }
    }
}

}  // namespace kvr::project
