#include "framework/color/CubeLut.h"

#include <cmath>

namespace vy::color {

bool CubeLut::IsValid() const {
    if (size < 2 || size > 65) return false;
    for (size_t c = 0; c < 3; ++c) {
        if (!std::isfinite(domainMin[c]) || !std::isfinite(domainMax[c]) || !(domainMin[c] < domainMax[c])) {
            return false;
        }
    }
    const size_t n = static_cast<size_t>(size);
    if (entries.size() != (Is3D() ? n * n * n : n)) return false;
    for (const auto& entry : entries) {
        for (float v : entry) {
            if (!std::isfinite(v)) return false;
        }
    }
    return true;
}

}  // namespace vy::color
