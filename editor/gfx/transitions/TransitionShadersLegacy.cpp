#include "editor/gfx/transitions/TransitionShaderSources.h"

namespace kvr::gfx::shaders::detail {

const char kBuiltinSpatialSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float bell = TransitionBell(p);
    float e = TransitionEase(p);
    int variant = int(trc.params0.x + 0.5);
    float perspective = trc.params0.y;
    float shading = trc.params0.z;
    if (variant == 0) {
        float turn = e * kTransitionPi * 0.5;
        float split = cos(turn) / max(cos(turn) + sin(turn), 1e-4);
        if (uv.x < split) {
            float x = uv.x / max(split, 1e-4);
            float taper = 1.0 + 0.09 * bell * perspective * x;
            vec4 a = LegacySide(true, vec2(x, (uv.y - 0.5) * taper + 0.5), 0.0);
            return a * (1.0 - 0.13 * bell * shading * x);
        }
        float x = (uv.x - split) / max(1.0 - split, 1e-4);
        float taper = 1.0 + 0.09 * bell * perspective * (1.0 - x);
        vec4 b = LegacySide(false, vec2(x, (uv.y - 0.5) * taper + 0.5), 0.0);
        return b * (1.0 - 0.13 * bell * shading * (1.0 - x));
    }
    if (variant == 1) {
        vec2 centre = vec2(trc.params1.y, trc.params1.z);
        vec2 c = TransitionCentered(uv) - TransitionCentered(centre);
        vec2 axis = TransitionAxis();
        float reach = length(max(abs(TransitionCentered(centre)) + 0.5 * axis, vec2(0.0)));
        float feather = max(2.0 * trc.params1.x * 100.0, 1.0) * LegacyTexel();
        float radius = mix(-feather, reach + feather, e);
        float inside = 1.0 - TransitionSmoothstep(radius - feather, radius + feather, length(c));
        float magnify = 1.0 + 0.3 * perspective * (1.0 - e);
        vec2 bUv = TransitionUvFromCentered(c / magnify + TransitionCentered(centre));
        return mix(LegacySide(true, uv, 0.0), LegacySide(false, bUv, 0.0), inside);
    }
    // Two cards turn past each other over a darkened crossfade.
    float turn = 1.2 * perspective * bell;
    float width = max(cos(turn), 0.15);
    float travel = 0.7 * trc.params0.w;
    float shrink = 1.0 - 0.14 * bell;
    vec2 c = uv - 0.5;
    vec2 aUv = vec2((c.x + travel * e) / (width * shrink), c.y / shrink) + 0.5;
    vec2 bUv = vec2((c.x - travel * (1.0 - e)) / (width * shrink), c.y / shrink) + 0.5;
    vec4 a = LegacyOutgoingVoid(aUv, 0.0) * (1.0 - 0.12 * bell * shading);
    vec4 b = LegacyIncomingVoid(bUv, 0.0) * (1.0 - 0.12 * bell * shading);
    vec4 cards = mix(a, b, e);
    cards.rgb *= 1.0 - 0.2 * bell * shading;
    return LegacyFinish(cards, uv);
}
)";

const char kBuiltinKineticSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
vec4 KineticSide(bool outgoing, vec2 uv, float scale, vec2 shift, vec2 trail) {
    vec2 at = (uv - 0.5 - shift) / max(scale, 0.05) + 0.5;
    bool paired = TransitionPaired();
    vec2 sampleAt = paired ? TransitionMirrorUv(at) : at;
    float edge = paired ? 1.0 : 0.0;
    const float weights[5] = float[5](0.0625, 0.25, 0.375, 0.25, 0.0625);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 5; ++i) {
        vec2 tap = sampleAt + trail * (float(i) - 2.0) * 0.25;
        sum += weights[i] * (outgoing ? TransitionSide(trOutgoingTex, trc.hasOutgoing, tap, 0.0, edge)
                                      : TransitionSide(trIncomingTex, trc.hasIncoming, tap, 0.0, edge));
    }
    return sum;
}
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float bell = TransitionBell(p);
    int variant = int(trc.params0.x + 0.5);
    float amount = trc.params0.y;
    vec2 direction = vec2(cos(trc.params0.z), -sin(trc.params0.z));
    float blur = trc.params0.w;
    float curve = TransitionPaired() ? trc.params1.x : TransitionEase(p);
    vec2 trail = direction * (variant == 4 ? 0.10 : 0.025) * blur * bell;
    float aScale = 1.0, bScale = 1.0;
    vec2 aShift = vec2(0.0), bShift = vec2(0.0);
    float w;
    if (variant <= 1) {
        aScale = variant == 0 ? exp2(0.5 * amount * curve) : exp2(-0.35 * amount * curve);
        bScale = variant == 0 ? exp2(-0.25 * amount * (1.0 - curve)) : exp2(0.4 * amount * (1.0 - curve));
        aShift = direction * 0.025 * amount * curve;
        bShift = -direction * 0.025 * amount * (1.0 - curve);
        w = TransitionSmoothstep(0.3, 0.7, curve);
    } else if (variant == 5) {
        aScale = 1.0 + 0.14 * amount * curve;
        bScale = 1.0 + 0.14 * amount * (1.0 - curve);
        aShift = direction * 0.085 * curve;
        bShift = -direction * 0.085 * (1.0 - curve);
        w = TransitionSmoothstep(0.24, 0.76, curve);
    } else if (variant == 4) {
        aShift = direction * curve;
        bShift = -direction * (1.0 - curve);
        w = TransitionSmoothstep(0.42, 0.58, curve);
    } else {
        // Push moves both pictures; slide over leaves the outgoing one in place.
        aShift = variant == 2 ? direction * curve : vec2(0.0);
        bShift = -direction * (1.0 - curve);
        float feather = max(0.006, 0.035 * blur);
        // The incoming picture's leading edge, off the frame by the feather at both ends.
        float edge = mix(-0.5 - feather, 0.5 + feather, curve);
        w = 1.0 - TransitionSmoothstep(edge - feather, edge + feather, dot(uv - 0.5, direction));
        w = TransitionPaired() ? w : curve;
    }
    vec4 a = KineticSide(true, uv, aScale, aShift, trail);
    vec4 b = KineticSide(false, uv, bScale, bShift, trail);
    return mix(a, b, w);
}
)";

const char kWipeSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
#define kShape trc.params0.x
#define kAngle trc.params0.y
#define kSoftness trc.params0.z
#define kBorder trc.params0.w
#define kBorderGrey trc.params1.x
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float e = TransitionEase(p);
    vec2 c = TransitionCentered(uv);
    vec2 axis = TransitionAxis();
    vec2 direction = vec2(cos(kAngle), -sin(kAngle));
    float soft = max(kSoftness, 0.5 * LegacyTexel());
    float border = max(kBorder, 0.0);
    float clearance = soft + border;
    int shape = int(kShape + 0.5);
    float d;
    if (shape == 1) {
        vec2 normal = vec2(-direction.y, direction.x);
        float reach = 0.5 * dot(abs(normal), axis);
        d = abs(dot(c, normal)) - mix(-clearance, reach + clearance, e);
    } else if (shape == 2) {
        d = length(c) - mix(-clearance, 0.5 * length(axis) + clearance, e);
    } else if (shape == 3) {
        float a = mod(atan(c.y, c.x) + kAngle, kTransitionTwoPi);
        float r = max(length(c), 0.05);
        d = (a - mix(-clearance / 0.05, kTransitionTwoPi + clearance / 0.05, e)) * r;
    } else {
        float reach = 0.5 * dot(abs(direction), axis);
        d = dot(c, direction) - mix(-(reach + clearance), reach + clearance, e);
    }
    float reveal = 1.0 - TransitionSmoothstep(-soft, soft, d);
    vec4 color = LegacyCross(uv, reveal);
    if (border > 0.0) {
        float band = (1.0 - TransitionSmoothstep(0.4 * border, border, abs(d))) * TransitionBell(p);
        color = mix(color, vec4(vec3(saturate(kBorderGrey)) * color.a, color.a), band);
    }
    return color;
}
)";

const char kShapeBandSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
vec3 ShapePalette(int palette, bool outer) {
    if (palette == 1) return outer ? vec3(0.9131, 0.8879, 0.8228) : vec3(0.0116, 0.0144, 0.0194);
    if (palette == 2) return outer ? vec3(0.6445, 0.8388, 0.9131) : vec3(0.006, 0.0513, 0.1878);
    if (palette == 3) return outer ? vec3(1.0, 0.1946, 0.0103) : vec3(0.6724, 0.0176, 0.2623);
    return outer ? vec3(1.0, 0.552, 0.007) : vec3(0.7913, 0.0212, 0.0612);
}
float SineHash(float n) { return fract(sin(n * 91.3458 + trc.seed * 47.0) * 47453.5453); }
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    int shape = clamp(int(trc.params0.x + 0.5), 0, 19);
    float angle = trc.params0.y;
    float count = clamp(floor(trc.params0.z + 0.5), 2.0, shape == 14 ? 16.0 : 24.0);
    float band = max(trc.params0.w, 0.0);
    float soft = max(trc.params1.x, 0.5 * LegacyTexel());
    int palette = clamp(int(trc.params1.y + 0.5), 0, 3);
    float stagger = saturate(trc.params1.z);
    vec2 direction = vec2(cos(angle), -sin(angle));
    vec2 normal = vec2(-direction.y, direction.x);
    vec2 c = TransitionCentered(uv);
    vec2 axis = TransitionAxis();
    float along = dot(c, direction) / max(dot(abs(direction), axis), 1e-4) + 0.5;
    float across = dot(c, normal) / max(dot(abs(normal), axis), 1e-4) + 0.5;
    float radius = length(c) / (0.5 * length(axis));
    float polar = fract(atan(c.y, c.x) / kTransitionTwoPi + 0.5 - angle / kTransitionTwoPi);
    float t = along;
    float delay = 0.0;
    if (shape == 1) { t = along; delay = floor(across * count) / count; }
    else if (shape == 2) t = fract(along * count);
    else if (shape == 3 || shape == 4) t = radius;
    else if (shape == 5) t = length(uv) / sqrt(2.0);
    else if (shape == 6) { vec2 cell = fract(uv * count * vec2(trc.aspect, 1.0)) - 0.5; t = length(cell) * 1.414; delay = along; }
    else if (shape == 7) t = polar;
    else if (shape == 8) t = (abs(c.x) + abs(c.y)) / (0.5 * (axis.x + axis.y));
    else if (shape == 9) t = along * 0.7 + abs(across - 0.5) * 0.6;
    else if (shape == 10) t = abs(across - 0.5) * 2.0;
    else if (shape == 11) t = 1.0 - abs(along - 0.5) * 2.0;
    else if (shape == 12) t = fract(polar * count);
    else if (shape == 13) t = polar;
    else if (shape == 14) t = fract(atan(uv.x - 0.5, 1.0 - uv.y) / kTransitionPi + 0.5);
    else if (shape == 15) t = atan(uv.y, uv.x) / (0.5 * kTransitionPi);
    else if (shape == 16) t = along + 0.08 * abs(fract(across * count) - 0.5);
    else if (shape == 17) t = along + 0.05 * sin(across * count * kTransitionTwoPi);
    else if (shape == 18) { vec2 cell = floor(uv * count); t = 0.5; delay = SineHash(cell.x * 17.0 + cell.y); }
    else if (shape == 19) { float strip = floor(across * count); t = along; delay = SineHash(strip); }
    float window = mix(1.0, 0.35, stagger);
    float local = saturate((p - delay * (1.0 - window)) / window);
    if (shape == 4) local = 1.0 - pow(1.0 - local, 3.0);
    float bands = shape == 4 ? band * 1.45 : band;
    float lead = mix(-soft, 1.0 + 2.0 * bands + soft, local);
    float g = lead - t;
    float outer = TransitionSmoothstep(-soft, soft, g);
    float inner = TransitionSmoothstep(bands - soft, bands + soft, g);
    float reveal = TransitionSmoothstep(2.0 * bands - soft, 2.0 * bands + soft, g);
    vec4 a = LegacyOutgoing(uv, 0.0);
    vec4 b = LegacyIncoming(uv, 0.0);
    float coverage = mix(a.a, b.a, reveal);
    vec4 color = a;
    if (bands > 0.0) {
        color = mix(color, vec4(ShapePalette(palette, true) * coverage, coverage), outer);
        color = mix(color, vec4(ShapePalette(palette, false) * coverage, coverage), inner);
    }
    return mix(color, b, reveal);
}
)";

const char kChromaBloomSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float bell = TransitionBell(p);
    float travel = trc.params0.x * 0.22 * bell * bell * TransitionScale();
    vec4 result = vec4(0.0);
    for (int lane = -1; lane <= 1; ++lane) {
        float angle = trc.seed * kTransitionTwoPi + float(lane) * trc.params0.y;
        vec2 wobble = (TransitionNoise2(uv * 3.0 + float(lane) * 5.0 + p * 2.0) - 0.5) * 0.3;
        vec2 offset = TransitionMinorAxisUv(vec2(cos(angle), sin(angle)) + wobble, travel);
        vec2 smear = offset * 0.3 * trc.params0.z;
        float w = TransitionEase(saturate((p - 0.025 * float(lane + 1)) / 0.95));
        vec4 a = w < 1.0 ? LegacyBlurLine(true, uv + offset, smear, 1.0) : vec4(0.0);
        vec4 b = w > 0.0 ? LegacyBlurLine(false, uv + offset, smear, 1.0) : vec4(0.0);
        vec4 c = mix(a, b, w);
        result[lane + 1] = c[lane + 1];
        result.a = max(result.a, c.a);
    }
    return result;
}
)";

const char kColorBridgeSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
const float kBridgeMip = 12.0;
vec3 Measure(bool outgoing) {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 4; ++i) {
        vec2 at = vec2(i % 2 == 0 ? 0.25 : 0.75, i < 2 ? 0.25 : 0.75);
        sum += outgoing ? LegacyOutgoingBoundary(at, kBridgeMip) : LegacyIncomingBoundary(at, kBridgeMip);
    }
    return LegacyUnpremultiply(sum * 0.25).rgb;
}
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float q = TransitionScale();
    vec4 a = LegacyOutgoing(uv, 0.0);
    vec4 b = LegacyIncoming(uv, 0.0);
    vec3 ca = trc.hasOutgoing > 0.5 ? Measure(true) : Measure(false);
    vec3 cb = trc.hasIncoming > 0.5 ? Measure(false) : ca;
    vec3 bridge = sqrt(max(ca * cb, 0.0));
    float target = 0.5 * (TransitionLuma(ca) + TransitionLuma(cb));
    bridge *= target / max(TransitionLuma(bridge), 1e-4);
    bridge = mix(vec3(TransitionLuma(bridge)), bridge, saturate(trc.params0.y));
    float hold = min(trc.params0.x, 1.0) * 0.35;
    float outPoint = max(0.5 - hold * 0.5, 0.001);
    float inPoint = min(0.5 + hold * 0.5, 0.999);
    float wOut = 1.0 - TransitionEase(saturate(p / outPoint));
    float wIn = TransitionEase(saturate((p - inPoint) / (1.0 - inPoint)));
    float wDip = saturate(1.0 - wOut - wIn);
    vec4 plain = mix(a, b, p);
    float coverage = mix(a.a, b.a, TransitionEase(p));
    vec4 bridged = a * wOut + b * wIn + (vec4(bridge * coverage, coverage) * 0.78 + plain * 0.22) * wDip;
    return mix(plain, bridged, saturate(q));
}
)";

const char kHeatPassSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
const float kFrontWidth = 0.09;
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float e = TransitionEase(p);
    float strength = trc.params0.x;
    vec2 direction = vec2(cos(trc.params0.z), -sin(trc.params0.z));
    vec2 normal = vec2(-direction.y, direction.x);
    vec2 c = TransitionCentered(uv);
    float frequency = 2.0 + 10.0 * trc.params0.y;
    vec2 field = vec2(dot(c, direction) * 0.55, dot(c, normal) * 1.70) * frequency;
    float ragged = (0.025 + 0.055 * strength) * (TransitionFbm(field + trc.seed * 19.0, 3) - 0.5) * 2.0;
    float reach = 0.5 * dot(abs(direction), TransitionAxis()) + kFrontWidth + 0.08;
    float d = dot(c, direction) + ragged - mix(-reach, reach, e);
    float haze = d > 0.0 ? exp(-d / 0.10) : exp(d / 0.38);
    float shift = strength * haze * TransitionBell(p) * 0.055;
    vec2 wobble = (TransitionNoise2(field * 2.0 + p * 5.0) - 0.5) * 2.0;
    vec2 offset = TransitionMinorAxisUv(wobble, shift);
    float mip = TransitionMipForStretch(shift * TransitionOutputSize().y * 0.1);
    float reveal = 1.0 - TransitionSmoothstep(-kFrontWidth * 0.5, kFrontWidth * 0.5, d);
    vec4 a = LegacyOutgoing(uv + offset, mip);
    vec4 b = LegacyIncoming(uv + offset * 0.35, mip);
    return mix(a, b, reveal);
}
)";

const char kKaleidoscopeFoldSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
const float kFoldHandover = 0.22;
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float bell = TransitionBell(p);
    float fold = saturate(0.82 * TransitionScale() * bell * bell);
    float wedge = kTransitionTwoPi / max(trc.params0.x, 2.0);
    vec2 c = TransitionCentered(uv);
    float r = length(c) * (1.0 - 0.45 * trc.params0.z * fold);
    float a = atan(c.y, c.x);
    float local = mod(a, wedge);
    if (local > wedge * 0.5) local = wedge - local;
    float folded = mix(a, local + 0.6 * trc.params0.y * fold, fold);
    vec2 at = TransitionMirrorUv(TransitionUvFromCentered(vec2(cos(folded), sin(folded)) * r));
    float reach = TransitionPaired() ? kFoldHandover : 0.5;
    float w = TransitionSmoothstep(0.5 - reach, 0.5 + reach, p);
    return LegacyCross(at, w);
}
)";

const char kLumaDissolveSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
const float kLumaPivot = 0.18;
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float q = TransitionScale();
    vec4 a = LegacyOutgoing(uv, 0.0);
    vec4 b = LegacyIncoming(uv, 0.0);
    vec4 keyed = trc.hasOutgoing > 0.5 ? a : b;
    float l = max(TransitionLuma(LegacyUnpremultiply(keyed).rgb), 0.0);
    float key = l / (l + kLumaPivot);
    if (trc.params0.x > 0.5) key = 1.0 - key;
    float edge = max(0.55 * trc.params0.y * q, 0.012);
    key += (TransitionValueNoise(uv * TransitionOutputSize() / 8.0) - 0.5) * 0.08 * edge;
    float front = mix(-1.75 * edge, 1.0 + 1.75 * edge, TransitionEase(p));
    float ordered = TransitionSmoothstep(key - edge, key + edge, front);
    return mix(a, b, mix(p, ordered, saturate(q)));
}
)";

const char kMeltSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float drip = trc.params0.x;
    float variation = trc.params0.y;
    float roll = TransitionValueNoise(vec2(uv.x * 21.0, trc.seed * 50.0)) * 0.7 +
                 TransitionValueNoise(vec2(uv.x * 7.0, 3.0 + trc.seed * 50.0)) * 0.3;
    float delay = min(0.55 * variation * roll, 0.75);
    float local = saturate((p - delay) / (1.0 - delay));
    float accel = local * local * (1.0 + roll) / 2.0 + local * (1.0 - roll) / 2.0;
    float fall = accel * (1.0 + drip + 0.06);
    float stretch = 1.0 + 0.75 * drip * local;
    float scallop = mix(0.006, 0.016, TransitionValueNoise(vec2(uv.x * 90.0, 1.0)));
    float wander = 0.012 * drip * sin(uv.y * 11.0 + roll * 9.0) * local;
    bool melting = trc.hasOutgoing > 0.5;
    if (!melting) {
        // Only the incoming picture: it drips in from above instead, landing where it belongs.
        float drop = 1.0 + drip + 0.06;
        return LegacyIncomingVoid(vec2(uv.x + wander * (1.0 - local), uv.y + drop - fall), 0.0);
    }
    vec2 at = vec2(uv.x + wander, (uv.y - fall) / stretch);
    float body = TransitionSmoothstep(-scallop, 0.0, uv.y - fall);
    vec4 a = LegacyTrail(true, at, vec2(0.0, -0.2 * fall * trc.params0.z), 0.0) * body;
    return LegacyOver(a, LegacyIncoming(uv, 0.0));
}
)";

const char kChannelChangeSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"

#include "editor/gfx/transitions/TransitionShaderAnalog.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float handover = clamp(trc.params0.w, 0.05, 0.95);
    bool outgoing = p < handover;
    float distress = saturate(1.0 - abs(p - handover) / (outgoing ? handover : 1.0 - handover));
    float d2 = distress * distress;
    float frame = floor(p * 60.0);
    float rollAmount = trc.params0.y * d2;
    vec2 at = AnalogCurve(uv, trc.params1.z * 0.3 * distress);
    at.y = fract(at.y * (1.0 + 0.14 * rollAmount) + 0.8 * rollAmount * (outgoing ? p : 1.0 - p));
    float bandIndex = floor(at.y * 36.0);
    float heavy = TransitionCellHash(vec2(bandIndex, frame) / 256.0) > 0.8 ? 1.5 : 1.0;
    at.x += (TransitionCellHash(vec2(frame, bandIndex) / 256.0 + 0.3) - 0.5) * 0.06 * trc.params0.z * d2 * heavy;
    vec4 color = AnalogPicture(outgoing, at, 0.0, trc.params1.w * 0.004 * distress);
    color = LegacyGrey(color, 0.35 * distress);
    color.rgb *= AnalogScan(uv.y, 480.0, trc.params1.y * 0.5 * distress);
    float rows = 720.0 / clamp(trc.params1.x, 1.0, 12.0);
    float snow = AnalogSnow(uv, rows, frame);
    float cover = saturate(trc.params0.x * TransitionSmoothstep(0.55, 0.95, distress));
    float coverage = mix(LegacyOutgoing(uv, 0.0).a, LegacyIncoming(uv, 0.0).a, outgoing ? 0.0 : 1.0);
    color = mix(color, vec4(vec3(snow) * coverage, coverage), cover);
    color *= mix(1.0, AnalogRasterMask(at, 0.02), distress);
    return color;
}
)";

const char kCrtCollapseSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"

#include "editor/gfx/transitions/TransitionShaderAnalog.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    bool outgoing = p < 0.5;
    float t = TransitionEase(outgoing ? p * 2.0 : (1.0 - p) * 2.0);
    float collapse = 0.5 + 0.5 * trc.params0.x;
    float v = saturate(t * 2.0) * collapse;
    float h = saturate(t * 2.0 - 1.0) * collapse;
    float height = exp2(-9.0 * v);
    float width = exp2(-8.0 * h);
    vec2 c = uv - 0.5;
    c.y += 0.01 * t * sin(uv.x * 9.0 + p * 40.0);
    c.x += 0.004 * t * sin(uv.y * 60.0 + floor(p * 60.0));
    vec2 at = c / vec2(width, height) + 0.5;
    at.y += 0.05 * t * c.x * c.x;
    vec4 color = AnalogPicture(outgoing, at, 0.0, 0.003 * t);
    float inside = (outgoing ? TransitionSide(trOutgoingTex, trc.hasOutgoing, at, 0.0, 0.0).a
                             : TransitionSide(trIncomingTex, trc.hasIncoming, at, 0.0, 0.0).a) > 0.0 ? 1.0 : 0.0;
    float gain = min(1.0 / sqrt(width * height), 6.0) * (1.0 + trc.params0.y * t);
    color = vec4(color.rgb * gain, color.a) * inside;
    float flicker = 1.0 + 0.06 * t * sin(p * 60.0 * kTransitionTwoPi);
    vec3 phosphor = mix(vec3(0.72, 0.84, 1.0), vec3(0.42, 1.0, 0.55), saturate(trc.params0.w));
    vec2 g = c / vec2(max(width, 0.004) * 2.0, max(height, 0.004) * 2.0);
    float glow = exp(-dot(g, g)) * t * (0.4 + trc.params0.z * 0.6);
    vec4 plain = LegacyCross(uv, outgoing ? 0.0 : 1.0);
    color = vec4(color.rgb * flicker + phosphor * glow * plain.a, max(color.a, plain.a * saturate(glow)));
    return LegacyFinish(color, uv);
}
)";

const char kUhfDialSpinSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
vec4 Station(bool outgoing, vec2 uv, float mistune, float ghost) {
    vec2 at = uv + vec2(0.045 * mistune, 0.0);
    vec4 c = outgoing ? LegacyOutgoing(at, 0.0) : LegacyIncoming(at, 0.0);
    vec4 g = outgoing ? LegacyOutgoing(at + vec2(0.025, 0.0), 0.0) : LegacyIncoming(at + vec2(0.025, 0.0), 0.0);
    c += g * 0.20 * ghost;
    vec4 u = LegacyUnpremultiply(c);
    float l = TransitionLuma(u.rgb);
    vec2 chroma = TransitionRotate(vec2(u.r - l, u.b - l), 0.65 * mistune);
    return vec4(vec3(l + chroma.x, u.g, l + chroma.y) * c.a, min(c.a, 1.0));
}
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float stations = clamp(floor(trc.params0.x + 0.5), 1.0, 12.0);
    float dial = saturate((p - 0.18) / 0.57) * stations;
    float index = min(floor(dial), stations - 1.0);
    float click = dial - index;
    bool outgoing = (index + 0.5) / stations < 0.5;
    float ramp = TransitionSmoothstep(0.18, 0.26, p) * (1.0 - TransitionSmoothstep(0.67, 0.75, p));
    float m = (1.0 - abs(2.0 * (index + 0.5) / stations - 1.0)) * ramp;
    vec4 color;
    if (p < 0.18) color = LegacyOutgoing(uv, 0.0);
    else if (p >= 0.75) color = LegacyIncoming(uv, 0.0);
    else color = Station(outgoing, uv, m * trc.params0.w, m * trc.params0.y);
    float between = p >= 0.18 && p < 0.75 ? TransitionSmoothstep(0.82, 0.9, click) * (1.0 - TransitionSmoothstep(0.95, 1.0, click)) : 0.0;
    float snowLevel = saturate(0.32 * trc.params0.z * max(between, m * 0.5) * ramp);
    float snow = TransitionCellHash(vec2(floor(uv.x * 720.0 * trc.aspect), floor(uv.y * 720.0)) / 256.0 + floor(p * 60.0) * 0.13);
    return LegacyLight(vec3(0.94, 0.97, 1.0) * snow * snowLevel, color * (1.0 - snowLevel * between));
}
)";

const char kVerticalRollSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float speed = trc.params0.x;
    bool outgoing = p < 0.38;
    float offset;
    if (outgoing) {
        float t = p / 0.38;
        offset = 1.6 * speed * t * t;
    } else {
        float t = (p - 0.38) / 0.62;
        float rings = 1.0 + 1.5 * trc.params0.w;
        float settle = 0.045 * trc.params0.w * sin(t * rings * kTransitionPi) * exp(-4.0 * t);
        float remaining = 1.0 - TransitionEase(t);
        offset = -(1.6 * speed * remaining * remaining) + settle * (1.0 - t);
    }
    float y = fract(uv.y + offset);
    vec4 color = outgoing ? LegacyOutgoing(vec2(uv.x, y), 0.0) : LegacyIncoming(vec2(uv.x, y), 0.0);
    float envelope = TransitionSmoothstep(0.0, 0.1, p) * (1.0 - TransitionSmoothstep(0.9, 1.0, p));
    float barHeight = max(0.035 * trc.params0.y * envelope, envelope > 0.0 ? 1.0 / TransitionOutputSize().y : 0.0);
    float bar = (y < barHeight || y > 1.0 - 1e-6) ? 1.0 : 0.0;
    if (envelope <= 0.0) bar = 0.0;
    float noise = max(TransitionCellHash(vec2(floor(uv.x * 720.0), floor(y * 72.0 / max(barHeight, 1e-4))) / 256.0 + p) * trc.params0.z, 0.004);
    float coverage = color.a;
    return mix(color, vec4(vec3(noise) * coverage, coverage), bar);
}
)";

const char kSignalDropoutSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
const float kHandover = 0.72;
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float frame = floor(p * 30.0);
    if (p < kHandover) {
        float t = p / kHandover;
        float fail = t * t * t;
        vec2 at = uv + vec2(0.0, 0.02 * fail * trc.params0.x);
        float blocking = saturate(fail * trc.params0.y);
        if (blocking > 0.05) {
            vec2 cells = mix(vec2(400.0, 640.0), vec2(40.0, 64.0), blocking);
            vec2 cell = floor(at * cells);
            float held = TransitionCellHash(cell / 256.0 + floor(frame / 3.0) * 0.1);
            at = (held > 0.5 ? cell + 0.5 : at * cells) / cells + vec2(0.016 * blocking * (held - 0.5), 0.0);
        }
        vec4 color = LegacyGrey(LegacyOutgoing(at, 0.0), 0.65 * fail * trc.params0.x);
        float snow = TransitionCellHash(floor(uv * TransitionOutputSize() * 0.5) / 256.0 + frame * 0.21);
        float cover = 0.30 * trc.params0.z * TransitionSmoothstep(0.88, 1.0, fail) / 0.30;
        cover = min(cover, 1.0) * (trc.params0.z > 0.0 ? 1.0 : 0.0);
        return mix(color, vec4(vec3(snow * 0.30) * color.a, color.a), cover);
    }
    float lockSpan = max((1.0 - kHandover) * (1.0 - 0.92 * trc.params0.w), 0.04);
    float lock = saturate((p - kHandover) / lockSpan);
    float slip = (1.0 - lock) * (1.0 - lock) * 0.05;
    vec4 color = LegacyIncoming(uv + vec2(slip * sin(uv.y * 40.0 + frame), 0.0), 0.0);
    float snow = TransitionCellHash(floor(uv * TransitionOutputSize() * 0.5) / 256.0 + frame * 0.21);
    float cover = (1.0 - lock) * 0.30 * trc.params0.z;
    return mix(color, vec4(vec3(snow) * color.a, color.a), cover);
}
)";

const char kDegaussSwapSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float bell = TransitionBell(p);
    vec2 c = TransitionCentered(uv);
    float r = length(c);
    float rings = 1.0 + 2.0 * saturate(trc.params0.w);
    float wave = sin(r * rings * kTransitionTwoPi - p * 14.0) * exp(-2.0 * r) * bell * TransitionScale();
    float push = 0.032 * wave * trc.params0.x;
    float twist = 0.65 * wave * trc.params0.x;
    vec2 dir = r > 1e-5 ? c / r : vec2(0.0);
    vec2 moved = TransitionRotate(c, twist) + dir * push;
    vec2 at = TransitionUvFromCentered(moved);
    vec2 fringe = TransitionUvFromCentered(moved + dir * 0.008 * r * trc.params0.y * bell) - at;
    float w = TransitionSmoothstep(0.48, 0.52, p);
    vec4 g = LegacyCross(at, w);
    vec4 red = LegacyCross(at + fringe, w);
    vec4 blue = LegacyCross(at - fringe, w);
    vec4 color = vec4(red.r, g.g, blue.b, g.a);
    vec4 bloom = mix(LegacyOutgoing(at, 1.5), LegacyIncoming(at, 1.5), w);
    return LegacyLight(bloom.rgb * 0.30 * trc.params0.z * bell, color);
}
)";

const char kSlideCarouselSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float bell = TransitionBell(p);
    float lift = TransitionEase(saturate(p * 2.0)) * 1.05;
    float t = saturate(p * 2.0 - 1.0);
    float rings = 1.0 + 1.2 * trc.params0.z;
    float spring = 1.0 - (1.0 - t) * (1.0 - t) + 0.025 * trc.params0.z * sin(t * rings * kTransitionPi) * (1.0 - t);
    float drop = (1.0 - spring) * 1.05;
    float mip = 2.0 * trc.params0.w * bell;
    vec4 a = LegacyOutgoingVoid(uv + vec2(0.0, lift), mip);
    vec4 b = t > 0.0 ? LegacyIncomingVoid(uv + vec2(0.0, -drop), mip) : vec4(0.0);
    vec4 film = LegacyOver(b, a);
    vec2 c = abs(uv - 0.5) - (0.5 - 0.010);
    float gateEdge = length(max(c + 0.025, 0.0)) - 0.025;
    float gate = 1.0 - TransitionSmoothstep(-0.002, 0.002, gateEdge);
    float shade = 1.0 - 0.20 * trc.params1.x * TransitionSmoothstep(-0.06, 0.0, gateEdge);
    float lampLevel = 0.6 * trc.params0.x * bell * exp(-length(uv - 0.5) / 0.30);
    float dust = step(0.985, TransitionCellHash(floor(uv * 190.0) / 256.0 + floor(p * 12.0) * 0.07)) +
                 step(0.992, TransitionCellHash(floor(uv * 190.0) / 256.0));
    vec3 lamp = vec3(1.0, 0.93, 0.80) * lampLevel * (1.0 - 0.8 * saturate(dust * trc.params0.y));
    vec4 lit = vec4(film.rgb * shade + lamp * (1.0 - film.a), max(film.a, lampLevel > 0.0 ? 1.0 : 0.0));
    return LegacyFinish(lit * gate, uv);
}
)";

const char kLensRevolverSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float bell = TransitionBell(p);
    float lenses = clamp(floor(trc.params0.z + 0.5), 1.0, 8.0);
    float position = TransitionEase(p) * lenses;
    vec2 c = TransitionCentered(uv);
    float radius = mix(2.45, 1.02, bell) * 0.5;
    vec4 housing = vec4(0.016, 0.018, 0.022, 1.0);
    vec4 color = housing;
    for (int k = 0; k <= 8; ++k) {
        if (float(k) > lenses) break;
        float x = (float(k) - position) * 0.70 * 2.0 * radius;
        vec2 centre = vec2(x, 0.09 * x * x);
        vec2 local = (c - centre) / vec2(1.0, 2.1 * 0.5);
        float r = length(c - centre);
        if (r > radius) continue;
        vec2 lens = c - centre;
        lens = lens * (1.0 + 0.16 * trc.params0.x * bell * dot(lens, lens) / (radius * radius)) + vec2(0.45 * bell * 0.1 * (float(k) - position), 0.0);
        bool outgoing = float(k) * 2.0 < lenses;
        vec2 at = TransitionUvFromCentered(lens);
        vec2 fringe = TransitionUvFromCentered(lens * (1.0 + 0.008 * trc.params0.y * bell)) - at;
        vec4 g = outgoing ? LegacyOutgoing(at, 0.0) : LegacyIncoming(at, 0.0);
        vec4 rr = outgoing ? LegacyOutgoing(at + fringe, 0.0) : LegacyIncoming(at + fringe, 0.0);
        vec4 bb = outgoing ? LegacyOutgoing(at - fringe, 0.0) : LegacyIncoming(at - fringe, 0.0);
        color = vec4(rr.r, g.g, bb.b, g.a);
        float rim = TransitionSmoothstep(radius - 0.02, radius, r) * bell;
        color.rgb += vec3(0.42, 0.68, 0.98) * rim * 0.5 * color.a;
        color.rgb *= 1.0 - 0.045 * bell * length(local);
        break;
    }
    return LegacyFinish(color, uv);
}
)";

const char kGateFlareSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"

#include "editor/gfx/transitions/TransitionShaderOptical.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float q = TransitionScale();
    float flood = TransitionSmoothstep(0.0, 0.40, p) * (1.0 - TransitionSmoothstep(0.44, 1.0, p));
    vec2 c = uv - 0.5;
    vec2 weave = vec2(sin(p * 23.0), cos(p * 17.0)) * 0.055 * trc.params0.w * flood * 0.1;
    vec2 at = TransitionRotate(c, 0.026 * trc.params0.w * flood * sin(p * 11.0)) + 0.5 + weave;
    float cut = 0.44 - 0.10 * trc.params0.x * flood;
    float blend = p < cut ? 0.0 : 1.0;
    vec4 picture = OpticalPicture(blend, at);
    vec2 entry = vec2(cos(trc.params0.z), -sin(trc.params0.z));
    float along = dot(c, entry) + 0.5;
    float wedge = TransitionSmoothstep(0.0, 1.0, along) * (0.7 + 0.3 * TransitionValueNoise(vec2(along * 8.0, p * 20.0)));
    float flicker = 0.85 + 0.15 * TransitionCellHash(vec2(floor(p * 24.0), 3.0) / 256.0);
    vec3 tint = mix(vec3(1.00, 0.44, 0.13), vec3(1.00, 0.20, 0.38), saturate(trc.params0.y));
    float exposure = 3.1 * q * flood * wedge * flicker * (0.3 + 0.7 * trc.params0.x);
    vec2 scatter = OpticalScatter(blend, at, 0.5, 0.03);
    vec3 light = tint * exposure + vec3(1.00, 0.62, 0.42) * scatter.x * flood * trc.params0.x;
    light += OpticalGrain(uv, 240.0, floor(p * 24.0) * 0.1) * 0.06 * trc.params1.x * flood;
    return OpticalExpose(picture, max(light, 0.0), 0.72);
}
)";

const char kImageCircleSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"

#include "editor/gfx/transitions/TransitionShaderOptical.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float close = TransitionSmoothstep(0.05, 0.45, p) * (1.0 - TransitionSmoothstep(0.55, 0.95, p));
    float falloff = trc.params0.z;
    vec2 c = TransitionCentered(uv);
    float corner = 0.5 * length(TransitionAxis());
    vec2 local = OpticalDistort(c, 0.22 * trc.params0.y * close, -0.10 * trc.params0.y * close);
    float radius = mix(1.60 * corner, mix(0.90 * corner, 0.42, falloff), close);
    float r2 = dot(c, c) / (radius * radius);
    float swap = 0.50 - 0.10 * falloff;
    bool outgoing = p < swap;
    vec2 smear = TransitionMinorAxisUv(OpticalTangent(c), 0.075 * trc.params0.w * close * length(c));
    vec4 color = OpticalDispersed(outgoing, vec2(0.5), TransitionUvFromCentered(local) - 0.5, 0.038 * trc.params0.x * close, smear);
    float base = OpticalFalloff(r2 * 2.0, falloff * close);
    vec3 channel = pow(vec3(base), vec3(1.00, 1.14, 1.34));
    float circle = 1.0 - TransitionSmoothstep(radius * 0.92, radius, length(c));
    color.rgb *= channel * mix(1.0, circle, close);
    vec3 glare = vec3(1.00, 0.84, 0.66) * 0.1 * trc.params1.x * close;
    return OpticalExpose(color, glare, 0.8);
}
)";

const char kFilterSlideSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"

#include "editor/gfx/transitions/TransitionShaderOptical.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float e = TransitionEase(p);
    vec2 direction = vec2(cos(trc.params0.x), -sin(trc.params0.x));
    vec2 c = TransitionCentered(uv);
    float extent = 0.5 * dot(abs(direction), TransitionAxis());
    float edge = mix(0.12, 0.62, trc.params0.w) * extent;
    float trayHalf = extent + 0.30;
    float centre = mix(-(extent + trayHalf + edge), extent + trayHalf + edge, e);
    float d = abs(dot(c, direction) - centre) - trayHalf;
    float inside = 1.0 - TransitionSmoothstep(-edge, 0.0, d);
    float side = sign(dot(c, direction) - centre);
    float bend = exp(-abs(d) / 0.05) * 0.030 * trc.params1.x * side;
    vec2 at = uv + TransitionMinorAxisUv(direction, bend);
    float blend = TransitionSmoothstep(0.465, 0.535, p);
    vec4 picture = OpticalPicture(blend, at);
    vec2 scatter = OpticalScatter(blend, at, 0.24, 0.02 * trc.params0.y);
    float streak = OpticalStreak(blend, at, vec2(-direction.y, direction.x) * 0.05, trc.params0.z, 0.42);
    vec4 u = LegacyUnpremultiply(picture);
    vec3 veiled = mix(u.rgb, vec3(scatter.y), 0.16 * inside * trc.params0.y);
    vec3 light = (vec3(scatter.x) * trc.params0.y + vec3(streak) * trc.params0.z) * inside;
    return vec4(OpticalShoulder(veiled + light, 0.80) * picture.a, picture.a);
}
)";

const char kAnamorphicPullSource[] =
#include "editor/gfx/transitions/TransitionShaderLegacy.inc"

#include "editor/gfx/transitions/TransitionShaderOptical.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float on = TransitionSmoothstep(0.04, 0.44, p) * (1.0 - TransitionSmoothstep(0.56, 0.96, p));
    vec2 c = uv - 0.5;
    float magnify = 1.0 + 0.80 * trc.params0.x * on;
    c.y /= magnify * (1.0 - 0.16 * on * c.x * c.x * 4.0 * trc.params0.x);
    float sides = abs(c.x) * 2.0;
    float swap = 0.50 - 0.09 * on;
    bool outgoing = p < swap;
    vec2 smear = vec2(0.030 * trc.params0.z * on * sides, 0.0);
    vec4 color = OpticalDispersed(outgoing, vec2(0.5), c * vec2(1.0, 1.0), 0.022 * trc.params0.w * on, smear);
    vec2 oval = c * vec2(1.0, 1.6);
    color.rgb *= OpticalFalloff(dot(oval, oval) * 2.0, 0.5 * on);
    float blend = outgoing ? 0.0 : 1.0;
    float streak = OpticalStreak(blend, uv, vec2(0.25, 0.0), 1.0, 0.6);
    vec3 light = vec3(0.26, 0.52, 1.00) * 3.2 * streak * trc.params0.y * on;
    return OpticalExpose(color, light, 0.82);
}
)";

}  // namespace kvr::gfx::shaders::detail
