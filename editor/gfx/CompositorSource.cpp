#include "editor/gfx/CompositorSource.h"

#include "editor/gfx/ParticleSource.h"
#include "framework/look/LookChain.h"

namespace kvr::gfx {

const char* const kCompositorMainSource = R"(
#define float2 vec2
#define float3 vec3
#define float4 vec4
#define uint2 uvec2
#define uint4 uvec4
#define int2 ivec2
#define int3 ivec3

layout(binding = 24) uniform sampler kvrLinearClamp;
layout(binding = 25) uniform sampler kvrNearestClamp;
layout(binding = 26) uniform sampler kvrLinearRepeat;
layout(binding = 27) uniform sampler kvrLinearMirror;

// texture(i) is sampled at binding 8 + i; image(i) is written at binding 16 + i.
layout(binding = 8) uniform texture2D kvrTexture0;
layout(binding = 9) uniform texture2D kvrTexture1;
layout(binding = 10) uniform texture2D kvrTexture2;
layout(binding = 11) uniform texture2D kvrTexture3;
layout(binding = 12) uniform texture2D kvrTexture4;
layout(binding = 13) uniform texture2D kvrTexture5;
layout(binding = 14) uniform texture2D kvrTexture6;
layout(binding = 15) uniform texture2D kvrTexture7;
layout(binding = 28) uniform texture2D kvrTexture8;
layout(binding = 29) uniform texture2D kvrTexture9;
// Textures 10 and up are set 1.
layout(set = 1, binding = 7) uniform texture2D kvrTexture17;
layout(set = 1, binding = 8) uniform texture2D kvrTexture18;
// The output lookup table, bound where the passes that read it take their second texture.
layout(binding = 9) uniform texture3D kvrVolume1;
layout(binding = 16) uniform writeonly image2D kvrImage0;
// Read and written in place; a formatted half-float image (the read/write tier the simple plate needs).
layout(binding = 17, rgba16f) uniform image2D kvrWorkingImage1;

// A program has one push-constant block, so the small blocks arrive as words that each kernel's loader
// reads back into its own record.
layout(push_constant) uniform KvrPush {
    uint words[32];
} kvrPush;

float kvrPushFloat(int i) {
    return uintBitsToFloat(kvrPush.words[i]);
}

struct LayerConstants {
    uint2 outputSize;
    uint2 sourceSize;
    float2 position;
    float2 anchor;
    float2 inverseScale;
    float2 rotationSinCos;
    float4 crop;
    float opacity;
    uint blendMode;
    uint revealMode;
    float revealProgress;
    uint solidLayer;
    float4 solidColor;
    uint sourcePremultiplied;
    uint sourceTransfer;
    uint sourcePrimaries;
    uint outputTransfer;
    uint outputPrimaries;
    uint blendInGamma;
    uint frameBlend;
    float frameBlendWeight;
    uint effectCount;
    uint ignoreSourceAlpha;
    uint sourceFieldOrder;
    uint sampleKernel;
    float4 background;
    float4 revealParams;
    uint revealVariant;
    uint uvEnabled;
    uint uvWrap;
    uint alphaMaskEnabled;
    float4 uvOffsetTile;
    float2 uvRotationSinCos;
    float uvAspect;
    float borderPadding;
    uint borderEnabled;
    uint borderInset;
    uint borderShadowInside;
    float borderThickness;
    float borderRadius;
    float borderFeather;
    float borderOffset;
    float borderOpacity;
    float borderColorR;
    float borderColorG;
    float borderColorB;
    float borderShadowBlur;
    float borderShadowSpread;
    float borderShadowOpacity;
    float borderShadowOffsetX;
    float borderShadowOffsetY;
};

layout(std430, binding = 1) readonly buffer KvrLayerBlock {
    LayerConstants kvrLayer;
};

struct PresentConstants {
    uint2 outputSize;
    uint outputTransfer;
    uint outputPrimaries;
    float ditherSeed;
    float ditherScale;
};

PresentConstants loadPresentConstants() {
    PresentConstants c;
    c.outputSize = uint2(kvrPush.words[0], kvrPush.words[1]);
    c.outputTransfer = kvrPush.words[2];
    c.outputPrimaries = kvrPush.words[3];
    c.ditherSeed = kvrPushFloat(4);
    c.ditherScale = kvrPushFloat(5);
    return c;
}

struct BlurConstants {
    uint2 inputSize;
    float offset;
    uint transparentOutside;
    float mixAmount;
    float pad0;
    float pad1;
    float pad2;
};

BlurConstants loadBlurConstants() {
    BlurConstants c;
    c.inputSize = uint2(kvrPush.words[0], kvrPush.words[1]);
    c.offset = kvrPushFloat(2);
    c.transparentOutside = kvrPush.words[3];
    c.mixAmount = kvrPushFloat(4);
    c.pad0 = kvrPushFloat(5);
    c.pad1 = kvrPushFloat(6);
    c.pad2 = kvrPushFloat(7);
    return c;
}

struct LookPyramidConstants {
    uint2 inputSize;
    uint decode;
    float opticalThresholdPlusOne;
};

LookPyramidConstants loadLookPyramidConstants() {
    LookPyramidConstants c;
    c.inputSize = uint2(kvrPush.words[0], kvrPush.words[1]);
    c.decode = kvrPush.words[2];
    c.opticalThresholdPlusOne = kvrPushFloat(3);
    return c;
}

// PQ (SMPTE ST 2084, 1.0 = 100 cd/m2) and HLG constants.
const float kPqM1 = 2610.0 / 16384.0;
const float kPqM2 = 2523.0 / 32.0;
const float kPqC1 = 3424.0 / 4096.0;
const float kPqC2 = 2413.0 / 128.0;
const float kPqC3 = 2392.0 / 128.0;
const float kHlgA = 0.17883277;
const float kHlgB = 0.28466892;
const float kHlgC = 0.55991073;
const float kHlgWhite = 0.26496256;

float toLinearChannel(float v, uint transfer) {
    v = max(v, 0.0);
    if (transfer == 3u) return v;
    if (transfer == 1u) return pow(v, 2.4);
    if (transfer == 2u) return pow(v, 2.2);
    if (transfer == 4u) {
        float p = pow(clamp(v, 0.0, 1.0), 1.0 / kPqM2);
        return 100.0 * pow(max((p - kPqC1) / max(kPqC2 - kPqC3 * p, 0.000001), 0.0), 1.0 / kPqM1);
    }
    if (transfer == 5u) {
        v = clamp(v, 0.0, 1.0);
        float scene = v < 0.5 ? v * v / 3.0 : (exp((v - kHlgC) / kHlgA) + kHlgB) / 12.0;
        return scene / kHlgWhite;
    }
    return v < 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4);
}

float toDisplayChannel(float v, uint transfer) {
    v = max(v, 0.0);
    if (transfer == 3u) return v;
    if (transfer == 1u) return pow(v, 1.0 / 2.4);
    if (transfer == 2u) return pow(v, 1.0 / 2.2);
    if (transfer == 4u) {
        float p = pow(v / 100.0, kPqM1);
        return pow((kPqC1 + kPqC2 * p) / (1.0 + kPqC3 * p), kPqM2);
    }
    if (transfer == 5u) {
        float s = v * kHlgWhite;
        return s < 1.0 / 12.0 ? sqrt(3.0 * s) : kHlgA * log(max(12.0 * s - kHlgB, 0.000001)) + kHlgC;
    }
    return v < 0.0031308 ? 12.92 * v : 1.055 * pow(v, 1.0 / 2.4) - 0.055;
}

float3 toLinear(float3 v, uint transfer) {
    return float3(toLinearChannel(v.r, transfer), toLinearChannel(v.g, transfer), toLinearChannel(v.b, transfer));
}

float3 toDisplay(float3 v, uint transfer) {
    return float3(toDisplayChannel(v.r, transfer), toDisplayChannel(v.g, transfer),
                  toDisplayChannel(v.b, transfer));
}

float3 multiplyRows(float3 r0, float3 r1, float3 r2, float3 v) {
    return float3(dot(r0, v), dot(r1, v), dot(r2, v));
}

float3 toWorkingPrimaries(float3 rgb, uint primaries) {
    if (primaries == 1u) {
        return multiplyRows(float3(0.939542, 0.050181, 0.010277), float3(0.017772, 0.965793, 0.016435),
                            float3(-0.001622, -0.004370, 1.005991), rgb);
    }
    if (primaries == 2u) {
        return multiplyRows(float3(1.660491, -0.587641, -0.072850), float3(-0.124550, 1.132900, -0.008350),
                            float3(-0.018151, -0.100579, 1.118730), rgb);
    }
    if (primaries == 3u) {
        return multiplyRows(float3(1.224940, -0.224940, 0.000000), float3(-0.042056, 1.042056, 0.000000),
                            float3(-0.019637, -0.078636, 1.098273), rgb);
    }
    return rgb;
}

float3 fromWorkingPrimaries(float3 rgb, uint primaries) {
    if (primaries == 1u) {
        return multiplyRows(float3(1.065379, -0.055401, -0.009978), float3(-0.019633, 1.036363, -0.016730),
                            float3(0.001632, 0.004412, 0.993956), rgb);
    }
    if (primaries == 2u) {
        return multiplyRows(float3(0.627404, 0.329283, 0.043313), float3(0.069097, 0.919540, 0.011362),
                            float3(0.016391, 0.088013, 0.895595), rgb);
    }
    if (primaries == 3u) {
        return multiplyRows(float3(0.822462, 0.177538, 0.000000), float3(0.033194, 0.966806, 0.000000),
                            float3(0.017083, 0.072397, 0.910520), rgb);
    }
    return rgb;
}

float blendChannel(float s, float d, uint mode) {
    switch (mode) {
        case 1u: return s * d;
        case 2u: return s + d - s * d;
        case 3u: return d < 0.5 ? 2.0 * s * d : 1.0 - 2.0 * (1.0 - s) * (1.0 - d);
        case 4u: return min(s, d);
        case 5u: return max(s, d);
        case 6u: return min(1.0, d / max(1.0 - s, 0.00001));
        case 7u: return 1.0 - min(1.0, (1.0 - d) / max(s, 0.00001));
        case 8u: return s < 0.5 ? 2.0 * s * d : 1.0 - 2.0 * (1.0 - s) * (1.0 - d);
        case 9u: {
            float D = d >= 0.25 ? sqrt(max(d, 0.0)) : ((16.0 * d - 12.0) * d + 4.0) * d;
            return s < 0.5 ? d - (1.0 - 2.0 * s) * d * (1.0 - d) : d + (2.0 * s - 1.0) * (D - d);
        }
        case 10u: return abs(d - s);
        case 11u: return s + d - 2.0 * s * d;
        case 12u: return min(1.0, s + d);
        case 13u: return max(0.0, d - s);
        default: return s;
    }
}

float3 blendColor(float3 s, float3 d, uint mode) {
    return float3(blendChannel(s.r, d.r, mode), blendChannel(s.g, d.g, mode), blendChannel(s.b, d.b, mode));
}

float hashNoise(float2 p) {
    return fract(sin(dot(p, float2(12.9898, 78.233))) * 43758.5453);
}

void clearWorking() {
    int2 p = int2(gl_GlobalInvocationID.xy);
    int2 size = imageSize(kvrImage0);
    if (p.x >= size.x || p.y >= size.y) return;
    imageStore(kvrImage0, p, float4(0.0, 0.0, 0.0, kvrPushFloat(0)));
}

void presentComposite() {
    PresentConstants c = loadPresentConstants();
    uint2 gid = gl_GlobalInvocationID.xy;
    if (gid.x >= c.outputSize.x || gid.y >= c.outputSize.y) return;
    float2 pixel = float2(gid);
    float4 working = textureLod(sampler2D(kvrTexture0, kvrLinearClamp), (pixel + 0.5) / float2(c.outputSize), 0.0);
    float3 straight = working.a > 0.00001 ? working.rgb / working.a : working.rgb;
    float3 display = clamp(toDisplay(fromWorkingPrimaries(straight, c.outputPrimaries), c.outputTransfer), 0.0, 1.0);
    // Two hashes make a triangular dither two output steps wide.
    float noise = (hashNoise(pixel + c.ditherSeed * 173.0) - hashNoise(pixel.yx + c.ditherSeed * 311.0)) *
                  c.ditherScale;
    display = clamp(display + noise, 0.0, 1.0);
    float alpha = clamp(working.a, 0.0, 1.0);
    imageStore(kvrImage0, int2(gid), float4(display * alpha, alpha));
}
)";

const char* const kCompositorBridgeSource = R"(
float clampUnit(float v) {
    return clamp(v, 0.0, 1.0);
}
float2 clampUnit(float2 v) {
    return clamp(v, 0.0, 1.0);
}
float3 clampUnit(float3 v) {
    return clamp(v, 0.0, 1.0);
}
float4 clampUnit(float4 v) {
    return clamp(v, 0.0, 1.0);
}

struct MetalEffect {
    uint4 header;
    float4 parameters[32];
    float4 gradient[3];
    float4 colorStops[32];
    float4 opacityStops[16];
};

// Bound at the byte offset of the segment being run, so index 0 is the segment's first effect.
layout(std430, binding = 0) readonly buffer KvrEffectBlock {
    MetalEffect kvrEffects[];
};

#define frac fract
#define lerp mix
#define saturate clampUnit
)";

// The illustrated backdrop fields join here as their designs are built.
const char* const kCelFieldsHlsl = "\n// Illustrated fields: cel.\n";
const char* const kCozyFieldsHlsl = "\n// Illustrated fields: cozy.\n";
const char* const kPixelFieldsHlsl = "\n// Pixel fields.\n";

// GLSL has no member functions: the look chain becomes free functions over this payload, which a caller
// fills from the look's packed record before it runs the chain.
const char* const kLookChainOpening = "\nfloat4 lookParams[32];\n";

const char* const kCompositorEffectsSource = R"(
#undef saturate
#undef lerp
#undef frac

float4 readEncodedLayer(texture2D source, float2 uv, LayerConstants c, bool transparentOutside) {
    if (transparentOutside && (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)) return float4(0.0);
    uv = clamp(uv, 0.0, 1.0);
    float2 size = float2(textureSize(source, 0));
    if (c.sourceFieldOrder == 1u || c.sourceFieldOrder == 2u) {
        // Only the first field's lines are read; the pair around the position is mixed.
        float parity = c.sourceFieldOrder == 1u ? 0.0 : 1.0;
        float y = uv.y * size.y - 0.5;
        float first = floor((y - parity) / 2.0) * 2.0 + parity;
        float t = clamp((y - first) / 2.0, 0.0, 1.0);
        // At the picture's edges the pair is kept on lines of this field, so the other field never shows.
        float lastLine = size.y - 1.0;
        float lowest = min(parity, lastLine);
        float highest = lastLine >= parity ? lastLine - mod(lastLine - parity, 2.0) : lastLine;
        float lineA = clamp(first, lowest, highest);
        float lineB = clamp(first + 2.0, lowest, highest);
        float4 a = textureLod(sampler2D(source, kvrLinearClamp), float2(uv.x, (lineA + 0.5) / size.y), 0.0);
        float4 b = textureLod(sampler2D(source, kvrLinearClamp), float2(uv.x, (lineB + 0.5) / size.y), 0.0);
        return mix(a, b, t);
    }
    float levels = float(textureQueryLevels(source));
    float level = clamp(log2(max(max(c.inverseScale.x, c.inverseScale.y), 1.0)), 0.0, levels - 1.0);
    if (c.sampleKernel == 3u) {
        int2 texel = int2(min(floor(uv * size), size - 1.0));
        return texelFetch(source, texel, 0);
    }
    if (c.sampleKernel == 1u) {
        float2 levelSize = max(float2(1.0), floor(size * exp2(-level) + 0.5));
        float2 position = uv * levelSize;
        float2 centre = floor(position - 0.5) + 0.5;
        float2 f = position - centre;
        float2 f2 = f * f;
        float2 f3 = f2 * f;
        float2 w0 = f2 - 0.5 * (f3 + f);
        float2 w1 = 1.5 * f3 - 2.5 * f2 + 1.0;
        float2 w3 = 0.5 * (f3 - f2);
        float2 w2 = 1.0 - w0 - w1 - w3;
        float2 w12 = w1 + w2;
        float2 offset12 = w2 / max(w12, float2(0.0001));
        float2 t0 = (centre - 1.0) / levelSize;
        float2 t12 = (centre + offset12) / levelSize;
        float2 t3 = (centre + 2.0) / levelSize;
        float2 xs[3] = float2[](float2(t0.x, w0.x), float2(t12.x, w12.x), float2(t3.x, w3.x));
        float2 ys[3] = float2[](float2(t0.y, w0.y), float2(t12.y, w12.y), float2(t3.y, w3.y));
        float4 sum = float4(0.0);
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                sum += textureLod(sampler2D(source, kvrLinearClamp), float2(xs[i].x, ys[j].x), level) *
                       (xs[i].y * ys[j].y);
            }
        }
        return sum;
    }
    if (c.sampleKernel == 2u) {
        const float pi = 3.14159265358979;
        float2 levelSize = max(float2(1.0), floor(size * exp2(-level) + 0.5));
        float2 position = uv * levelSize - 0.5;
        float2 base = floor(position);
        float2 fraction = position - base;
        float4 sum = float4(0.0);
        float total = 0.0;
        for (int y = -2; y <= 3; ++y) {
            for (int x = -2; x <= 3; ++x) {
                float2 d = float2(float(x), float(y)) - fraction;
                float2 w;
                for (int k = 0; k < 2; ++k) {
                    float v = abs(d[k]);
                    w[k] = v < 0.00001 ? 1.0
                         : v < 3.0     ? (sin(pi * v) / (pi * v)) * (sin(pi * v / 3.0) / (pi * v / 3.0))
                                       : 0.0;
                }
                float weight = w.x * w.y;
                sum += textureLod(sampler2D(source, kvrLinearClamp), (base + float2(float(x), float(y)) + 0.5) / levelSize,
                                  level) * weight;
                total += weight;
            }
        }
        return sum / max(total, 0.00001);
    }
    return textureLod(sampler2D(source, kvrLinearClamp), uv, level);
}

float4 decodeLayerSample(float4 value, LayerConstants c) {
    if (c.ignoreSourceAlpha != 0u) value.a = 1.0;
    float alpha = clamp(value.a, 0.0, 1.0);
    float3 straight = c.sourcePremultiplied != 0u && alpha > 0.00001 ? value.rgb / alpha : value.rgb;
    // Linear input (slow-shutter sums included) keeps values above 1.
    if (c.sourceTransfer == 3u) return float4(straight * alpha, alpha);
    float3 linear = toWorkingPrimaries(toLinear(clamp(straight, 0.0, 1.0), c.sourceTransfer), c.sourcePrimaries);
    return float4(max(linear, 0.0) * alpha, alpha);
}

float4 readLayerLinear(texture2D source, texture2D adjacent, float2 uv, LayerConstants c, bool transparentOutside) {
    if (c.solidLayer != 0u) {
        float alpha = clamp(c.solidColor.a, 0.0, 1.0);
        float3 color = toWorkingPrimaries(toLinear(clamp(c.solidColor.rgb, 0.0, 1.0), c.sourceTransfer),
                                          c.sourcePrimaries);
        return float4(max(color, 0.0) * alpha, alpha);
    }
    float4 value = decodeLayerSample(readEncodedLayer(source, uv, c, transparentOutside), c);
    if (c.frameBlend != 0u) {
        float4 neighbour = decodeLayerSample(readEncodedLayer(adjacent, uv, c, transparentOutside), c);
        value = mix(value, neighbour, clamp(c.frameBlendWeight, 0.0, 1.0));
    }
    return value;
}

float4 straightLayerSample(texture2D source, texture2D adjacent, float2 uv, LayerConstants c) {
    float4 value = readLayerLinear(source, adjacent, uv, c, false);
    if (value.a > 0.00001) value.rgb /= value.a;
    return value;
}

// The fused effects, one function per kind; each returns its input until its effect is built.
float4 effectTransform(float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}
float4 effectBrightnessContrast(float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}
float4 effectColorAdjust(float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}
float4 effectLumaKey(float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}
float4 effectChromaKey(float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}
float4 effectDropShadow(float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}
float4 effectSharpen(float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}
float4 effectLook(float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}
float4 effectCreativeWarp(float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}
float4 effectOverlay(float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}
float4 effectTape(float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}
// The layer kernel and the segment pass push which optional textures are bound: bit 0 the stamp
// (texture 4), bits 1 to 4 the plates (textures 5 to 8), bit 5 the backdrop plate (texture 9).
bool boundTexture(uint bit) {
    return (kvrPush.words[0] & (1u << bit)) != 0u;
}

// s over d, both straight with their alphas, the overlap taking the blend mode's colour; straight result.
float4 layerOver(float3 s, float sa, float4 d, float3 blended) {
    float da = clamp(d.a, 0.0, 1.0);
    float3 rgb = (1.0 - da) * s * sa + (1.0 - sa) * d.rgb * da + sa * da * blended;
    float a = sa + da * (1.0 - sa);
    return float4(a > 0.00001 ? rgb / a : float3(0.0), a);
}

float4 effectStamp(float4 color, uint index, float2 uv, LayerConstants c) {
    if (!boundTexture(0u)) return color;
    float4 p0 = kvrEffects[index].parameters[0];
    float2 size = max(p0.zw, float2(1.0));
    float2 local = (uv * float2(max(c.sourceSize, uint2(1u))) - p0.xy) / size;
    if (any(lessThan(local, float2(0.0))) || any(greaterThan(local, float2(1.0)))) return color;
    float4 stamp = textureLod(sampler2D(kvrTexture4, kvrLinearClamp), local, 0.0);
    float sa = clamp(stamp.a, 0.0, 1.0) * clamp(kvrEffects[index].parameters[1].x / 100.0, 0.0, 1.0);
    float3 s = toLinear(clamp(stamp.rgb, 0.0, 1.0), 0u);
    return layerOver(s, sa, color, s);
}

float4 readPlate(uint plate, float2 uv) {
    if (plate == 0u) return textureLod(sampler2D(kvrTexture5, kvrLinearClamp), uv, 0.0);
    if (plate == 1u) return textureLod(sampler2D(kvrTexture6, kvrLinearClamp), uv, 0.0);
    if (plate == 2u) return textureLod(sampler2D(kvrTexture7, kvrLinearClamp), uv, 0.0);
    return textureLod(sampler2D(kvrTexture8, kvrLinearClamp), uv, 0.0);
}

float4 effectGeneratedPlate(float4 color, uint index, float2 uv, LayerConstants c) {
    float4 p0 = kvrEffects[index].parameters[0];
    uint plate = uint(clamp(round(p0.x), 0.0, 3.0));
    if (!boundTexture(1u + plate)) return color;
    float4 v = readPlate(plate, uv);
    float sa = clamp(v.a, 0.0, 1.0);
    float3 s = toLinear(clamp(v.rgb, 0.0, 1.0), 0u);
    return layerOver(s, sa, color, blendColor(s, color.rgb, uint(max(p0.y, 0.0))));
}

// A drawn plate is laid over the picture in the request's blend space; designs evaluated per pixel come
// with their own renderer.
float4 effectBackdrop(float4 color, uint index, float2 uv, LayerConstants c) {
    if (kvrEffects[index].header.z != 1u || !boundTexture(5u)) return color;
    if (c.solidLayer != 0u) color = float4(0.0);
    float4 v = textureLod(sampler2D(kvrTexture9, kvrLinearClamp), uv, 0.0);
    float sa = clamp(v.a, 0.0, 1.0);
    float3 encoded = clamp(v.rgb, 0.0, 1.0);
    uint mode = uint(max(kvrEffects[index].parameters[0].y, 0.0));
    float3 s = toLinear(encoded, 0u);
    float3 blended;
    if (kvrEffects[index].header.w == 1u) {
        float3 sd = clamp(toDisplay(s, c.outputTransfer), 0.0, 1.0);
        float3 d = clamp(toDisplay(color.rgb, c.outputTransfer), 0.0, 1.0);
        blended = toLinear(blendColor(sd, d, mode), c.outputTransfer);
    } else {
        blended = blendColor(s, color.rgb, mode);
    }
    return layerOver(s, sa, color, blended);
}

#define frac fract
#define lerp mix
#define saturate clampUnit
#define PF_CONTEXT texture2D pfSource, texture2D pfAdjacent, LayerConstants pfLayer, texture2D pfLevel0, \
    texture2D pfLevel1, texture2D pfLevel2, texture2D pfLevel3, texture2D pfLevel4, texture2D pfLevel5, \
    texture2D pfLevel6
#define PF_PASS pfSource, pfAdjacent, pfLayer, pfLevel0, pfLevel1, pfLevel2, pfLevel3, pfLevel4, pfLevel5, pfLevel6
#define PF_LOOP
#define PFRead(uv) readLayerLinear(pfSource, pfAdjacent, (uv), pfLayer, true)

float4 pfSampleLevel(int level, float2 uv, texture2D l0, texture2D l1, texture2D l2, texture2D l3, texture2D l4,
                     texture2D l5, texture2D l6) {
    level = clamp(level, 0, 6);
    if (level == 0) return textureLod(sampler2D(l0, kvrLinearClamp), uv, 0.0);
    if (level == 1) return textureLod(sampler2D(l1, kvrLinearClamp), uv, 0.0);
    if (level == 2) return textureLod(sampler2D(l2, kvrLinearClamp), uv, 0.0);
    if (level == 3) return textureLod(sampler2D(l3, kvrLinearClamp), uv, 0.0);
    if (level == 4) return textureLod(sampler2D(l4, kvrLinearClamp), uv, 0.0);
    if (level == 5) return textureLod(sampler2D(l5, kvrLinearClamp), uv, 0.0);
    return textureLod(sampler2D(l6, kvrLinearClamp), uv, 0.0);
}
#define PFOpticalLevel(level, uv) \
    pfSampleLevel(int(level), (uv), pfLevel0, pfLevel1, pfLevel2, pfLevel3, pfLevel4, pfLevel5, pfLevel6)
)";

const char* const kPostFxHlsl = R"(
float pfLuma(float3 c) {
    return dot(c, float3(0.2126, 0.7152, 0.0722));
}

float3 pfStraight(float4 c) {
    return c.a > 0.00001 ? c.rgb / c.a : float3(0.0);
}

// A soft-knee highlight pass that keeps the pixel's colour.
float3 pfBright(float4 c, float threshold, float knee) {
    float l = pfLuma(pfStraight(c));
    float soft = max(0.001, knee);
    float x = max(l - threshold, 0.0);
    float ramp = clamp(l - threshold + soft, 0.0, 2.0 * soft);
    x = max(x, ramp * ramp / (4.0 * soft));
    return c.rgb * x / max(l, 0.0001);
}

float4 pfOpticalExtract(float4 c, float threshold) {
    return float4(pfBright(c, threshold, 0.08), 1.0);
}

// The post effects (kinds 17 to 46) by index; each returns its input until its effect is built.
float4 effectPost(uint postIndex, float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}
)";

const char* const kCompositorKernelsSource = R"(
#undef PF_PASS
#undef PF_LOOP
#undef PF_CONTEXT
#undef saturate
#undef lerp
#undef frac

struct MetalLutConstants {
    float4 domainMinAndSize;
    float4 domainScale;
};

MetalLutConstants loadLutConstants() {
    MetalLutConstants c;
    c.domainMinAndSize = float4(kvrPushFloat(0), kvrPushFloat(1), kvrPushFloat(2), kvrPushFloat(3));
    c.domainScale = float4(kvrPushFloat(4), kvrPushFloat(5), kvrPushFloat(6), kvrPushFloat(7));
    return c;
}

struct ShutterMixConstants {
    uint2 size;
    uint extraLinear;
    uint extraPremultiplied;
    uint extraTransfer;
    uint extraPrimaries;
    uint extraIgnoreAlpha;
    float weight;
    float glowGain;
    float pad0;
    float pad1;
    float pad2;
};

ShutterMixConstants loadShutterMixConstants() {
    ShutterMixConstants c;
    c.size = uint2(kvrPush.words[0], kvrPush.words[1]);
    c.extraLinear = kvrPush.words[2];
    c.extraPremultiplied = kvrPush.words[3];
    c.extraTransfer = kvrPush.words[4];
    c.extraPrimaries = kvrPush.words[5];
    c.extraIgnoreAlpha = kvrPush.words[6];
    c.weight = kvrPushFloat(7);
    c.glowGain = kvrPushFloat(8);
    c.pad0 = kvrPushFloat(9);
    c.pad1 = kvrPushFloat(10);
    c.pad2 = kvrPushFloat(11);
    return c;
}

layout(std430, binding = 2) readonly buffer KvrParticleBlock {
    ParticleConstants kvrParticles;
};

// The record of the special passes (kinds 48 to 53).
struct MetalAnalogTvConstants {
    uint2 outputSize;
    float mix;
    float padding;
    float4 lookParams[32];
};

layout(std430, binding = 3) readonly buffer KvrSpecialBlock {
    MetalAnalogTvConstants kvrSpecial;
};

// The pixel of image 0 this thread writes and its centre's uv; false outside the image.
bool imagePixel(out int2 p, out int2 size, out float2 uv) {
    p = int2(gl_GlobalInvocationID.xy);
    size = imageSize(kvrImage0);
    uv = (float2(p) + 0.5) / float2(size);
    return p.x < size.x && p.y < size.y;
}

float4 readBlurSample(texture2D t, float2 uv, bool transparentOutside) {
    if (transparentOutside && (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)) return float4(0.0);
    return textureLod(sampler2D(t, kvrLinearClamp), uv, 0.0);
}

float4 readWorkingStraight(texture2D t, float2 uv) {
    return textureLod(sampler2D(t, kvrLinearClamp), clamp(uv, 0.0, 1.0), 0.0);
}

// texture 0 is the pass's input, texture 1 the chain's input (the dry picture), image 0 the output.
float4 blurMix(float2 uv, float4 blurred, float mixAmount) {
    if (mixAmount >= 1.0) return blurred;
    return mix(readWorkingStraight(kvrTexture1, uv), blurred, clamp(mixAmount, 0.0, 1.0));
}

void smallGaussianBlur() {
    BlurConstants c = loadBlurConstants();
    int2 p, size;
    float2 uv;
    if (!imagePixel(p, size, uv)) return;
    float2 s = c.offset / float2(max(c.inputSize, uint2(1u)));
    bool outside = c.transparentOutside != 0u;
    float4 sum = readBlurSample(kvrTexture0, uv, outside) * 0.20;
    sum += (readBlurSample(kvrTexture0, uv + float2(s.x, 0.0), outside) +
            readBlurSample(kvrTexture0, uv - float2(s.x, 0.0), outside) +
            readBlurSample(kvrTexture0, uv + float2(0.0, s.y), outside) +
            readBlurSample(kvrTexture0, uv - float2(0.0, s.y), outside)) * 0.12;
    sum += (readBlurSample(kvrTexture0, uv + s, outside) + readBlurSample(kvrTexture0, uv - s, outside) +
            readBlurSample(kvrTexture0, uv + float2(s.x, -s.y), outside) +
            readBlurSample(kvrTexture0, uv + float2(-s.x, s.y), outside)) * 0.08;
    imageStore(kvrImage0, p, blurMix(uv, sum, c.mixAmount));
}

void kawaseBlurPass() {
    BlurConstants c = loadBlurConstants();
    int2 p, size;
    float2 uv;
    if (!imagePixel(p, size, uv)) return;
    float2 s = max(0.5, c.offset) / float2(max(c.inputSize, uint2(1u)));
    bool outside = c.transparentOutside != 0u;
    float4 sum = readBlurSample(kvrTexture0, uv + s, outside) + readBlurSample(kvrTexture0, uv - s, outside) +
                 readBlurSample(kvrTexture0, uv + float2(s.x, -s.y), outside) +
                 readBlurSample(kvrTexture0, uv + float2(-s.x, s.y), outside);
    imageStore(kvrImage0, p, blurMix(uv, sum * 0.25, c.mixAmount));
}

// texture 0 the picture, texture 1 its frame-blend neighbour, buffer 1 the layer constants.
float4 lookPyramidRead(float2 uv, LookPyramidConstants pc) {
    float4 v = pc.decode != 0u ? readLayerLinear(kvrTexture0, kvrTexture1, uv, kvrLayer, false)
                               : textureLod(sampler2D(kvrTexture0, kvrLinearClamp), uv, 0.0);
    if (pc.opticalThresholdPlusOne > 0.0) v = pfOpticalExtract(v, pc.opticalThresholdPlusOne - 1.0);
    return v;
}

void lookPyramidPass() {
    LookPyramidConstants pc = loadLookPyramidConstants();
    int2 p, size;
    float2 uv;
    if (!imagePixel(p, size, uv)) return;
    float2 tap = 0.5 / float2(max(pc.inputSize, uint2(1u)));
    float4 sum = lookPyramidRead(uv + tap, pc) + lookPyramidRead(uv - tap, pc) +
                 lookPyramidRead(uv + float2(tap.x, -tap.y), pc) + lookPyramidRead(uv + float2(-tap.x, tap.y), pc);
    imageStore(kvrImage0, p, sum * 0.25);
}

float3 pyramidStraight(texture2D level, float2 uv) {
    float4 v = textureLod(sampler2D(level, kvrLinearClamp), clamp(uv, 0.0, 1.0), 0.0);
    return v.a > 0.00001 ? v.rgb / v.a : float3(0.0);
}

float3 pyramidLevelStraight(float level, float2 uv) {
    int k = int(clamp(level, 0.0, 6.0));
    if (k == 0) return pyramidStraight(kvrTexture1, uv);
    if (k == 1) return pyramidStraight(kvrTexture2, uv);
    if (k == 2) return pyramidStraight(kvrTexture3, uv);
    if (k == 3) return pyramidStraight(kvrTexture4, uv);
    if (k == 4) return pyramidStraight(kvrTexture5, uv);
    if (k == 5) return pyramidStraight(kvrTexture6, uv);
    return pyramidStraight(kvrTexture7, uv);
}

struct LookBlurs {
    float3 diffusion;
    float3 halation;
    float3 clarity;
    float3 soften;
    float3 bloom;
    float3 focus;
    float3 streak;
};

// The seven pyramid levels are textures 1 to 7; lookParams holds the look being evaluated.
LookBlurs readLookPyramid(float2 readUv, float2 pixelUv, float2 imageSize) {
    LookBlurs b;
    b.diffusion = b.halation = b.clarity = b.soften = b.bloom = b.focus = b.streak = float3(0.0);
    if (!(LK_PYRAMID > 0.5)) return b;
    LookPyramidTaps taps;
    taps.level[0] = pyramidStraight(kvrTexture1, readUv);
    taps.level[1] = pyramidStraight(kvrTexture2, readUv);
    taps.level[2] = pyramidStraight(kvrTexture3, readUv);
    taps.level[3] = pyramidStraight(kvrTexture4, readUv);
    taps.level[4] = pyramidStraight(kvrTexture5, readUv);
    taps.level[5] = pyramidStraight(kvrTexture6, readUv);
    taps.level[6] = pyramidStraight(kvrTexture7, readUv);
    b.clarity = taps.level[0];
    b.diffusion = LookPyramidBlend(taps.level[0], taps.level[1], taps.level[2], float2(LK_DIFFUSION_SIZE));
    b.halation = LookPyramidBlend(taps.level[0], taps.level[1], taps.level[2], float2(LK_HALATION_SIZE));
    b.soften = LookPyramidBlend(taps.level[0], taps.level[1], taps.level[2], float2(LK_SOFTEN_RADIUS));
    if (LookBloomActive()) b.bloom = LookPyramidBloom(taps, float2(LK_BLOOM_SIZE));
    if (LookFocusActive()) b.focus = LookPyramidBlendWide(taps, float2(LookFocusBlurSize(pixelUv, imageSize)));
    if (LookStreakActive()) {
        int arms = LookStreakArmCount();
        float3 sum = float3(0.0);
        for (int arm = 0; arm < arms; ++arm) {
            float2 axis = LookStreakAxis(arm, arms);
            for (int tap = 0; tap < LOOK_STREAK_TAPS; ++tap) {
                float2 offset = LookStreakTapOffset(axis, tap, imageSize);
                float level = clamp(LookStreakTapLevel(tap, imageSize), 2.0, 6.0);
                float weight = LookStreakTapWeight(tap);
                sum += (pyramidLevelStraight(level, readUv + offset) + pyramidLevelStraight(level, readUv - offset)) *
                       weight;
            }
        }
        b.streak = sum / max(float(arms) * LookStreakWeightTotal(), 0.00001);
    }
    return b;
}

float shoulder(float v, float knee) {
    v = max(v, 0.0);
    knee = clamp(knee, 0.0, 1.0);
    if (v <= knee) return v;
    if (knee >= 0.9999) return min(v, 1.0);
    float over = v - knee;
    return knee + over / (1.0 + over / (1.0 - knee));
}

// smoothstep with equal edges is undefined in GLSL; its limit is a step.
float edgeStep(float e0, float e1, float x) {
    return e1 > e0 ? smoothstep(e0, e1, x) : (x >= e1 ? 1.0 : 0.0);
}

float outputLuma(float3 c) {
    return dot(max(c, 0.0), float3(0.2126, 0.7152, 0.0722));
}

float3 toneMapColour(float3 colour, float4 p) {
    colour *= exp2(clamp(p.x, -10.0, 10.0));
    float knee = clamp(p.z / 100.0, 0.0, 1.0);
    float level = outputLuma(colour);
    if (p.w >= 0.5 && p.w <= 1.5) {
        colour = float3(shoulder(colour.r, knee), shoulder(colour.g, knee), shoulder(colour.b, knee));
    } else {
        float l = p.w >= 1.5 ? max(colour.r, max(colour.g, colour.b)) : level;
        if (l > 0.000001) colour *= shoulder(l, knee) / l;
    }
    float highlight = edgeStep(knee, 1.0, level);
    float saturation = clamp(p.y / 100.0, 0.0, 1.0);
    return mix(float3(outputLuma(colour)), colour, mix(1.0, saturation, highlight));
}

float3 sdrConformColour(float3 colour, float4 p) {
    colour *= exp2(clamp(p.x, -100.0, 100.0) / 50.0);
    float a = clamp(p.y, -99.0, 99.0);
    colour = (colour - 0.18) * ((100.0 + a) / (100.0 - a)) + 0.18;
    float softness = clamp(p.z / 100.0, 0.0, 1.0);
    if (softness <= 0.0001) return clamp(colour, 0.0, 1.0);
    float l = outputLuma(colour);
    if (l > 0.000001) colour *= shoulder(l, 1.0 - 0.8 * softness) / l;
    return colour;
}

// The composite (texture 0) at uv as straight colour, with its alpha.
float3 compositeStraight(float2 uv, out float alpha) {
    float4 v = readWorkingStraight(kvrTexture0, uv);
    alpha = clamp(v.a, 0.0, 1.0);
    return alpha > 0.00001 ? v.rgb / alpha : v.rgb;
}

float3 workingStraightAt(float2 uv) {
    float alpha;
    return compositeStraight(uv, alpha);
}

float3 outputLookColour(float3 colour, float2 uv, float2 size) {
    for (int i = 0; i < 32; ++i) lookParams[i] = kvrEffects[0].parameters[i];
    float2 readUv = LookCreativeUv(LookGlassUv(uv, size) + LookWeaveDrift(uv * size) / size, size);
    float3 original = colour;
    colour = workingStraightAt(readUv);
    float red = LookAberrationRedAmount();
    float blue = LookAberrationBlueAmount();
    if (red != 0.0 || blue != 0.0) {
        colour.r = workingStraightAt(LookAberrationUv(readUv, red)).r;
        colour.b = workingStraightAt(LookAberrationUv(readUv, blue)).b;
    }
    float3 cross = colour;
    if (LK_CREATIVE > 0.5 && (LK_INK > 0.0 || LK_PLASTIC > 0.0)) {
        float2 t = 1.0 / size;
        cross = (workingStraightAt(readUv + float2(t.x, 0.0)) + workingStraightAt(readUv - float2(t.x, 0.0)) +
                 workingStraightAt(readUv + float2(0.0, t.y)) + workingStraightAt(readUv - float2(0.0, t.y))) * 0.25;
    }
    LookBlurs b = readLookPyramid(readUv, uv, size);
    return LookChainCore(colour, original, readUv, size, b.diffusion, b.halation, b.clarity, cross, b.soften, b.bloom,
                         b.focus, b.streak);
}

// texture 0 the composite, textures 1 to 7 the look pyramid, buffer 0 the step's record.
void outputEffectPass() {
    int2 p, size;
    float2 uv;
    if (!imagePixel(p, size, uv)) return;
    float alpha;
    float3 colour = compositeStraight(uv, alpha);
    uint kind = kvrEffects[0].header.x;
    float4 p0 = kvrEffects[0].parameters[0];
    if (kind == 8u) {
        colour = outputLookColour(colour, uv, float2(size));
    } else if (kind == 101u || kind == 102u) {
        colour = kind == 101u ? toneMapColour(colour, p0) : sdrConformColour(colour, p0);
        float peak = max(colour.r, max(colour.g, colour.b));
        if (peak > 1.0) colour /= peak;
    }
    imageStore(kvrImage0, p, float4(max(colour, 0.0) * alpha, alpha));
}

float3 lutTexel(int3 p) {
    return texelFetch(kvrVolume1, p, 0).rgb;
}

// texture 0 the composite, texture 1 the 3D table.
void outputLutPass() {
    MetalLutConstants lc = loadLutConstants();
    int2 p, size;
    float2 uv;
    if (!imagePixel(p, size, uv)) return;
    float alpha;
    float3 colour = compositeStraight(uv, alpha);
    float n = lc.domainMinAndSize.w;
    float3 position = clamp((colour - lc.domainMinAndSize.xyz) * lc.domainScale.xyz, 0.0, 1.0) * (n - 1.0);
    int3 lo = int3(floor(position));
    int3 hi = min(lo + 1, int3(int(n) - 1));
    float3 f = position - float3(lo);
    float3 c000 = lutTexel(lo);
    float3 c111 = lutTexel(hi);
    float3 c100 = lutTexel(int3(hi.x, lo.y, lo.z));
    float3 c010 = lutTexel(int3(lo.x, hi.y, lo.z));
    float3 c001 = lutTexel(int3(lo.x, lo.y, hi.z));
    float3 c110 = lutTexel(int3(hi.x, hi.y, lo.z));
    float3 c101 = lutTexel(int3(hi.x, lo.y, hi.z));
    float3 c011 = lutTexel(int3(lo.x, hi.y, hi.z));
    float3 r;
    if (f.x >= f.y && f.y >= f.z) {
        r = c000 + f.x * (c100 - c000) + f.y * (c110 - c100) + f.z * (c111 - c110);
    } else if (f.x >= f.z && f.z > f.y) {
        r = c000 + f.x * (c100 - c000) + f.z * (c101 - c100) + f.y * (c111 - c101);
    } else if (f.z > f.x && f.x >= f.y) {
        r = c000 + f.z * (c001 - c000) + f.x * (c101 - c001) + f.y * (c111 - c101);
    } else if (f.y > f.x && f.z >= f.y) {
        r = c000 + f.z * (c001 - c000) + f.y * (c011 - c001) + f.x * (c111 - c011);
    } else if (f.y > f.x && f.y > f.z && f.z >= f.x) {
        r = c000 + f.y * (c010 - c000) + f.z * (c011 - c010) + f.x * (c111 - c011);
    } else {
        r = c000 + f.y * (c010 - c000) + f.x * (c110 - c010) + f.z * (c111 - c110);
    }
    imageStore(kvrImage0, p, float4(max(r, 0.0) * alpha, alpha));
}

// texture 0 the accumulator, texture 1 the extra picture.
void shutterMix() {
    ShutterMixConstants c = loadShutterMixConstants();
    int2 p = int2(gl_GlobalInvocationID.xy);
    if (p.x >= int(c.size.x) || p.y >= int(c.size.y)) return;
    float2 uv = (float2(p) + 0.5) / float2(c.size);
    float4 a = textureLod(sampler2D(kvrTexture0, kvrNearestClamp), uv, 0.0);
    float4 e = textureLod(sampler2D(kvrTexture1, kvrNearestClamp), uv, 0.0);
    if (c.extraIgnoreAlpha != 0u) e.a = 1.0;
    if (c.extraLinear == 0u) {
        float alpha = clamp(e.a, 0.0, 1.0);
        float3 straight = c.extraPremultiplied != 0u && alpha > 0.00001 ? e.rgb / alpha : e.rgb;
        float3 linear = toWorkingPrimaries(toLinear(clamp(straight, 0.0, 1.0), c.extraTransfer), c.extraPrimaries);
        e = float4(max(linear, 0.0) * alpha, alpha);
    }
    float4 r = mix(a, e, clamp(c.weight, 0.0, 1.0));
    r.rgb *= max(c.glowGain, 0.0);
    imageStore(kvrImage0, p, r);
}

float4 effectLens(float4 color, uint index, float2 uv, LayerConstants c) {
    return color;
}

float4 applyFusedEffect(uint kind, uint index, float4 color, float2 uv, LayerConstants c) {
    if (kind >= 17u && kind <= 46u) return effectPost(kind - 17u, color, index, uv, c);
    switch (kind) {
        case 0u: return effectTransform(color, index, uv, c);
        case 2u: return effectBrightnessContrast(color, index, uv, c);
        case 3u: return effectColorAdjust(color, index, uv, c);
        case 4u: return effectLumaKey(color, index, uv, c);
        case 5u: return effectChromaKey(color, index, uv, c);
        case 6u: return effectDropShadow(color, index, uv, c);
        case 7u: return effectSharpen(color, index, uv, c);
        case 8u: return effectLook(color, index, uv, c);
        case 9u: return effectCreativeWarp(color, index, uv, c);
        case 10u: return effectOverlay(color, index, uv, c);
        case 11u: return effectTape(color, index, uv, c);
        case 12u: return effectStamp(color, index, uv, c);
        case 13u: return effectGeneratedPlate(color, index, uv, c);
        case 14u: return effectBackdrop(color, index, uv, c);
        case 16u: return effectLens(color, index, uv, c);
        default: return color;
    }
}

// The fused chain at one source point: the transform pre-pass moves the read, then every other effect
// treats the straight colour and alpha, blended back toward its input by its Mix (slot 94).
float4 applyLayerEffects(texture2D picture, texture2D neighbour, float2 uv, LayerConstants c) {
    float opacity = 1.0;
    float2 size = float2(max(c.sourceSize, uint2(1u)));
    for (uint i = 0u; i < c.effectCount; ++i) {
        if (kvrEffects[i].header.x != 0u) continue;
        float4 p0 = kvrEffects[i].parameters[0];
        float2 pixel = (uv - 0.5) * size - p0.xy;
        float angle = radians(-p0.w);
        pixel = float2(pixel.x * cos(angle) - pixel.y * sin(angle), pixel.x * sin(angle) + pixel.y * cos(angle));
        uv = pixel / max(0.0001, p0.z / 100.0) / size + 0.5;
        opacity *= clamp(kvrEffects[i].parameters[1].x / 100.0, 0.0, 1.0);
    }
    float4 value = readLayerLinear(picture, neighbour, uv, c, true) * opacity;
    for (uint i = 0u; i < c.effectCount; ++i) {
        uint kind = kvrEffects[i].header.x;
        float mixSlot = kvrEffects[i].parameters[23].z;
        if (kind <= 1u || (kind >= 17u && kind <= 46u && !(mixSlot > 0.0))) continue;
        float4 dry = value;
        float alpha = clamp(value.a, 0.0, 1.0);
        float3 colour = alpha > 0.00001 ? value.rgb / alpha : value.rgb;
        float4 treated = applyFusedEffect(kind, i, float4(colour, alpha), uv, c);
        value = float4(max(treated.rgb, 0.0) * treated.a, treated.a);
        float m = clamp(mixSlot / 100.0, 0.0, 1.0);
        if (m < 1.0) value = mix(dry, value, m);
    }
    return value;
}

// Output pixel centre into the layer's rotated frame (rotation clockwise on screen).
float2 layerLocal(float2 pixel, LayerConstants c) {
    float2 d = pixel - c.position;
    float s = c.rotationSinCos.x;
    float k = c.rotationSinCos.y;
    return float2(k * d.x + s * d.y, -s * d.x + k * d.y);
}

bool outsideCrop(float2 rectUv, LayerConstants c) {
    return rectUv.x < c.crop.x || rectUv.y < c.crop.y || rectUv.x > 1.0 - c.crop.z || rectUv.y > 1.0 - c.crop.w;
}

// Scroll, tile and rotate inside the layer's rectangle; false when a transparent wrap lands off the picture.
bool resolveUvTransform(float2 rectUv, LayerConstants c, out float2 mapped) {
    float2 p = rectUv - 0.5 - c.uvOffsetTile.xy;
    if (c.uvRotationSinCos.x != 0.0 || c.uvRotationSinCos.y != 1.0) {
        float a = max(0.0001, c.uvAspect);
        float x = p.x * a;
        float y = p.y;
        float s = c.uvRotationSinCos.x;
        float k = c.uvRotationSinCos.y;
        p = float2((k * x + s * y) / a, -s * x + k * y);
    }
    mapped = p * c.uvOffsetTile.zw + 0.5;
    if (c.uvWrap == 3u) return mapped.x >= 0.0 && mapped.x <= 1.0 && mapped.y >= 0.0 && mapped.y <= 1.0;
    if (c.uvWrap == 2u) {
        mapped = clamp(mapped, 0.0, 1.0);
    } else if (c.uvWrap == 1u) {
        mapped = 1.0 - abs(fract(mapped / 2.0) * 2.0 - 1.0);
    } else {
        mapped = fract(mapped);
    }
    return true;
}

float roundedBoxDistance(float2 p, float2 h, float r) {
    r = clamp(r, 0.0, max(0.0, min(h.x, h.y)));
    float2 q = abs(p) - h + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// 1 inside the edge, 0 outside, with a smooth step of the given width centred on it.
float edgeCoverage(float distance, float edge, float width) {
    if (width <= 0.0) return distance <= edge ? 1.0 : 0.0;
    return 1.0 - smoothstep(edge - width / 2.0, edge + width / 2.0, distance);
}

float erfApprox(float x) {
    float t = 1.0 / (1.0 + 0.3275911 * abs(x));
    float y = 1.0 - t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + 1.061405429 * t)))) *
                        exp(-x * x);
    return sign(x) * y;
}

float boxShadowAxis(float p, float w, float sigma) {
    if (sigma <= 0.0001) return abs(p) <= w ? 1.0 : 0.0;
    float k = 1.0 / (sigma * 1.41421356);
    return 0.5 * (erfApprox((w - p) * k) + erfApprox((w + p) * k));
}

float castCoverage(float2 p, float2 h, LayerConstants c) {
    float2 q = p - float2(c.borderShadowOffsetX, c.borderShadowOffsetY);
    float2 grown = max(h + c.borderShadowSpread, 0.0);
    float sigma = max(c.borderShadowBlur, 0.0) / 3.0;
    float value = boxShadowAxis(q.x, grown.x, sigma) * boxShadowAxis(q.y, grown.y, sigma);
    if (clamp(c.borderRadius, 0.0, min(grown.x, grown.y)) > 0.0) {
        value = min(value, edgeCoverage(roundedBoxDistance(q, grown, c.borderRadius), 0.0, 2.0 * max(c.borderShadowBlur, 1.0)));
    }
    return clamp(value, 0.0, 1.0) * c.borderShadowOpacity;
}

float transitionHash(float2 v) {
    v = fract(v * float2(123.34, 456.21));
    v += dot(v, v + 45.32);
    return fract(v.x * v.y);
}

float3 transitionHue(float h) {
    return clamp(abs(fract(h + float3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
}

float creativeTransitionValue(float2 uv, uint variant, float2 outputSize) {
    float2 p = uv - 0.5;
    float radius = length(p) * 1.41421356;
    float angle = fract(atan(p.y, p.x) / 6.28318530718 + 1.0);
    float local = float(variant % 10u);
    uint group = variant / 10u;
    float2 cell = floor(uv * outputSize / max(5.0, 34.0 - local * 2.2));
    float noise = transitionHash(cell + float(variant) * 19.0);
    float wave = sin((uv.x * (4.0 + local) + uv.y * (9.0 - 0.3 * local)) * 6.28318530718) * 0.5 + 0.5;
    float scan = floor(uv.y * (10.0 + 2.0 * local)) / (10.0 + 2.0 * local);
    float blocks = floor(uv.x * (7.0 + local)) / (7.0 + local);
    float plasma = (sin(uv.x * (13.0 + local) + local) + cos(uv.y * (17.0 - 0.4 * local)) + 2.0) * 0.25;
    float checker = mod(cell.x + cell.y, 2.0);
    float diamond = abs(p.x) + abs(p.y);
    // Round dots: near the centre of their cell on both axes.
    float2 dotAxes = 1.0 - smoothstep(float2(0.18), float2(0.48), abs(fract(uv * (8.0 + local)) - 0.5));
    float dots = dotAxes.x * dotAxes.y;
    int l = int(local);
    float v;
    if (group == 0u) {
        v = l == 0 ? 0.75 * radius + 0.25 * (1.0 - wave)
          : l == 1 ? 0.82 * uv.y + 0.36 * abs(p.x)
          : l == 2 ? 0.65 * uv.x + 0.35 * noise
          : l == 3 ? 2.0 * max(abs(p.x), abs(p.y))
          : l == 4 ? fract(3.0 * angle + 0.35 * radius)
          : l == 5 ? 0.55 * uv.x + 0.45 * wave
          : l == 6 ? 0.55 * radius + 0.45 * uv.x
          : l == 7 ? 0.72 * noise + 0.28 * uv.y
          : l == 8 ? 0.55 * noise + 0.45 * radius
                   : 1.0 - 0.78 * radius + 0.22 * wave;
    } else if (group == 1u) {
        v = l == 0 ? 0.75 * noise + 0.25 * (1.0 - radius)
          : l == 1 ? 0.7 * scan + 0.3 * wave
          : l == 2 ? 1.0 - 0.8 * uv.y + 0.2 * noise
          : l == 3 ? 0.7 * blocks + 0.3 * scan
          : l == 4 ? 0.6 * radius + 0.4 * step(0.5, wave)
          : l == 5 ? noise
          : l == 6 ? 1.0 - 0.8 * scan + 0.2 * noise
          : l == 7 ? 0.5 * uv.x + 0.5 * step(0.5, wave)
          : l == 8 ? 0.45 * blocks + 0.55 * noise
                   : 0.85 * scan + 0.3 * abs(p.x);
    } else if (group == 2u) {
        v = l == 0 ? fract(3.0 * radius + 0.5 * angle)
          : l == 1 ? plasma
          : l == 2 ? 0.65 * checker + 0.35 * radius
          : l == 3 ? fract(-0.35 * log2(radius + 0.02))
          : l == 4 ? smoothstep(0.2, 0.8, plasma + 0.3 * noise)
          : l == 5 ? fract(6.0 * angle + radius)
          : l == 6 ? 1.0 - radius
          : l == 7 ? 1.0 - uv.y
          : l == 8 ? abs(2.0 * plasma - 1.0)
                   : 0.6 * noise + 0.4 * checker;
    } else {
        v = l == 0 ? fract(uv.x + 0.15 * sin(18.0 * uv.y))
          : l == 1 ? 0.65 * uv.y + 0.35 * noise
          : l == 2 ? 0.6 * uv.x + 0.4 * diamond
          : l == 3 ? 0.45 * noise + 0.55 * uv.y
          : l == 4 ? fract(5.0 * angle + 0.5)
          : l == 5 ? radius
          : l == 6 ? 0.7 * dots + 0.3 * uv.x
          : l == 7 ? 0.65 * wave + 0.35 * uv.y
          : l == 8 ? 0.6 * noise + 0.4 * radius
                   : fract(3.0 * uv.x + 5.0 * uv.y + 0.4 * noise);
    }
    return clamp(v, 0.0, 1.0);
}

struct TransitionProjection {
    float2 uv;
    float shade;
    bool visible;
};

TransitionProjection projectKinetic(float2 uv, LayerConstants c, out float2 smear) {
    const float pi = 3.14159265358979;
    bool outgoing = c.revealMode == 48u;
    float travel = c.revealProgress;
    float amount = c.revealParams.x;
    float blur = c.revealParams.w;
    float2 direction = float2(cos(c.revealParams.y), -sin(c.revealParams.y));
    float lead = outgoing ? travel : travel - 1.0;
    float2 offset = direction * amount * lead;
    float scale = 1.0;
    float remaining = outgoing ? travel : 1.0 - travel;
    uint variant = c.revealVariant;
    bool zoom = variant == 0u || variant == 1u;
    if (variant == 0u) {
        scale = 1.0 + amount * remaining;
        offset = direction * amount * 0.15 * lead;
    } else if (variant == 1u) {
        scale = 1.0 / max(0.01, 1.0 + amount * remaining);
        offset = direction * amount * 0.15 * lead;
    } else if (variant == 3u) {
        if (outgoing) offset = float2(0.0);
    } else if (variant == 5u) {
        scale = 1.0 + amount * 0.5 * remaining;
    }
    TransitionProjection t;
    t.uv = (uv - offset - 0.5) / max(0.01, scale) + 0.5;
    t.shade = 1.0;
    t.visible = true;
    float speed = sin(pi * clamp(travel, 0.0, 1.0));
    smear = zoom ? (uv - 0.5) * blur * 0.35 * speed : direction * blur * 0.30 * speed;
    return t;
}

TransitionProjection projectTransition(float2 uv, LayerConstants c, out float2 smear) {
    const float pi = 3.14159265358979;
    smear = float2(0.0);
    uint mode = c.revealMode;
    if (mode == 48u || mode == 49u) return projectKinetic(uv, c, smear);
    float p = clamp(c.revealProgress, 0.0, 1.0);
    TransitionProjection t;
    t.uv = uv;
    t.shade = 1.0;
    t.visible = true;
    if (mode == 43u || mode == 44u) {
        float a = p * pi / 2.0;
        float ow = max(0.0, cos(a));
        float iw = max(0.0, sin(a));
        float total = max(0.00001, ow + iw);
        ow /= total;
        iw /= total;
        bool outgoing = mode == 43u;
        float left = outgoing ? 0.0 : ow;
        float width = outgoing ? ow : iw;
        if (width <= 0.00001 || uv.x < left || uv.x > left + width) {
            t.visible = false;
            return t;
        }
        float localX = clamp((uv.x - left) / width, 0.0, 1.0);
        float turn = sin(p * pi);
        float depth = outgoing ? localX : 1.0 - localX;
        float heightScale = 1.0 - 0.18 * turn * depth;
        t.uv = float2(localX, (uv.y - 0.5) / max(0.1, heightScale) + 0.5);
        t.shade = 0.70 + 0.30 * (1.0 - turn * depth);
        t.visible = t.uv.y >= 0.0 && t.uv.y <= 1.0;
    } else if (mode == 45u) {
        float2 q = (uv - 0.5) * 2.0;
        float r = max(0.0001, 1.45 * p);
        if (length(q) > r) {
            t.visible = false;
            return t;
        }
        float finish = smoothstep(0.72, 1.0, p);
        t.uv = mix(0.5 + q / (2.0 * r), uv, finish);
        float normal = sqrt(clamp(1.0 - dot(q, q) / max(0.0001, r * r), 0.0, 1.0));
        t.shade = mix(0.70 + 0.30 * normal, 1.0, finish);
    } else if (mode == 46u || mode == 47u) {
        float face = cos(p * pi);
        float width = abs(face);
        if ((mode == 46u && face <= 0.0) || (mode == 47u && face >= 0.0) || width <= 0.00001) {
            t.visible = false;
            return t;
        }
        t.uv = float2((uv.x - 0.5) / width + 0.5, uv.y);
        t.shade = 0.64 + 0.36 * width;
        t.visible = t.uv.x >= 0.0 && t.uv.x <= 1.0;
    }
    return t;
}

// texture 0 the picture below, 1 the layer's picture, 2 its frame-blend neighbour, 3 its alpha mask;
// buffer 1 the layer constants, buffer 0 the final segment's effects; image 0 the output.
void compositeLayerWithEffects() {
    LayerConstants c = kvrLayer;
    int2 p = int2(gl_GlobalInvocationID.xy);
    if (p.x >= int(c.outputSize.x) || p.y >= int(c.outputSize.y)) return;
    float2 uv = (float2(p) + 0.5) / float2(c.outputSize);
    float4 destination = textureLod(sampler2D(kvrTexture0, kvrLinearClamp), uv, 0.0);
    uint mode = c.revealMode;
    float progress = c.revealProgress;
    if ((mode == 1u && uv.x < 1.0 - progress) || (mode == 2u && uv.x > progress)) {
        imageStore(kvrImage0, p, destination);
        return;
    }
    float glow = 0.0;
    if (mode >= 3u && mode <= 42u) {
        float sweep = progress * 1.08;
        float value = creativeTransitionValue(uv, mode - 3u, float2(c.outputSize));
        if (value >= sweep) {
            imageStore(kvrImage0, p, destination);
            return;
        }
        glow = (1.0 - smoothstep(0.0, 0.055, abs(value - sweep))) * clamp(sweep / 0.055, 0.0, 1.0) *
               clamp((1.0 - sweep) / 0.055, 0.0, 1.0);
    }
    float2 smear;
    TransitionProjection projection = projectTransition(uv, c, smear);
    if (!projection.visible) {
        imageStore(kvrImage0, p, destination);
        return;
    }
    float4 sampled = float4(0.0);
    float picture = 1.0;
    float band = 0.0;
    float shadow = 0.0;
    bool border = c.borderEnabled != 0u;
    if (c.solidLayer != 1u) {
        float2 size = float2(max(c.sourceSize, uint2(1u)));
        float2 local = layerLocal(projection.uv * float2(c.outputSize), c);
        if (border) {
            // The picture's rounded rectangle in the layer's rotated frame, in output pixels.
            float2 g = sign(c.inverseScale) * max(abs(c.inverseScale), float2(0.000001));
            g = mix(g, float2(0.000001), equal(g, float2(0.0)));
            float2 low = (c.crop.xy * size - c.anchor) / g;
            float2 high = ((1.0 - c.crop.zw) * size - c.anchor) / g;
            float2 centre = (low + high) / 2.0;
            float2 h = abs(high - low) / 2.0;
            float distance = roundedBoxDistance(local - centre, h, c.borderRadius);
            picture = edgeCoverage(distance, 0.0, c.borderFeather);
            if (c.borderThickness > 0.0 && c.borderOpacity > 0.0) {
                band = edgeCoverage(abs(distance + c.borderOffset), c.borderThickness / 2.0, c.borderFeather) *
                       c.borderOpacity;
            }
            if (c.borderShadowOpacity > 0.0) {
                float casting = castCoverage(local - centre, h, c);
                shadow = clamp(c.borderShadowInside != 0u ? (c.borderShadowOpacity - casting) * picture
                                                          : casting * (1.0 - picture),
                               0.0, 1.0);
            }
            float eaten = max(0.0, c.borderOffset + c.borderThickness / 2.0);
            float2 inner = h - eaten;
            if (c.borderInset != 0u && eaten > 0.0 && inner.x > 0.0 && inner.y > 0.0) {
                local = centre + (local - centre) * min(h.x / inner.x, h.y / inner.y);
            }
        }
        float2 rectUv = (local * c.inverseScale + c.anchor) / size;
        // A kinetic move smears along its path: the step in source uv, turned into the layer's frame.
        float2 d = smear * float2(c.outputSize);
        float2 turned = float2(c.rotationSinCos.y * d.x + c.rotationSinCos.x * d.y,
                               -c.rotationSinCos.x * d.x + c.rotationSinCos.y * d.y);
        float2 sourceStep = turned * c.inverseScale / size;
        float2 readUv = rectUv;
        bool outside = outsideCrop(rectUv, c);
        if (!outside && c.uvEnabled != 0u) outside = !resolveUvTransform(rectUv, c, readUv);
        if (dot(sourceStep, sourceStep) > 0.000000001) {
            float4 sum = float4(0.0);
            for (int t = 0; t <= 6; ++t) {
                float2 tapUv = rectUv + sourceStep * (float(t) / 6.0 - 0.5);
                float2 tapRead = tapUv;
                bool off = outsideCrop(tapUv, c);
                if (!off && c.uvEnabled != 0u) off = !resolveUvTransform(tapUv, c, tapRead);
                if (off) {
                    sum += c.background.a > 0.0 ? c.background : float4(0.0);
                } else {
                    float4 tap = applyLayerEffects(kvrTexture1, kvrTexture2, tapRead, c);
                    if (c.alphaMaskEnabled != 0u) tap *= textureLod(sampler2D(kvrTexture17, kvrLinearClamp), tapRead, 0.0).r;
                    sum += tap;
                }
            }
            sampled = sum / 7.0;
        } else if (outside) {
            picture = 0.0;
            if (c.background.a <= 0.0 && band <= 0.0 && shadow <= 0.0) {
                imageStore(kvrImage0, p, destination);
                return;
            }
            if (c.background.a > 0.0) {
                picture = 1.0;
                sampled = c.background;
            }
        } else {
            sampled = applyLayerEffects(kvrTexture1, kvrTexture2, readUv, c);
            if (c.alphaMaskEnabled != 0u) sampled *= textureLod(sampler2D(kvrTexture17, kvrLinearClamp), readUv, 0.0).r;
        }
    } else {
        sampled = applyLayerEffects(kvrTexture1, kvrTexture2, projection.uv, c);
        if (c.alphaMaskEnabled != 0u) {
            sampled *= textureLod(sampler2D(kvrTexture17, kvrLinearClamp), projection.uv, 0.0).r;
        }
    }
    float sa = clamp(sampled.a * clamp(picture, 0.0, 1.0), 0.0, 1.0);
    if (!border && sa <= 0.0) {
        imageStore(kvrImage0, p, destination);
        return;
    }
    float3 colour = sampled.a > 0.00001 ? sampled.rgb / sampled.a : sampled.rgb;
    if (border) {
        // A cast shadow is black behind the picture; an inside one darkens it; the band goes over both.
        if (c.borderShadowInside == 0u) {
            float outA = sa + shadow * (1.0 - sa);
            colour = outA > 0.00001 ? colour * sa / outA : float3(0.0);
            sa = outA;
        } else {
            colour *= 1.0 - shadow;
        }
        float3 bandColour = toWorkingPrimaries(
            toLinear(clamp(float3(c.borderColorR, c.borderColorG, c.borderColorB), 0.0, 1.0), c.sourceTransfer),
            c.sourcePrimaries);
        float outA = band + sa * (1.0 - band);
        colour = outA > 0.00001 ? (bandColour * band + colour * sa * (1.0 - band)) / outA : colour;
        sa = outA;
    }
    sa = clamp(sa * c.opacity, 0.0, 1.0);
    if (sa <= 0.0) {
        imageStore(kvrImage0, p, destination);
        return;
    }
    if (glow > 0.0) colour = mix(colour, transitionHue(fract(float(mode - 3u) * 0.137 + progress * 0.2)) * 1.8, glow * 0.82);
    colour *= projection.shade;
    float da = clamp(destination.a, 0.0, 1.0);
    float3 below = da > 0.00001 ? destination.rgb / da : float3(0.0);
    float3 blended;
    if (c.blendInGamma != 0u) {
        float3 s = clamp(toDisplay(colour, c.outputTransfer), 0.0, 1.0);
        float3 d = clamp(toDisplay(below, c.outputTransfer), 0.0, 1.0);
        blended = toLinear(blendColor(s, d, c.blendMode), c.outputTransfer);
    } else {
        blended = blendColor(colour, below, c.blendMode);
    }
    float3 rgb = (1.0 - da) * colour * sa + (1.0 - sa) * destination.rgb + sa * da * blended;
    imageStore(kvrImage0, p, float4(max(rgb, 0.0), sa + da * (1.0 - sa)));
}

// In place over the working picture (image 1), inside the dispatched box only (origin in the push words).
void compositeSimplePlate() {
    LayerConstants c = kvrLayer;
    int2 p = int2(gl_GlobalInvocationID.xy) + int2(kvrPush.words[0], kvrPush.words[1]);
    if (p.x >= int(c.outputSize.x) || p.y >= int(c.outputSize.y)) return;
    float2 uv = (layerLocal(float2(p) + 0.5, c) * c.inverseScale + c.anchor) / float2(max(c.sourceSize, uint2(1u)));
    if (outsideCrop(uv, c)) return;
    float4 sampled = readLayerLinear(kvrTexture1, kvrTexture2, uv, c, true);
    float alpha = clamp(clamp(sampled.a, 0.0, 1.0) * c.opacity, 0.0, 1.0);
    if (alpha <= 0.0) return;
    float3 colour = sampled.a > 0.00001 ? sampled.rgb / sampled.a : sampled.rgb;
    float4 previous = imageLoad(kvrWorkingImage1, p);
    imageStore(kvrWorkingImage1, p, float4(max(colour * alpha + previous.rgb * (1.0 - alpha), 0.0),
                                           alpha + clamp(previous.a, 0.0, 1.0) * (1.0 - alpha)));
}

// At source resolution: texture 0 the picture, 1 its neighbour; buffer 0 the segment's effects.
void effectSegmentPass() {
    LayerConstants c = kvrLayer;
    int2 p = int2(gl_GlobalInvocationID.xy);
    if (p.x >= int(c.outputSize.x) || p.y >= int(c.outputSize.y)) return;
    float2 uv = (float2(p) + 0.5) / float2(c.outputSize);
    imageStore(kvrImage0, p, applyLayerEffects(kvrTexture0, kvrTexture1, uv, c));
}
)";

std::string ReplaceAll(std::string text, std::string_view needle, std::string_view replacement) {
    if (needle.empty()) return text;
    size_t at = 0;
    while ((at = text.find(needle, at)) != std::string::npos) {
        text.replace(at, needle.size(), replacement);
        at += replacement.size();
    }
    return text;
}

std::string PrepareLookChainSource(std::string_view part0, std::string_view part1) {
    std::string chain(part0);
    chain += part1;
    chain = ReplaceAll(std::move(chain), "Luma(graded).xxx", "float3(Luma(graded))");
    return ReplaceAll(std::move(chain), "dot(max(graded, 0.0), weights).xxx",
                      "float3(dot(max(graded, 0.0), weights))");
}

std::string AssembleCompositorSource() {
    std::string source = kCompositorMainSource;
    source += kCompositorBridgeSource;
    source += kCelFieldsHlsl;
    source += kCozyFieldsHlsl;
    source += kPixelFieldsHlsl;
    source += kLookChainOpening;
    source +=
        PrepareLookChainSource(vy::look::detail::kLookChainHlslPart0, vy::look::detail::kLookChainHlslPart1);
    source += kCompositorEffectsSource;
    source += kPostFxHlsl;
    source += kParticleConstantsHlsl;
    source += kCompositorKernelsSource;
    return source;
}

}  // namespace kvr::gfx
