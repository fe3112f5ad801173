// Both peak-file readers over damaged files: a well-formed file built from the input is cut, extended
// and overwritten at chosen places. A reader must never fault, and what it accepts must be valid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/audio/BandSplitter.h"
#include "framework/audio/PeakPyramid.h"
#include "fuzz/DamagedFile.h"

namespace {

using kvr::fuzz::FuzzInput;
using kvr::fuzz::Put32;

void Check(bool condition) {
    if (!condition) std::abort();
}

// A file laid out as the writers lay it out, with consistent counts, from a few chosen numbers.
std::string WellFormed(FuzzInput& in, bool band) {
    const std::uint32_t channels = band ? 3 : 1 + static_cast<std::uint32_t>(in.Below(4));
    const std::uint64_t frames = in.Below(3000);
    const std::uint32_t levels = 1 + static_cast<std::uint32_t>(in.Below(3));
    std::string out = band ? "VYBP" : "VYPK";
    Put32(out, 1);
    Put32(out, 48000);
    Put32(out, channels);
    Put32(out, static_cast<std::uint32_t>(frames));
    Put32(out, 0);
    Put32(out, levels);
    Put32(out, in.Bool() ? 1 : 0);
    if (band) {
        float crossovers[2] = {250.0f, 4000.0f};
        std::uint32_t bits[2];
        std::memcpy(bits, crossovers, sizeof bits);
        Put32(out, bits[0]);
        Put32(out, bits[1]);
    }
    std::uint32_t width = 0;
    for (std::uint32_t l = 0; l < levels; ++l) {
        width += 1 + static_cast<std::uint32_t>(in.Below(300));
        const std::uint64_t bins = frames == 0 ? 0 : (frames + width - 1) / width;
        Put32(out, width);
        Put32(out, 0);
        Put32(out, static_cast<std::uint32_t>(bins));
        Put32(out, 0);
        for (std::uint64_t i = 0; i < bins * channels * 3; ++i) {
            const float value = static_cast<float>(i % 3 == 0 ? -0.5 : i % 3 == 1 ? 0.5 : 0.25);
            std::uint32_t bits;
            std::memcpy(&bits, &value, 4);
            Put32(out, bits);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const bool band = in.Bool();
    std::string bytes = WellFormed(in, band);
    const int edits = kvr::fuzz::DamageBytes(in, bytes);
    const std::filesystem::path& path = kvr::fuzz::WriteScratchFile(bytes);
    const auto pyramid = band ? vy::audio::ReadBandPeakFile(path) : vy::audio::ReadPeakFile(path);
    if (pyramid)
        Check(band ? vy::audio::IsBandPeakPyramid(*pyramid) : vy::audio::IsValidPeakPyramid(*pyramid));
    if (edits == 0) Check(pyramid.has_value());
    return 0;
}
