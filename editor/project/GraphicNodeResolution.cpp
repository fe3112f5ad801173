#include "editor/project/GraphicNodeResolution.h"

namespace kvr::project {

bool ResolveGraphicNodes(const GraphicDefinition&, const GraphicInstance&, std::int64_t,
                         std::vector<ResolvedGraphicNode>* nodes) {
    if (nodes) nodes->clear();
    return false;
}

}  // namespace kvr::project
