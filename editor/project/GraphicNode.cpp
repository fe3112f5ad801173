#include "editor/project/GraphicNode.h"

namespace kvr::project {

GraphicColor OpaqueWhiteGraphicColor() {
    return GraphicColor{vy::Curve{1, {}}, vy::Curve{1, {}}, vy::Curve{1, {}}, vy::Curve{1, {}}};
}

}  // namespace kvr::project
