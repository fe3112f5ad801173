#include "framework/platform/Crc32.h"

namespace vy::platform {

uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t size) {
    // Bit by bit, without a table: the archives this serves are small, and the loop has nothing
    // to get wrong.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    return Crc32Update(0, data, size);
}

}  // namespace vy::platform
