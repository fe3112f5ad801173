#pragma once

#include <cstddef>
#include <cstdint>

namespace vy::platform {

// CRC-32 of ISO-HDLC (IEEE 802.3, as in ZIP and PNG); 0 for no bytes.
uint32_t Crc32(const uint8_t* data, size_t size);
// Continues a CRC-32: Crc32Update(Crc32(a), b) == Crc32(a followed by b); start from 0.
uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace vy::platform
