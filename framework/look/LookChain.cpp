#include "framework/look/LookChain.h"

namespace vy::look::detail {

const char* const kLookChainHlslPart0 = R"(
#define LOOK_STREAK_TAPS 8
#define LK_SLOT(i) lookParams[(i) / 4][(i) % 4]
#define LK_CREATIVE LK_SLOT(76)
#define LK_INK LK_SLOT(81)
#define LK_PLASTIC LK_SLOT(87)
#define LK_DIFFUSION_SIZE LK_SLOT(52)
#define LK_HALATION_SIZE LK_SLOT(57)
#define LK_PYRAMID LK_SLOT(90)
#define LK_SOFTEN_RADIUS LK_SLOT(97)
#define LK_BLOOM_SIZE LK_SLOT(106)

struct LookPyramidTaps {
    float3 level[7];
};

float Luma(float3 rgb) {
    return dot(rgb, float3(0.2126, 0.7152, 0.0722));
}

float2 LookGlassUv(float2 uv, float2 size) {
    return uv;
}

float2 LookWeaveDrift(float2 texel) {
    return float2(0.0);
}

float2 LookCreativeUv(float2 uv, float2 size) {
    return uv;
}

float LookAberrationRedAmount() {
    return 0.0;
}

float LookAberrationBlueAmount() {
    return 0.0;
}

float2 LookAberrationUv(float2 uv, float amount) {
    return uv;
}

float3 LookPyramidBlend(float3 level0, float3 level1, float3 level2, float2 size) {
    return level0;
}

bool LookBloomActive() {
    return false;
}

float3 LookPyramidBloom(LookPyramidTaps taps, float2 size) {
    return float3(0.0);
}
)";

const char* const kLookChainHlslPart1 = R"(
bool LookFocusActive() {
    return false;
}

float LookFocusBlurSize(float2 pixelUv, float2 imageSize) {
    return 0.0;
}

float3 LookPyramidBlendWide(LookPyramidTaps taps, float2 size) {
    return taps.level[0];
}

bool LookStreakActive() {
    return false;
}

int LookStreakArmCount() {
    return 0;
}

float2 LookStreakAxis(int arm, int arms) {
    return float2(1.0, 0.0);
}

float2 LookStreakTapOffset(float2 axis, int tap, float2 imageSize) {
    return float2(0.0);
}

float LookStreakTapWeight(int tap) {
    return 0.0;
}

float LookStreakTapLevel(int tap, float2 imageSize) {
    return 0.0;
}

float3 LookStreakSource(float3 rgb) {
    return rgb;
}

float LookStreakWeightTotal() {
    return 1.0;
}

float3 LookChainCore(float3 color, float3 original, float2 uv, float2 size, float3 diffusion,
                     float3 halation, float3 clarity, float3 blurCreative, float3 soften, float3 bloom,
                     float3 focus, float3 streak) {
    float3 graded = color;
    float3 weights = float3(0.2126, 0.7152, 0.0722);
    // Both grey forms are the shape the full chain uses for its luma mixes.
    float3 grey = Luma(graded).xxx;
    float3 greyClamped = dot(max(graded, 0.0), weights).xxx;
    return mix(graded, grey, 0.0) + (greyClamped - greyClamped);
}
)";

}  // namespace vy::look::detail
