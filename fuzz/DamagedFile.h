#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fuzz/FuzzInput.h"

namespace kvr::fuzz {

// Little-endian 32-bit fields for building well-formed files to damage.
inline void Put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Up to five edits chosen by the input: a byte overwritten, the file cut, or bytes appended. Returns how
// many were asked for, so a target can tell an untouched file.
inline int DamageBytes(FuzzInput& in, std::string& bytes) {
    const int edits = static_cast<int>(in.Below(6));
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
        switch (in.Below(3)) {
            case 0:
                bytes[in.Below(bytes.size())] = static_cast<char>(in.Take<std::uint8_t>());
                break;
            case 1:
                bytes.resize(in.Below(bytes.size() + 1));
                break;
            default:
                bytes.append(in.Below(16), static_cast<char>(in.Take<std::uint8_t>()));
                break;
        }
    }
    return edits;
}

// Writes the bytes to this process's scratch file, in memory where the system offers it: the readers
// take a path, and a target runs thousands of times. The file is removed at exit.
inline const std::filesystem::path& WriteScratchFile(const std::string& bytes) {
    struct ScratchFile {
        std::filesystem::path path =
            (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                       : std::filesystem::temp_directory_path()) /
            ("kvr-fuzz-" + std::to_string(::getpid()));
        ~ScratchFile() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    static const ScratchFile scratch;
    std::ofstream out(scratch.path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return scratch.path;
}

}  // namespace kvr::fuzz
