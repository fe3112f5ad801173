#pragma once

#include <cstddef>

namespace kvr::gfx {

// The 64 bytes every transition pass carries at the start of its constants; the shaders read them as the
// std430 block `TransitionConstants` with these offsets, params[0..3] as params0 and params[4..7] as params1.
struct TransitionShaderConstants {
    float progress = 0;   // not clamped
    float intensity = 0;  // 1.0 = 100 %
    float aspect = 0;     // width / height, 1 when the height is below 1
    float seed = 0;       // low 24 bits of the seed / 16777215
    float params[8] = {};
    float hasOutgoing = 0;
    float hasIncoming = 0;
    float outputWidth = 0;
    float outputHeight = 0;
};

static_assert(sizeof(TransitionShaderConstants) == 64);
static_assert(offsetof(TransitionShaderConstants, progress) == 0);
static_assert(offsetof(TransitionShaderConstants, intensity) == 4);
static_assert(offsetof(TransitionShaderConstants, aspect) == 8);
static_assert(offsetof(TransitionShaderConstants, seed) == 12);
static_assert(offsetof(TransitionShaderConstants, params) == 16);
static_assert(offsetof(TransitionShaderConstants, params) + 4 * sizeof(float) == 32);
static_assert(offsetof(TransitionShaderConstants, hasOutgoing) == 48);
static_assert(offsetof(TransitionShaderConstants, hasIncoming) == 52);
static_assert(offsetof(TransitionShaderConstants, outputWidth) == 56);
static_assert(offsetof(TransitionShaderConstants, outputHeight) == 60);

}  // namespace kvr::gfx
