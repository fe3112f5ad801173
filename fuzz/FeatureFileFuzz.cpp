// The feature-file reader over damaged files: a well-formed file built from the input is cut, extended
// and overwritten at chosen places. The reader must never fault, and what it accepts must be valid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/audio/FeatureTrack.h"
#include "fuzz/DamagedFile.h"

namespace {

using kvr::fuzz::FuzzInput;
using kvr::fuzz::Put32;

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
    const int edits = kvr::fuzz::DamageBytes(in, bytes);
    const std::filesystem::path& path = kvr::fuzz::WriteScratchFile(bytes);
    const auto track = vy::audio::ReadFeatureFile(path);
    if (track && !track->Valid()) std::abort();
    if (edits == 0 && !track) std::abort();
    return 0;
}
