#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <system_error>

#include "framework/platform/AtomicFile.h"

namespace vy::audio {

// Little-endian fields of the cache files; 64-bit values as two 32-bit halves, low half first.
inline void WriteU32(std::ostream& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                           static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    out.write(bytes, 4);
}

inline void WriteU64(std::ostream& out, std::uint64_t value) {
    WriteU32(out, static_cast<std::uint32_t>(value));
    WriteU32(out, static_cast<std::uint32_t>(value >> 32));
}

inline void WriteF32(std::ostream& out, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    WriteU32(out, bits);
}

inline void WriteF64(std::ostream& out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    WriteU64(out, bits);
}

// Creates the parent folders, then writes the file through a staging file that replaces it only when
// every byte was written; false leaves any earlier file in place.
template <typename Write>
bool WriteCacheFile(const std::filesystem::path& path, const Write& write) {
    std::error_code error;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return false;
    }
    return vy::platform::CreateFileAtomically(path, [&](const std::filesystem::path& staging) {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        write(out);
        out.flush();
        return static_cast<bool>(out);
    });
}

}  // namespace vy::audio
