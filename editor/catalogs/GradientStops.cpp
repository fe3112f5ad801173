#include "editor/catalogs/GradientStops.h"

namespace kvr::project {

std::vector<std::uint64_t> GradientStopIds(const Gradient& gradient) {
    std::vector<std::uint64_t> ids;
    ids.reserve(gradient.colorStops.size() + gradient.opacityStops.size());
    for (const GradientColorStop& stop : gradient.colorStops) ids.push_back(stop.id);
    for (const GradientOpacityStop& stop : gradient.opacityStops) ids.push_back(stop.id);
    return ids;
}

}  // namespace kvr::project
