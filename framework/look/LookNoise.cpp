#include "framework/look/LookNoise.h"

#include <cmath>

namespace vy::look {
namespace {

// A lattice coordinate as an integer modulo 2^32; what is not a finite number in range reads as 0.
std::int32_t LatticeInt(float x) {
    if (!(std::abs(x) < 9.2e18f)) return 0;
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(x))));
}

float SmoothWeight(float f) {
    return f * f * (3.0f - 2.0f * f);
}

}  // namespace

float LookHashNoise(float x, float y, float seed) {
    const float a = Frac(0.1031f * x);
    const float b = Frac(0.1030f * y);
    const float c = Frac(0.0973f * seed);
    const float d = a * (b + 33.33f) + b * (c + 33.33f) + c * (a + 33.33f);
    return Frac(((a + d) + (b + d)) * (c + d));
}

float LookSmoothNoise(float x, float y, float seed) {
    const float cx = std::floor(x), cy = std::floor(y);
    const float wx = SmoothWeight(x - cx), wy = SmoothWeight(y - cy);
    const float a = LookHashNoise(cx, cy, seed);
    const float b = LookHashNoise(cx + 1.0f, cy, seed);
    const float c = LookHashNoise(cx, cy + 1.0f, seed);
    const float d = LookHashNoise(cx + 1.0f, cy + 1.0f, seed);
    return Lerp(Lerp(a, b, wx), Lerp(c, d, wx), wy);
}

std::uint32_t StableHashBits(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w) {
    std::uint32_t h = x * 0x8DA6B343u + y * 0xD8163841u + z * 0xCB1AB31Fu + w * 0x9E3779B9u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float StableHashNoise(std::int32_t cx, std::int32_t cy, std::int32_t seed, std::int32_t stream) {
    const std::uint32_t bits =
        StableHashBits(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy),
                       static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(stream));
    return static_cast<float>(bits & 0x00FFFFFFu) * 0x1p-24f;
}

float LookStableSmoothNoise(float x, float y, std::int32_t seed, std::int32_t stream) {
    const float bx = std::floor(x), by = std::floor(y);
    const float wx = SmoothWeight(x - bx), wy = SmoothWeight(y - by);
    const std::uint32_t cx = static_cast<std::uint32_t>(LatticeInt(bx));
    const std::uint32_t cy = static_cast<std::uint32_t>(LatticeInt(by));
    const auto corner = [&](std::uint32_t dx, std::uint32_t dy) {
        return StableHashNoise(static_cast<std::int32_t>(cx + dx), static_cast<std::int32_t>(cy + dy), seed,
                               stream);
    };
    return Lerp(Lerp(corner(0, 0), corner(1, 0), wx), Lerp(corner(0, 1), corner(1, 1), wx), wy);
}

LookColor LookGrainValue(float u, float v, float width, float height, float sizePercent, float seed,
                         float chromaPercent) {
    const float cell = Lerp(0.8f, 4.0f, Sat(sizePercent / 100.0f));
    const float gx = u * width / cell, gy = v * height / cell;
    const std::int32_t s = LatticeInt(seed * 65536.0f);
    const auto ssn = [&](float x, float y, std::int32_t stream) {
        return LookStableSmoothNoise(x, y, s, stream);
    };
    // Each octave is a field minus itself half a cell over: zero mean and no response at DC; the two octaves
    // lean on perpendicular diagonals so the grain does not stretch along one of them.
    const float coarse = ssn(gx, gy, 1) - ssn(gx + 0.5f, gy + 0.5f, 1);
    const float qx = 2.17f * gx + 37.0f, qy = 2.17f * gy + 37.0f;
    const float fine = ssn(qx, qy, 17) - ssn(qx - 0.5f, qy + 0.5f, 17);
    const float clump = 1.0f + 0.86f * (ssn(0.13f * gx + 109.0f, 0.13f * gy + 109.0f, 89) - 0.5f);
    // 1.309 holds the deviation to that of one plain octave, so every amount keeps its strength.
    const float mono = (coarse + fine) * clump * 1.309f;
    const float k = Sat(chromaPercent / 100.0f);
    if (k <= 0.0f) return {mono, mono, mono};
    const float cx = 0.58f * gx, cy = 0.58f * gy;
    const float red = ssn(cx + 13.0f, cy + 13.0f, 131) - 0.5f;
    const float blue = ssn(cx + 29.0f, cy + 29.0f, 191) - 0.5f;
    return {mono + 1.15f * k * red, mono, mono + 1.15f * k * blue};
}

float LookGrainResponse(float level, float shadowsPercent, float midtonesPercent, float highlightsPercent) {
    const float sw = 1.0f - Smoothstep(0.0f, 0.35f, level);
    const float hw = Smoothstep(0.55f, 1.0f, level);
    const float mw = Sat(1.0f - sw - hw);
    const float r = sw * Sat(shadowsPercent / 100.0f) + mw * Sat(midtonesPercent / 100.0f) +
                    hw * Sat(highlightsPercent / 100.0f);
    return r * Smoothstep(0.0f, 0.05f, level) * (1.0f - Smoothstep(0.95f, 1.0f, level));
}

}  // namespace vy::look
