#pragma once

#include <cstdint>

namespace kvr::media {

// One level's limits. H.264 counts macroblocks (MaxFS, MaxMBPS, MaxDpbMbs); HEVC counts luma samples
// (MaxLumaPs, MaxLumaSr) and its picture buffer is sized from MaxLumaPs. Bit rates in 1000 bits/s,
// HEVC's of the Main tier.
struct CodecLevelLimits {
    std::uint32_t level = 0;  // level_idc (H.264) or general_level_idc (HEVC)
    std::uint64_t maxFrameSize = 0;
    std::uint64_t maxRate = 0;
    std::uint64_t maxBitRate = 0;
    std::uint64_t maxDpbSize = 0;
};

// ITU-T H.264 Table A-1, levels 1.0 to 6.1 (1b is not represented); 6.2 stands apart.
inline constexpr CodecLevelLimits kH264LevelLimits[] = {
    {10, 99, 1485, 64, 396},
    {11, 396, 3000, 192, 900},
    {12, 396, 6000, 384, 2376},
    {13, 396, 11880, 768, 2376},
    {20, 396, 11880, 2000, 2376},
    {21, 792, 19800, 4000, 4752},
    {22, 1620, 20250, 4000, 8100},
    {30, 1620, 40500, 10000, 8100},
    {31, 3600, 108000, 14000, 18000},
    {32, 5120, 216000, 20000, 20480},
    {40, 8192, 245760, 20000, 32768},
    {41, 8192, 245760, 50000, 32768},
    {42, 8704, 522240, 50000, 34816},
    {50, 22080, 589824, 135000, 110400},
    {51, 36864, 983040, 240000, 184320},
    {52, 36864, 2073600, 240000, 184320},
    {60, 139264, 4177920, 240000, 696320},
    {61, 139264, 8355840, 480000, 696320},
};
inline constexpr CodecLevelLimits kH264Level62 = {62, 139264, 16711680, 800000, 696320};

// ITU-T H.265 general tier and level limits, levels 1 to 6.2.
inline constexpr CodecLevelLimits kHevcLevelLimits[] = {
    {30, 36864, 552960, 128, 36864},
    {60, 122880, 3686400, 1500, 122880},
    {63, 245760, 7372800, 3000, 245760},
    {90, 552960, 16588800, 6000, 552960},
    {93, 983040, 33177600, 10000, 983040},
    {120, 2228224, 66846720, 12000, 2228224},
    {123, 2228224, 133693440, 20000, 2228224},
    {150, 8912896, 267386880, 25000, 8912896},
    {153, 8912896, 534773760, 40000, 8912896},
    {156, 8912896, 1069547520, 60000, 8912896},
    {180, 35651584, 1069547520, 60000, 35651584},
    {183, 35651584, 2139095040, 120000, 35651584},
    {186, 35651584, 4278190080, 240000, 35651584},
};

// The record of an H.264 level (6.2 included) or null.
const CodecLevelLimits* FindH264LevelLimits(std::uint32_t level);
const CodecLevelLimits* FindHevcLevelLimits(std::uint32_t level);

}  // namespace kvr::media
