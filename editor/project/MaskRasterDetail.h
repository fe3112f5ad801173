#pragma once

#include <algorithm>
#include <cmath>

// Arithmetic shared by the mask rasterizer and its filters.
namespace kvr::project::detail {

// Curves from files hold any double and out-of-range casts are undefined: clamp first, NaN gives lo.
inline int ClampToInt(double value, int lo, int hi) {
    if (!(value >= lo)) return lo;
    if (value > hi) return hi;
    return static_cast<int>(value);
}

inline double Clamp01(double value) {
    if (!(value > 0)) return 0;
    return value < 1 ? value : 1;
}

inline float Clamp01(float value) {
    if (!(value > 0)) return 0;
    return value < 1 ? value : 1;
}

}  // namespace kvr::project::detail
