#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// CPU mirrors of the constant blocks the compositor's kernels read. The shader program declares each
// with the same fields in the same order under std430, whose alignments match these offsets.

namespace kvr::gfx {

struct MetalLayerConstants {
    uint32_t outputSize[2] = {};
    uint32_t sourceSize[2] = {};
    float position[2] = {};
    float anchor[2] = {};
    float inverseScale[2] = {1, 1};
    float rotationSinCos[2] = {0, 1};
    float crop[4] = {};
    float opacity = 1;
    uint32_t blendMode = 0;
    uint32_t revealMode = 0;
    float revealProgress = 1;
    uint32_t solidLayer = 0;  // 0 ordinary, 1 solid covering the output, 2 solid confined to its rectangle
    uint32_t alignmentGap[3] = {};
    float solidColor[4] = {0, 0, 0, 1};
    uint32_t sourcePremultiplied = 0;
    uint32_t sourceTransfer = 0;
    uint32_t sourcePrimaries = 0;
    uint32_t outputTransfer = 0;
    uint32_t outputPrimaries = 0;
    uint32_t blendInGamma = 0;
    uint32_t frameBlend = 0;
    float frameBlendWeight = 0;
    uint32_t effectCount = 0;
    uint32_t ignoreSourceAlpha = 0;
    uint32_t sourceFieldOrder = 0;
    uint32_t sampleKernel = 0;  // 0 bilinear, 1 bicubic, 2 windowed sinc, 3 nearest
    float background[4] = {};
    float revealParams[4] = {};
    uint32_t revealVariant = 0;
    uint32_t uvEnabled = 0;
    uint32_t uvWrap = 0;
    uint32_t alphaMaskEnabled = 0;
    float uvOffsetTile[4] = {0, 0, 1, 1};
    float uvRotationSinCos[2] = {0, 1};
    float uvAspect = 1;
    float borderPadding = 0;
    uint32_t borderEnabled = 0;
    uint32_t borderInset = 0;
    uint32_t borderShadowInside = 0;
    float borderThickness = 0;
    float borderRadius = 0;
    float borderFeather = 0;
    float borderOffset = 0;
    float borderOpacity = 0;
    float borderColorR = 0;
    float borderColorG = 0;
    float borderColorB = 0;
    float borderShadowBlur = 0;
    float borderShadowSpread = 0;
    float borderShadowOpacity = 0;
    float borderShadowOffsetX = 0;
    float borderShadowOffsetY = 0;
};
static_assert(sizeof(MetalLayerConstants) == 304);
static_assert(offsetof(MetalLayerConstants, solidLayer) == 80);
static_assert(offsetof(MetalLayerConstants, solidColor) == 96);
static_assert(offsetof(MetalLayerConstants, sampleKernel) == 156);
static_assert(offsetof(MetalLayerConstants, background) == 160);
static_assert(offsetof(MetalLayerConstants, revealVariant) == 192);
static_assert(offsetof(MetalLayerConstants, uvOffsetTile) == 208);
static_assert(offsetof(MetalLayerConstants, borderEnabled) == 240);
static_assert(offsetof(MetalLayerConstants, borderThickness) == 252);
static_assert(offsetof(MetalLayerConstants, borderColorR) == 272);
static_assert(offsetof(MetalLayerConstants, borderShadowOffsetY) == 300);

struct MetalEffect {
    // x kind; y backdrop plate divisor; z 1 when a backdrop reads its plate; w 1 in gamma blend space.
    uint32_t header[4] = {};
    std::array<float, 128> parameters{};
    float gradient[3][4] = {};
    float colorStops[32][4] = {};
    float opacityStops[16][4] = {};
};
static_assert(sizeof(MetalEffect) == 1344);
static_assert(offsetof(MetalEffect, parameters) == 16);
static_assert(offsetof(MetalEffect, gradient) == 528);
static_assert(offsetof(MetalEffect, colorStops) == 576);
static_assert(offsetof(MetalEffect, opacityStops) == 1088);

struct PresentConstants {
    uint32_t outputSize[2] = {};
    uint32_t outputTransfer = 0;
    uint32_t outputPrimaries = 0;
    float ditherSeed = 0;
    float ditherScale = 0;
};
static_assert(sizeof(PresentConstants) == 24);

struct BlurConstants {
    uint32_t inputSize[2] = {};
    float offset = 0;
    uint32_t transparentOutside = 0;
    float mixAmount = 1;
    float pad[3] = {};
};
static_assert(sizeof(BlurConstants) == 32);

struct LookPyramidConstants {
    uint32_t inputSize[2] = {};
    uint32_t decode = 0;
    float opticalThresholdPlusOne = 0;
};
static_assert(sizeof(LookPyramidConstants) == 16);

struct MetalLutConstants {
    float domainMinAndSize[4] = {};
    float domainScale[4] = {};
};
static_assert(sizeof(MetalLutConstants) == 32);

struct ShutterMixConstants {
    uint32_t size[2] = {};
    uint32_t extraLinear = 0;
    uint32_t extraPremultiplied = 0;
    uint32_t extraTransfer = 0;
    uint32_t extraPrimaries = 0;
    uint32_t extraIgnoreAlpha = 0;
    float weight = 0;
    float glowGain = 0;
    float pad[3] = {};
};
static_assert(sizeof(ShutterMixConstants) == 48);
static_assert(offsetof(ShutterMixConstants, glowGain) == 32);

struct ParticleConstants {
    uint32_t meta[4] = {};
    float frameTimeLife[4] = {};
    float lifeSeedAngles[4] = {};
    float emitterRect[4] = {};
    float launch[4] = {};
    float forces0[4] = {};
    float forces1[4] = {};
    float appearance0[4] = {};
    float appearance1[4] = {};
    float appearance2[4] = {};
    float appearance3[4] = {};
    float ramp[16][4] = {};
};
static_assert(sizeof(ParticleConstants) == 432);
static_assert(offsetof(ParticleConstants, ramp) == 176);

// The record that carries a special pass's parameters (kinds 48 to 53).
struct MetalAnalogTvConstants {
    uint32_t outputSize[2] = {1, 1};
    float mix = 1;
    float padding = 0;
    std::array<float, 128> lookParams{};
};
static_assert(sizeof(MetalAnalogTvConstants) == 528);

}  // namespace kvr::gfx
