#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "framework/audio/PeakPyramid.h"

namespace vy::audio::detail {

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
