#include "editor/gfx/transitions/TransitionShaders.h"

#include "editor/gfx/transitions/TransitionShaderSources.h"

namespace kvr::gfx::shaders {

// Pictures are premultiplied linear BT.709 in half-float textures; results are premultiplied linear.
// Resources are globals in GLSL, so helpers take no resource or constant-block arguments.
const char kTransitionPrelude[] = R"(
layout(std430, binding = 0) readonly buffer TransitionConstants {
    layout(offset = 0) float progress;
    layout(offset = 4) float intensity;
    layout(offset = 8) float aspect;
    layout(offset = 12) float seed;
    layout(offset = 16) vec4 params0;
    layout(offset = 32) vec4 params1;
    layout(offset = 48) float hasOutgoing;
    layout(offset = 52) float hasIncoming;
    layout(offset = 56) float outputWidth;
    layout(offset = 60) float outputHeight;
} trc;

layout(binding = 8) uniform texture2D trOutgoingTex;
layout(binding = 9) uniform texture2D trIncomingTex;
layout(binding = 10) uniform texture2D trOutgoingBoundaryTex;
layout(binding = 11) uniform texture2D trIncomingBoundaryTex;
layout(binding = 24) uniform sampler trSampler;

#ifdef TRANSITION_VERTEX
layout(location = 0) out vec2 trUv;
#else
layout(location = 0) in vec2 trUv;
layout(location = 0) out vec4 trColor;
#endif

const float kTransitionPi = 3.14159265358979;
const float kTransitionTwoPi = 6.28318530717959;
const float kTransitionQuiet = 0.18;
const int kTransitionLineTaps = 5;

#ifdef TRANSITION_VERTEX
// One triangle covers the frame without a vertex buffer. Vulkan clip space is y-down, so corner (0, 0)
// lands on (-1, -1), the top-left, where uv (0, 0) reads the first row of every picture.
void VSTransition() {
    int id = gl_VertexIndex;
    vec2 corner = vec2(float((id << 1) & 2), float(id & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
    trUv = corner;
}
#else
ivec2 TransitionPixel() { return ivec2(gl_FragCoord.xy); }
#endif

float saturate(float x) { return clamp(x, 0.0, 1.0); }
vec2 saturate(vec2 x) { return clamp(x, 0.0, 1.0); }
vec3 saturate(vec3 x) { return clamp(x, 0.0, 1.0); }
vec4 saturate(vec4 x) { return clamp(x, 0.0, 1.0); }

// GLSL leaves smoothstep undefined for edge0 >= edge1; this one runs downhill there and steps at equal edges.
float TransitionSmoothstep(float edge0, float edge1, float x) {
    if (edge0 == edge1) return x < edge0 ? 0.0 : 1.0;
    float t = saturate((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}
vec2 TransitionSmoothstep(vec2 edge0, vec2 edge1, vec2 x) {
    return vec2(TransitionSmoothstep(edge0.x, edge1.x, x.x), TransitionSmoothstep(edge0.y, edge1.y, x.y));
}

// GLSL's mod floors; a remainder that keeps the dividend's sign truncates.
float TransitionFmod(float x, float y) { return x - y * trunc(x / y); }
vec2 TransitionFmod(vec2 x, vec2 y) { return x - y * trunc(x / y); }

float TransitionScale() { return kTransitionQuiet + (1.0 - kTransitionQuiet) * max(trc.intensity, 0.0); }
float TransitionAmount(float authored) { return authored * TransitionScale(); }
float TransitionBell(float t) { return max(sin(saturate(t) * kTransitionPi), 0.0); }
float TransitionEase(float t) {
    float x = saturate(t);
    return x * x * (3.0 - 2.0 * x);
}
vec2 TransitionRotate(vec2 v, float angle) {
    float c = cos(angle);
    float s = sin(angle);
    return vec2(c * v.x - s * v.y, s * v.x + c * v.y);
}

// One unit is the frame's smaller side.
vec2 TransitionAxis() {
    return trc.aspect >= 1.0 ? vec2(trc.aspect, 1.0) : vec2(1.0, 1.0 / max(trc.aspect, 0.0001));
}
vec2 TransitionCentered(vec2 uv) { return (uv - 0.5) * TransitionAxis(); }
vec2 TransitionUvFromCentered(vec2 c) { return c / TransitionAxis() + 0.5; }
vec2 TransitionMinorAxisUv(vec2 direction, float distance) {
    vec2 scale = trc.aspect >= 1.0 ? vec2(1.0 / max(trc.aspect, 0.0001), 1.0) : vec2(1.0, trc.aspect);
    return direction * distance * scale;
}
vec2 TransitionMirrorUv(vec2 uv) { return 1.0 - abs(fract(uv * 0.5) * 2.0 - 1.0); }

float TransitionLuma(vec3 rgb) { return dot(rgb, vec3(0.2126, 0.7152, 0.0722)); }
vec4 TransitionUnpremultiply(vec4 color) {
    if (color.a < 0.001) return vec4(0.0);
    return vec4(color.rgb / max(color.a, 0.001), color.a);
}
vec4 TransitionOver(vec4 top, vec4 under) { return top + under * (1.0 - saturate(top.a)); }

float TransitionHash21(vec2 v) {
    v = fract(v * vec2(123.34, 456.21));
    v += dot(v, v + 45.32);
    return fract(v.x * v.y);
}

// Integer mixing, so floating-point contraction cannot change a composition.
float TransitionCellHash(vec2 v) {
    ivec2 cell = ivec2(floor(v * 256.0 + 0.5));
    uint h = (uint(cell.x) * 0x9E3779B9u) ^ (uint(cell.y) * 0x85EBCA6Bu) ^ 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return float(h & 0xFFFFFFu) / 16777216.0;
}

float TransitionValueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    float a = TransitionCellHash(i);
    float b = TransitionCellHash(i + vec2(1.0, 0.0));
    float c = TransitionCellHash(i + vec2(0.0, 1.0));
    float d = TransitionCellHash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}
vec2 TransitionNoise2(vec2 p) {
    return vec2(TransitionValueNoise(p), TransitionValueNoise(p + vec2(37.31, 91.17)));
}
float TransitionFbm(vec2 p, int octaves) {
    int count = clamp(octaves, 1, 4);
    float amplitude = 0.5;
    float sum = 0.0;
    float total = 0.0;
    for (int i = 0; i < count; ++i) {
        sum += amplitude * TransitionValueNoise(p);
        total += amplitude;
        amplitude *= 0.5;
        p = p * 2.03 + 17.0;
    }
    return sum / total;
}

vec2 TransitionOutputSize() { return vec2(max(trc.outputWidth, 1.0), max(trc.outputHeight, 1.0)); }
float TransitionMipForFootprint(vec2 uvStep) {
    vec2 texels = abs(uvStep) * TransitionOutputSize();
    return clamp(log2(max(max(texels.x, texels.y), 1.0)), 0.0, 8.0);
}
float TransitionMipForStretch(float s) { return clamp(log2(max(s, 1.0)), 0.0, 6.0); }

// One texel of softness at the picture's edge.
float TransitionFrameMask(vec2 uv) {
    vec2 h = 0.5 / TransitionOutputSize();
    vec2 m = TransitionSmoothstep(-h, h, uv) * TransitionSmoothstep(-h, h, 1.0 - uv);
    return m.x * m.y;
}

// clampToEdge 1 repeats the edge; 0 leaves everything outside the picture transparent.
vec4 TransitionFetch(texture2D picture, sampler s, vec2 uv, float mip, float clampToEdge) {
    vec4 color = textureLod(sampler2D(picture, s), saturate(uv), mip);
    return color * saturate(max(TransitionFrameMask(uv), clampToEdge));
}

// Five taps along travel: centred with a tent of weights for a blur line, or behind uv and fading for a
// trail (what lies behind a moving thing).
vec4 TransitionLineTaps(texture2D picture, sampler s, float present, vec2 uv, vec2 travel, float clampToEdge,
                        bool trail) {
    if (present <= 0.5) return vec4(0.0);
    if (length(travel) < 1e-6) return TransitionFetch(picture, s, uv, 0.0, clampToEdge);
    float mip = TransitionMipForFootprint(travel / float(kTransitionLineTaps - 1));
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = 0; i < kTransitionLineTaps; ++i) {
        float at = float(i) / float(kTransitionLineTaps - 1);
        float w = trail ? 1.0 - 0.82 * at : 1.0 - abs(2.0 * at - 1.0) * 0.6;
        vec2 offset = trail ? travel * at : travel * (at - 0.5);
        sum += w * TransitionFetch(picture, s, uv + offset, mip, clampToEdge);
        weights += w;
    }
    return sum / weights;
}
vec4 TransitionBlurLine(texture2D picture, sampler s, float present, vec2 uv, vec2 travel, float clampToEdge) {
    return TransitionLineTaps(picture, s, present, uv, travel, clampToEdge, false);
}
vec4 TransitionTrail(texture2D picture, sampler s, float present, vec2 uv, vec2 travel, float clampToEdge) {
    return TransitionLineTaps(picture, s, present, uv, travel, clampToEdge, true);
}

vec4 TransitionSide(texture2D picture, float flag, vec2 uv, float mip, float clampToEdge) {
    return flag > 0.5 ? TransitionFetch(picture, trSampler, uv, mip, clampToEdge) : vec4(0.0);
}
vec4 TransitionOutgoing(vec2 uv, float mip) { return TransitionSide(trOutgoingTex, trc.hasOutgoing, uv, mip, 1.0); }
vec4 TransitionIncoming(vec2 uv, float mip) { return TransitionSide(trIncomingTex, trc.hasIncoming, uv, mip, 1.0); }
vec4 TransitionOutgoingVoid(vec2 uv, float mip) {
    return TransitionSide(trOutgoingTex, trc.hasOutgoing, uv, mip, 0.0);
}
vec4 TransitionIncomingVoid(vec2 uv, float mip) {
    return TransitionSide(trIncomingTex, trc.hasIncoming, uv, mip, 0.0);
}
// Meaningful only for packages that plan frames at other moments.
vec4 TransitionOutgoingBoundary(vec2 uv, float mip) {
    return TransitionSide(trOutgoingBoundaryTex, trc.hasOutgoing, uv, mip, 1.0);
}
vec4 TransitionIncomingBoundary(vec2 uv, float mip) {
    return TransitionSide(trIncomingBoundaryTex, trc.hasIncoming, uv, mip, 1.0);
}

// Housings and lamps inherit the sources' coverage and settle into the plain pictures near the ends.
vec4 TransitionFinish(vec4 picture, vec2 uv) {
    float p = saturate(trc.progress);
    vec4 plain = mix(TransitionOutgoing(uv, 0.0), TransitionIncoming(uv, 0.0), TransitionEase(p));
    vec4 result = picture * min(1.0, plain.a / max(picture.a, 0.00001));
    float settle = TransitionSmoothstep(0.0, 0.08, p) * (1.0 - TransitionSmoothstep(0.92, 1.0, p));
    return mix(plain, result, settle);
}

// Unfiltered at the pixel when the picture has the output size, so the ends are bit-exact.
vec4 TransitionExactTexel(texture2D picture, float flag, ivec2 pixel, vec2 uv) {
    if (flag <= 0.5) return vec4(0.0);
    if (textureSize(picture, 0) == ivec2(trc.outputWidth, trc.outputHeight)) return texelFetch(picture, pixel, 0);
    return textureLod(sampler2D(picture, trSampler), uv, 0.0);
}
bool TransitionEndpoint(ivec2 pixel, vec2 uv, out vec4 color) {
    color = vec4(0.0);
    if (trc.progress <= 0.0) {
        color = TransitionExactTexel(trOutgoingTex, trc.hasOutgoing, pixel, uv);
        return true;
    }
    if (trc.progress >= 1.0) {
        color = TransitionExactTexel(trIncomingTex, trc.hasIncoming, pixel, uv);
        return true;
    }
    return false;
}
)";

const char kTransitionTestFixture[] = R"(
void PSTransition() {
    vec4 endpoint;
    // With one side only, that side shows unchanged over the whole span, ends included.
    if (TransitionEndpoint(TransitionPixel(), trUv, endpoint) && trc.hasOutgoing > 0.5 && trc.hasIncoming > 0.5) {
        trColor = endpoint;
        return;
    }
    vec2 uv = saturate(trUv);
    vec4 a = TransitionExactTexel(trOutgoingTex, trc.hasOutgoing, TransitionPixel(), uv);
    vec4 b = TransitionExactTexel(trIncomingTex, trc.hasIncoming, TransitionPixel(), uv);
    if (trc.hasOutgoing <= 0.5) a = b;
    if (trc.hasIncoming <= 0.5) b = a;
    trColor = mix(a, b, saturate(trc.progress));
}
)";

namespace {

// params0: x curve (0 linear, 1 film, 2 optical), y dip, z dip colour (0 black to 1 white), w hold.
const char kDissolve[] = R"(
void PSTransition() {
    vec4 endpoint;
    if (TransitionEndpoint(TransitionPixel(), trUv, endpoint)) {
        trColor = endpoint;
        return;
    }
    float p = saturate(trc.progress);
    vec4 a = TransitionOutgoing(trUv, 0.0);
    vec4 b = TransitionIncoming(trUv, 0.0);
    float curve = trc.params0.x;
    vec4 plain = mix(a, b, curve > 0.5 && curve < 1.5 ? TransitionEase(p) : p);
    if (curve >= 1.5) {
        // Optical: a lift of at most 18 % where both pictures cover the pixel.
        float bump = 16.0 * p * p * (1.0 - p) * (1.0 - p);
        plain.rgb *= 1.0 + 0.18 * bump * min(a.a, b.a);
    }
    float dip = saturate(TransitionAmount(trc.params0.y));
    if (dip <= 0.0) {
        trColor = plain;
        return;
    }
    float hold = min(TransitionAmount(trc.params0.w), 1.0) * 0.35;
    float outPoint = max(0.5 - hold * 0.5, 0.001);
    float inPoint = min(0.5 + hold * 0.5, 0.999);
    float wOut = 1.0 - TransitionEase(saturate(p / outPoint));
    float wIn = TransitionEase(saturate((p - inPoint) / (1.0 - inPoint)));
    float wDip = saturate(1.0 - wOut - wIn);
    float coverage = mix(a.a, b.a, TransitionEase(p));
    vec4 dipColor = vec4(vec3(saturate(trc.params0.z)) * coverage, coverage);
    vec4 dipped = a * wOut + b * wIn + dipColor * wDip;
    trColor = mix(plain, dipped, dip);
}
)";

}  // namespace

// Several packages share one source and pick their variant through the constants.
const TransitionShaderRow kTransitionMetalShaders[kTransitionShaderCount] = {
    {"glassSlide", 0, detail::kEditorialSource},
    {"paperBurn", 0, detail::kMaterialBurnSource},
    {"filmBurn", 0, detail::kMaterialBurnSource},
    {"plasticBurn", 0, detail::kMaterialBurnSource},
    {"dvSplice", 0, detail::kArchiveSource},
    {"tapeHandoff", 0, detail::kArchiveSource},
    {"phosphorVeil", 0, detail::kArchiveSource},
    {"archiveGate", 0, detail::kArchiveSource},
    {"projectorAdvance", 0, detail::kArchiveSource},
    {"glassDissolve", 0, detail::kEditorialSource},
    {"silverBurn", 0, detail::kEditorialSource},
    {"raySweep", 0, detail::kEditorialSource},
    {"builtinSpatial", 0, detail::kBuiltinSpatialSource},
    {"builtinKinetic", 0, detail::kBuiltinKineticSource},
    {"dissolve", 0, kDissolve},
    {"wipe", 0, detail::kWipeSource},
    {"shapeBand", 0, detail::kShapeBandSource},
    {"chromaBloom", 0, detail::kChromaBloomSource},
    {"colorBridge", 0, detail::kColorBridgeSource},
    {"heatPass", 0, detail::kHeatPassSource},
    {"kaleidoscopeFold", 0, detail::kKaleidoscopeFoldSource},
    {"lumaDissolve", 0, detail::kLumaDissolveSource},
    {"melt", 0, detail::kMeltSource},
    {"channelChange", 0, detail::kChannelChangeSource},
    {"crtCollapse", 0, detail::kCrtCollapseSource},
    {"uhfDialSpin", 0, detail::kUhfDialSpinSource},
    {"verticalRoll", 0, detail::kVerticalRollSource},
    {"signalDropout", 0, detail::kSignalDropoutSource},
    {"degaussSwap", 0, detail::kDegaussSwapSource},
    {"slideCarousel", 0, detail::kSlideCarouselSource},
    {"lensRevolver", 0, detail::kLensRevolverSource},
    {"gateFlare", 0, detail::kGateFlareSource},
    {"imageCircle", 0, detail::kImageCircleSource},
    {"filterSlide", 0, detail::kFilterSlideSource},
    {"anamorphicPull", 0, detail::kAnamorphicPullSource},
    {"catchCut", 0, kTransitionMetalCatchCut},
    {"dualCanvas", 0, kTransitionMetalDualCanvas},
    {"exposureSlam", 0, kTransitionMetalExposureSlam},
    {"panelSpread", 0, kTransitionMetalPanelSpread},
    {"freezeBeat", 0, kTransitionMetalFreezeBeat},
    {"corridorFold", 0, kTransitionMetalCorridorFold},
    {"thresholdShift", 0, kTransitionMetalThresholdShift},
    {"bureauStamp", 0, kTransitionMetalBureauStamp},
    {"stutterCut", 0, kTransitionMetalStutterCut},
    {"rewindBridge", 0, kTransitionMetalRewindBridge},
    {"facetFracture", 0, kTransitionMetalFacetFracture},
    {"lightBurn", 0, kTransitionMetalLightBurn},
    {"doublePlate", 0, kTransitionMetalDoublePlate},
    {"spiralGate", 0, kTransitionMetalSpiralGate},
    {"strandDraw", 0, kTransitionMetalStrandDraw},
    {"chapterSmash", 0, kTransitionMetalChapterSmash},
    {"safeCircle", 0, kTransitionMetalSafeCircle},
    {"fogFront", 0, kTransitionMetalFogFront},
    {"horrorFlash", 0, kTransitionMetalHorrorFlash},
    {"timefall", 0, kTransitionMetalTimefall},
    {"snapshotHold", 0, kTransitionMetalSnapshotHold},
    {"concreteIris", 0, kTransitionMetalConcreteIris},
    {"timeSkip", 0, kTransitionMetalTimeSkip},
    {"springPush", 0, kTransitionMetalSpringPush},
    {"glideSweep", 0, kTransitionMetalGlideSweep},
    {"scaleRelay", 0, kTransitionMetalScaleRelay},
    {"scaleRetreat", 0, kTransitionMetalScaleRetreat},
    {"elasticArc", 0, kTransitionMetalElasticArc},
    {"tiltDissolve", 0, kTransitionMetalTiltDissolve},
    {"stretchFlow", 0, kTransitionMetalStretchFlow},
    {"squeezeRelease", 0, kTransitionMetalSqueezeRelease},
    {"rippleDrift", 0, kTransitionMetalRippleDrift},
    {"lensDrift", 0, kTransitionMetalLensDrift},
    {"cornerLift", 0, kTransitionMetalCornerLift},
    {"ribbonFlow", 0, kTransitionMetalRibbonFlow},
    {"focusPull", 0, kTransitionMetalFocusPull},
    {"veilSweep", 0, kTransitionMetalVeilSweep},
    {"contourFlow", 0, kTransitionMetalContourFlow},
    {"frameBloom", 0, kTransitionMetalFrameBloom},
    {"prismSweep", 0, kTransitionMetalPrismSweep},
    {"sliceCascade", 0, kTransitionMetalSliceCascade},
};

const TransitionShaderRow* FindTransitionShader(std::string_view packageId) {
    for (const TransitionShaderRow& row : kTransitionMetalShaders) {
        if (packageId == row.packageId) return &row;
    }
    return nullptr;
}

}  // namespace kvr::gfx::shaders
