#pragma once

#include <cstdint>
#include <cstring>
#include <istream>

namespace vy::audio {

// Little-endian fields of the peak, band-peak and feature cache files. Each returns false, leaving
// the value unchanged, when the stream fails.
inline bool ReadU32(std::istream& stream, std::uint32_t& value) {
    unsigned char bytes[4];
    if (!stream.read(reinterpret_cast<char*>(bytes), 4)) return false;
    value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
            static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}

// A 64-bit value stored as two 32-bit halves, low half first; false when either half fails.
inline bool ReadU64(std::istream& stream, std::uint64_t& value) {
    std::uint32_t low = 0, high = 0;
    if (!ReadU32(stream, low) || !ReadU32(stream, high)) return false;
    value = static_cast<std::uint64_t>(high) << 32 | low;
    return true;
}

inline bool ReadF32(std::istream& stream, float& value) {
    std::uint32_t bits = 0;
    if (!ReadU32(stream, bits)) return false;
    std::memcpy(&value, &bits, 4);
    return true;
}

inline bool ReadF64(std::istream& stream, double& value) {
    std::uint64_t bits = 0;
    if (!ReadU64(stream, bits)) return false;
    std::memcpy(&value, &bits, 8);
    return true;
}

}  // namespace vy::audio
