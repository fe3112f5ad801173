#pragma once

#include <cstdint>
#include <istream>

namespace vy::audio {

// Reads a little-endian 64-bit value stored as two 32-bit halves, low half first, as the peak,
// band-peak and feature cache files store them. False, leaving the value unchanged, when the stream
// fails on either half.
inline bool ReadU64(std::istream& stream, std::uint64_t& value) {
    unsigned char bytes[8];
    if (!stream.read(reinterpret_cast<char*>(bytes), 4)) return false;
    if (!stream.read(reinterpret_cast<char*>(bytes) + 4, 4)) return false;
    std::uint64_t combined = 0;
    for (int i = 7; i >= 0; --i) combined = (combined << 8) | bytes[i];
    value = combined;
    return true;
}

}  // namespace vy::audio
