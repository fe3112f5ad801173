#include <cstring>
#include <fstream>
#include <system_error>

#include "framework/audio/BandSplitter.h"
#include "framework/audio/PeakFileFormat.h"
#include "framework/platform/AtomicFile.h"

namespace vy::audio {

namespace {

// Little-endian fields; 64-bit ones as two 32-bit halves, low half first.
void PutU32(std::ostream& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                           static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    out.write(bytes, 4);
}
void PutU64(std::ostream& out, std::uint64_t value) {
    PutU32(out, static_cast<std::uint32_t>(value));
    PutU32(out, static_cast<std::uint32_t>(value >> 32));
}
void PutF32(std::ostream& out, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

}  // namespace

namespace detail {

bool WritePyramidFile(const std::filesystem::path& path, const PeakPyramid& pyramid,
                      const PeakFileLayout& layout) {
    if (!IsValidPeakPyramid(pyramid, layout.channelsExactly)) return false;
    std::error_code error;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return false;
    }
    return vy::platform::CreateFileAtomically(path, [&](const std::filesystem::path& staging) {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(layout.magic, 4);
        PutU32(out, kFileVersion);
        PutU32(out, pyramid.sampleRate);
        PutU32(out, pyramid.channels);
        PutU64(out, pyramid.frames);
        PutU32(out, static_cast<std::uint32_t>(pyramid.levels.size()));
        PutU32(out, pyramid.complete ? 1 : 0);  // the flags byte and three reserved zero bytes
        if (layout.crossovers) {
            PutF32(out, kBandLowMidCrossoverHz);
            PutF32(out, kBandMidHighCrossoverHz);
        }
        for (const PeakLevel& level : pyramid.levels) {
            PutU32(out, level.framesPerBin);
            PutU32(out, 0);
            PutU64(out, pyramid.channels == 0 ? 0 : level.bins.size() / pyramid.channels);
            for (const PeakBin& bin : level.bins) {
                PutF32(out, bin.min);
                PutF32(out, bin.max);
                PutF32(out, bin.rms);
            }
        }
        out.flush();
        return static_cast<bool>(out);
    });
}

}  // namespace detail

bool WritePeakFile(const std::filesystem::path& path, const PeakPyramid& pyramid) {
    return detail::WritePyramidFile(path, pyramid, detail::kPeakFileLayout);
}

bool WriteBandPeakFile(const std::filesystem::path& path, const PeakPyramid& pyramid) {
    return detail::WritePyramidFile(path, pyramid, detail::kBandPeakFileLayout);
}

}  // namespace vy::audio
