#pragma once

#include <cstdint>

#include "framework/look/LookMath.h"

namespace vy::look {

// Float hash in [0, 1). Compilers that round or fuse differently part by up to about 4e-3, so it serves only
// where noise is scaled down.
float LookHashNoise(float x, float y, float seed);
// Value noise over the float hash with a smoothstep between lattice corners.
float LookSmoothNoise(float x, float y, float seed);

// Integer hash, wrapping unsigned 32-bit arithmetic: the same bits on every renderer.
std::uint32_t StableHashBits(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w);
// The cell's 24 low bits scaled by 2^-24, exact as a float.
float StableHashNoise(std::int32_t cx, std::int32_t cy, std::int32_t seed, std::int32_t stream);
// Value noise over the stable hash; at integer points it is exactly the corner value.
float LookStableSmoothNoise(float x, float y, std::int32_t seed, std::int32_t stream);

// Film grain at the pixel centre (u, v) of a width×height frame, sized in screen pixels: signed, centred on
// zero, equal channels when chroma is 0. seed is the per-frame seed slot (a 16-bit seed over 65536).
LookColor LookGrainValue(float u, float v, float width, float height, float sizePercent, float seed,
                         float chromaPercent);
// How much grain a level carries by its tonal band; none at pure black and pure white.
float LookGrainResponse(float level, float shadowsPercent, float midtonesPercent, float highlightsPercent);

}  // namespace vy::look
