#include "editor/project/VisualizationStyle.h"

namespace kvr::project {

bool ApplyVisualizationStyleTuning(Effect& /*effect*/, VisualizationStyle /*style*/) {
    // No style carries tuned values yet.
    return false;
}

}  // namespace kvr::project
