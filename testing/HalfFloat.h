#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kvr::testing {

// IEEE half floats for GPU read-backs and uploads (round to nearest; no NaN payloads).
inline float HalfToFloat(uint16_t h) {
    const int sign = (h >> 15) & 1;
    const int exponent = (h >> 10) & 0x1f;
    const int mantissa = h & 0x3ff;
    float value;
    if (exponent == 0) {
        value = std::ldexp(static_cast<float>(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa ? NAN : INFINITY;
    } else {
        value = std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
    }
    return sign ? -value : value;
}

inline uint16_t FloatToHalf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    const float a = std::fabs(f);
    if (!(a < 65520.0f)) return static_cast<uint16_t>(sign | 0x7c00);
    if (a < std::ldexp(1.0f, -14))
        return static_cast<uint16_t>(sign | static_cast<uint16_t>(std::lrint(a * 16777216.0f)));
    int exponent;
    const float m = std::frexp(a, &exponent);  // a = m * 2^exponent, m in [0.5, 1)
    long mantissa = std::lrint((m * 2.0f - 1.0f) * 1024.0f);
    int e = exponent - 1 + 15;
    if (mantissa == 1024) {
        mantissa = 0;
        ++e;
    }
    return static_cast<uint16_t>(sign | (e << 10) | mantissa);
}

}  // namespace kvr::testing
