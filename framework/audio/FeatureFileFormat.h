#pragma once

#include <cstdint>

namespace vy::audio::detail {

// The ".vya" feature file's fixed header fields.
inline constexpr char kFeatureFileMagic[4] = {'V', 'Y', 'A', 'F'};
inline constexpr std::uint32_t kFeatureFileVersion = 1;
inline constexpr std::uint64_t kFeatureFileHeaderBytes = 100;

}  // namespace vy::audio::detail
