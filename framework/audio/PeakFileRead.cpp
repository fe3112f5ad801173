#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "framework/audio/BandSplitter.h"
#include "framework/audio/PeakFileFormat.h"

namespace vy::audio {

namespace {

bool GetU32(std::istream& in, std::uint32_t* value) {
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
    *value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
             static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}
bool GetU64(std::istream& in, std::uint64_t* value) {
    std::uint32_t low = 0, high = 0;
    if (!GetU32(in, &low) || !GetU32(in, &high)) return false;
    *value = static_cast<std::uint64_t>(high) << 32 | low;
    return true;
}
bool GetF32(std::istream& in, float* value) {
    std::uint32_t bits = 0;
    if (!GetU32(in, &bits)) return false;
    std::memcpy(value, &bits, 4);
    return true;
}

}  // namespace

namespace detail {

std::optional<PeakPyramid> ReadPyramidFile(const std::filesystem::path& path, const PeakFileLayout& layout) {
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
    if (error || fileSize < layout.headerBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;

    char magic[4];
    std::uint32_t version = 0, levelCount = 0, flags = 0;
    PeakPyramid pyramid;
    if (!in.read(magic, 4) || !GetU32(in, &version) || !GetU32(in, &pyramid.sampleRate) ||
        !GetU32(in, &pyramid.channels) || !GetU64(in, &pyramid.frames) || !GetU32(in, &levelCount) ||
        !GetU32(in, &flags)) {
        return std::nullopt;
    }
    if (std::memcmp(magic, layout.magic, 4) != 0 || version != kFileVersion || pyramid.sampleRate < 1 ||
        pyramid.sampleRate > kMaxSampleRate || levelCount < 1 || levelCount > kMaxLevels || flags >= 2) {
        return std::nullopt;
    }
    if (layout.channelsExactly != 0 ? pyramid.channels != layout.channelsExactly
                                    : pyramid.channels < 1 || pyramid.channels > kMaxChannels) {
        return std::nullopt;
    }
    pyramid.complete = flags == 1;
    if (layout.crossovers) {
        float low = 0, high = 0;
        if (!GetF32(in, &low) || !GetF32(in, &high)) return std::nullopt;
        if (!std::isfinite(low) || !std::isfinite(high) || low != kBandLowMidCrossoverHz ||
            high != kBandMidHighCrossoverHz) {
            return std::nullopt;
        }
    }

    std::uint64_t expectedSize = layout.headerBytes;
    std::uint32_t previous = 0;
    for (std::uint32_t l = 0; l < levelCount; ++l) {
        PeakLevel level;
        std::uint32_t reserved = 0;
        std::uint64_t binsPerChannel = 0;
        if (!GetU32(in, &level.framesPerBin) || !GetU32(in, &reserved) || !GetU64(in, &binsPerChannel)) {
            return std::nullopt;
        }
        if (reserved != 0 || level.framesPerBin <= previous ||
            binsPerChannel != BinsPerChannel(pyramid.frames, level.framesPerBin)) {
            return std::nullopt;
        }
        previous = level.framesPerBin;
        std::uint64_t binCount = 0, levelBytes = 0;
        if (!MultiplyFits(binsPerChannel, pyramid.channels, &binCount) ||
            !MultiplyFits(binCount, kBinBytes, &levelBytes) ||
            __builtin_add_overflow(levelBytes, kLevelHeaderBytes, &levelBytes) ||
            __builtin_add_overflow(expectedSize, levelBytes, &expectedSize) || expectedSize > fileSize) {
            return std::nullopt;
        }
        level.bins.resize(binCount);
        for (PeakBin& bin : level.bins) {
            if (!GetF32(in, &bin.min) || !GetF32(in, &bin.max) || !GetF32(in, &bin.rms) || !ValidBin(bin)) {
                return std::nullopt;
            }
        }
        pyramid.levels.push_back(std::move(level));
    }
    if (expectedSize != fileSize || !IsValidPeakPyramid(pyramid, layout.channelsExactly)) return std::nullopt;
    return pyramid;
}

}  // namespace detail

std::optional<PeakPyramid> ReadPeakFile(const std::filesystem::path& path) {
    return detail::ReadPyramidFile(path, detail::kPeakFileLayout);
}

std::optional<PeakPyramid> ReadBandPeakFile(const std::filesystem::path& path) {
    return detail::ReadPyramidFile(path, detail::kBandPeakFileLayout);
}

}  // namespace vy::audio
