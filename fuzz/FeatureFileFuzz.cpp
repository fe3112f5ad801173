// The feature-file reader over damaged files: a well-formed file built from the input is cut, extended
// and overwritten at chosen places. The reader must never fault, and what it accepts must be valid.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/audio/FeatureTrack.h"
#include "fuzz/FuzzInput.h"

namespace {

using kvr::fuzz::FuzzInput;

void Put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}
void PutF32(std::string& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put32(out, bits);
}
void Put64(std::string& out, std::uint64_t value) {
    Put32(out, static_cast<std::uint32_t>(value));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
}
void PutF64(std::string& out, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    Put64(out, bits);
}

// A file laid out as the writer lays it out, with consistent counts, from a few chosen numbers.
std::string WellFormed(FuzzInput& in) {
    const std::uint32_t channels = 1 + static_cast<std::uint32_t>(in.Below(2));
    const std::uint64_t rows = in.Below(40);
    const std::uint64_t beats = in.Below(6);
    std::string out = "VYAF";
    for (std::uint32_t v : {1u, 48000u, 512u, 2048u, 64u}) Put32(out, v);
    PutF32(out, 30.0f);
    PutF32(out, 16000.0f);
    Put32(out, 8);
    Put32(out, channels);
    Put32(out, in.Bool() ? 1 : 0);
    Put64(out, rows * 512);
    Put64(out, rows);
    for (int i = 0; i < 4; ++i) PutF32(out, 0.5f);
    PutF64(out, 120);
    PutF64(out, 0.5);
    Put64(out, beats);
    for (std::uint64_t b = 0; b < beats; ++b) PutF64(out, 0.5 * static_cast<double>(b));
    for (std::uint64_t i = 0; i < rows * (65 * channels + 19); ++i)
        out.push_back(static_cast<char>(in.Take<std::uint8_t>()));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    std::string bytes = WellFormed(in);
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
    struct ScratchFile {
        std::filesystem::path path =
            (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                       : std::filesystem::temp_directory_path()) /
            ("kvr-feature-fuzz-" + std::to_string(::getpid()));
        ~ScratchFile() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    static const ScratchFile scratch;
    {
        std::ofstream out(scratch.path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const auto track = vy::audio::ReadFeatureFile(scratch.path);
    if (track && !track->Valid()) std::abort();
    if (edits == 0 && !track) std::abort();
    return 0;
}
