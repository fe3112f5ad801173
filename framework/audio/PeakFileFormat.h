#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "framework/audio/PeakPyramid.h"

namespace vy::audio::detail {

inline constexpr std::uint32_t kMaxSampleRate = 768000;
inline constexpr std::uint32_t kMaxChannels = 64;
inline constexpr std::uint32_t kMaxLevels = 32;
inline constexpr std::uint32_t kFileVersion = 1;
inline constexpr std::uint64_t kLevelHeaderBytes = 16;
inline constexpr std::uint64_t kBinBytes = 12;

inline std::uint64_t BinsPerChannel(std::uint64_t frames, std::uint32_t framesPerBin) {
    if (frames == 0 || framesPerBin == 0) return 0;
    return frames / framesPerBin + (frames % framesPerBin != 0 ? 1 : 0);
}

inline bool MultiplyFits(std::uint64_t a, std::uint64_t b, std::uint64_t* product) {
    return !__builtin_mul_overflow(a, b, product);
}

inline bool ValidBin(const PeakBin& bin) {
    return std::isfinite(bin.min) && std::isfinite(bin.max) && std::isfinite(bin.rms) && bin.min <= bin.max &&
           bin.rms >= 0;
}

// What tells the peak and band-peak files apart; the levels are laid out alike.
struct PeakFileLayout {
    char magic[4];
    std::uint32_t headerBytes;      // 32, or 40 with the two crossover fields
    std::uint32_t channelsExactly;  // 0: 1 to 64
    bool crossovers;
};

inline constexpr PeakFileLayout kPeakFileLayout{{'V', 'Y', 'P', 'K'}, 32, 0, false};
inline constexpr PeakFileLayout kBandPeakFileLayout{{'V', 'Y', 'B', 'P'}, 40, 3, true};

bool WritePyramidFile(const std::filesystem::path& path, const PeakPyramid& pyramid,
                      const PeakFileLayout& layout);
std::optional<PeakPyramid> ReadPyramidFile(const std::filesystem::path& path, const PeakFileLayout& layout);

}  // namespace vy::audio::detail
