#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "framework/audio/CacheFileReading.h"
#include "framework/audio/FeatureFileFormat.h"
#include "framework/audio/FeatureTrack.h"

namespace vy::audio {

namespace {

bool ReadBytes(std::istream& in, void* data, std::uint64_t size) {
    return size == 0 ||
           static_cast<bool>(in.read(static_cast<char*>(data), static_cast<std::streamsize>(size)));
}

}  // namespace

std::optional<FeatureTrack> ReadFeatureFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
    if (error || fileSize < detail::kFeatureFileHeaderBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;

    char magic[4];
    std::uint32_t version = 0, rowFrames = 0, window = 0, bandCount = 0, wavePoints = 0, flags = 0;
    float lowEdge = 0, highEdge = 0;
    std::uint64_t rows = 0, beatCount = 0;
    FeatureTrack track;
    if (!in.read(magic, 4) || !ReadU32(in, version) || !ReadU32(in, track.sampleRate) ||
        !ReadU32(in, rowFrames) || !ReadU32(in, window) || !ReadU32(in, bandCount) || !ReadF32(in, lowEdge) ||
        !ReadF32(in, highEdge) || !ReadU32(in, wavePoints) || !ReadU32(in, track.channels) ||
        !ReadU32(in, flags) || !ReadU64(in, track.frames) || !ReadU64(in, rows) ||
        !ReadF32(in, track.peakBand) || !ReadF32(in, track.bandP95) || !ReadF32(in, track.peakLevel) ||
        !ReadF32(in, track.levelP95) || !ReadF64(in, track.beatGrid.bpm) ||
        !ReadF64(in, track.beatGrid.confidence) || !ReadU64(in, beatCount)) {
        return std::nullopt;
    }
    for (double value : {double{track.peakBand}, double{track.bandP95}, double{track.peakLevel},
                         double{track.levelP95}, track.beatGrid.bpm, track.beatGrid.confidence}) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    const BandLayout layout = FeatureBandLayout();
    if (std::memcmp(magic, detail::kFeatureFileMagic, 4) != 0 || version != detail::kFeatureFileVersion ||
        rowFrames != kFeatureRowFrames || window != kFeatureWindowFrames || bandCount != layout.bands ||
        lowEdge != layout.minHz || highEdge != layout.maxHz || wavePoints != kFeatureWavePoints ||
        track.sampleRate < 1 || track.sampleRate > 768000 || (track.channels != 1 && track.channels != 2) ||
        flags >= 2 || rows > kMaxFeatureRows || beatCount > kMaxFeatureBeats) {
        return std::nullopt;
    }
    // The counts are bounded above, so this cannot overflow.
    if (detail::kFeatureFileHeaderBytes + 8 * beatCount + rows * (65 * track.channels + 19) != fileSize)
        return std::nullopt;
    track.complete = flags == 1;

    track.beatGrid.beats.resize(beatCount);
    for (double& beat : track.beatGrid.beats) {
        if (!ReadF64(in, beat) || !std::isfinite(beat)) return std::nullopt;
    }
    track.bands.resize(rows * track.channels * kFeatureBands);
    track.levels.resize(rows * track.channels);
    track.peaks.resize(rows);
    std::vector<unsigned char> onsetBytes(2 * rows);
    track.wave.resize(rows * 2 * kFeatureWavePoints);
    if (!ReadBytes(in, track.bands.data(), track.bands.size()) ||
        !ReadBytes(in, track.levels.data(), track.levels.size()) ||
        !ReadBytes(in, track.peaks.data(), track.peaks.size()) ||
        !ReadBytes(in, onsetBytes.data(), onsetBytes.size()) ||
        !ReadBytes(in, track.wave.data(), track.wave.size())) {
        return std::nullopt;
    }
    track.onset.resize(rows);
    for (std::uint64_t r = 0; r < rows; ++r) {
        track.onset[r] = static_cast<std::uint16_t>(onsetBytes[2 * r] | onsetBytes[2 * r + 1] << 8);
    }
    if (!track.Valid()) return std::nullopt;
    return track;
}

}  // namespace vy::audio
