#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "framework/audio/BandSplitter.h"
#include "framework/audio/CacheFileReading.h"
#include "framework/audio/PeakFileFormat.h"

namespace vy::audio {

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
    if (!in.read(magic, 4) || !ReadU32(in, version) || !ReadU32(in, pyramid.sampleRate) ||
        !ReadU32(in, pyramid.channels) || !ReadU64(in, pyramid.frames) || !ReadU32(in, levelCount) ||
        !ReadU32(in, flags)) {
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
        if (!ReadF32(in, low) || !ReadF32(in, high)) return std::nullopt;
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
        if (!ReadU32(in, level.framesPerBin) || !ReadU32(in, reserved) || !ReadU64(in, binsPerChannel)) {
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
            if (!ReadF32(in, bin.min) || !ReadF32(in, bin.max) || !ReadF32(in, bin.rms) || !ValidBin(bin)) {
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
