#pragma once

#include <cstdint>

namespace vy::audio {

// WAVE speaker bits.
inline constexpr std::uint32_t kWaveSpeakerFrontLeft = 0x1;
inline constexpr std::uint32_t kWaveSpeakerFrontRight = 0x2;
inline constexpr std::uint32_t kWaveSpeakerFrontCenter = 0x4;
inline constexpr std::uint32_t kWaveSpeakerLowFrequency = 0x8;
inline constexpr std::uint32_t kWaveSpeakerBackLeft = 0x10;
inline constexpr std::uint32_t kWaveSpeakerBackRight = 0x20;
inline constexpr std::uint32_t kWaveSpeakerBackCenter = 0x100;
inline constexpr std::uint32_t kWaveSpeakerSideLeft = 0x200;
inline constexpr std::uint32_t kWaveSpeakerSideRight = 0x400;

// The WAVE speaker mask for 1 to 8 channels; 0 for any other count. Channels follow the set bits from
// the lowest up.
std::uint32_t StandardWaveChannelMask(int channels);

}  // namespace vy::audio
