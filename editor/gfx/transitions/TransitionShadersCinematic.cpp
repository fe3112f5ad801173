#include "editor/gfx/transitions/TransitionShaderSources.h"
#include "editor/gfx/transitions/TransitionShaders.h"

namespace kvr::gfx::shaders {

const char kTransitionMetalCatchCut[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p), q = TransitionScale();
    vec2 at = CZoom(uv, 1.0 + trc.params0.x * 0.01 * q * bell);
    vec4 a = A(at);
    vec4 smear = E(at + vec2(0.035 * q * bell, 0.0));
    a = mix(a, smear, saturate(trc.params0.y * 0.01 * bell));
    float w = TransitionSmoothstep(0.26, 0.54, p);
    vec4 b = B(CZoom(uv, 1.0 + 0.05 * (1.0 - TransitionEase(saturate((p - 0.26) / 0.74)))));
    return mix(a, b, w);
}
)";

const char kTransitionMetalDualCanvas[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP();
    bool pair = CPair();
    float t = pair || trc.hasIncoming > 0.5 ? p : 1.0 - p;
    float size = t < 0.55 ? mix(0.02, 0.58, TransitionEase(t / 0.55)) : mix(0.58, 1.0, TransitionEase((t - 0.55) / 0.45));
    float grow = saturate((size - 0.58) / 0.42);
    vec2 inset = CRef(vec2(48.0)) * (1.0 - grow);
    vec2 hi = 1.0 - inset;
    vec2 lo = hi - size;
    vec2 border = CRef(vec2(trc.params0.x)) * (1.0 - grow);
    vec4 under = pair ? A(uv) : vec4(0.0);
    vec4 picture = pair ? B((uv - lo) / size) : CSolo((uv - lo) / size);
    float frame = Box(uv, lo - border, hi + border);
    float inside = Box(uv, lo, hi);
    vec4 color = mix(under, CInk(vec3(20.0, 22.0, 26.0), max(under.a, picture.a)), frame);
    return mix(color, picture, inside);
}
)";

const char kTransitionMetalExposureSlam[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p), q = TransitionScale();
    float flash = pow(bell, 8.0);
    vec2 at = CZoom(uv, 1.0 + 0.006 * trc.params0.y * bell);
    vec4 c = mix(A(at), B(at), TransitionSmoothstep(0.32, 0.60, p));
    vec4 u = TransitionUnpremultiply(c);
    float strength = trc.params0.x * 0.01 * q;
    vec2 d = (uv - vec2(0.53, 0.49)) * vec2(trc.aspect, 1.0);
    float bulb = exp(-dot(d, d) * 6.0);
    float streak = exp(-abs(d.y) * 60.0) * exp(-abs(d.x) * 1.5);
    vec3 light = vec3(1.0, 0.72, 0.38) * (bulb + streak) * flash * strength;
    u.rgb = u.rgb * (1.0 + 0.8 * flash * strength) + light;
    return vec4(u.rgb * c.a, c.a);
}
)";

const char kTransitionMetalPanelSpread[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    float gutter = trc.params0.x;
    vec2 px = uv * vec2(1920.0, 1080.0);
    float expand = TransitionEase(saturate((p - 0.68) / 0.32));
    vec2 cell = (vec2(1920.0, 1080.0) - 72.0 - vec2(2.0, 1.0) * gutter) / vec2(3.0, 2.0);
    vec4 under = mix(A(uv), B(uv), TransitionSmoothstep(0.68, 1.0, p));
    under.rgb *= 1.0 - 0.6 * bell;
    vec4 color = under;
    for (int i = 0; i < 6; ++i) {
        vec2 lo = vec2(36.0) + vec2(float(i % 3), float(i / 3)) * (cell + gutter);
        vec2 hi = lo + cell;
        float arrive = TransitionEase(saturate((p - 0.016 * trc.params0.y * 0.01 * float(i)) / 0.28));
        float gone = 1.0 - TransitionSmoothstep(0.68, 0.78, p);
        if (i == 5) {
            lo = mix(lo, vec2(0.0), expand);
            hi = mix(hi, vec2(1920.0, 1080.0), expand);
            gone = 1.0;
        }
        vec2 shift = vec2(0.0, (1.0 - arrive) * 1080.0);
        if (Box(px - shift, lo, hi) < 0.5) continue;
        vec2 local = (px - shift - lo) / (hi - lo);
        vec4 panel;
        if (i == 5) {
            panel = B(local);
            float bar = Box(local, vec2(0.0, 0.0), vec2(1.0, 0.04)) * (1.0 - expand);
            panel = mix(panel, CInk(vec3(232.0, 70.0, 54.0), panel.a), bar);
        } else {
            vec2 crop = vec2(0.1 + 0.15 * float(i % 3), 0.1 + 0.2 * float(i / 3));
            panel = A(crop + local * 0.5);
            vec4 u = TransitionUnpremultiply(panel);
            float l = TransitionLuma(u.rgb);
            u.rgb = max((mix(u.rgb, vec3(l), 0.7) - 0.18) * 1.25 + 0.18, 0.0);
            panel = vec4(u.rgb * panel.a, panel.a);
        }
        color = mix(color, panel, arrive * gone * (i == 5 ? 1.0 : bell > 0.0 ? 1.0 : 0.0));
    }
    return color;
}
)";

const char kTransitionMetalFreezeBeat[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP();
    vec4 a = mix(A(uv), E(uv), TransitionSmoothstep(0.02, 0.16, p));
    float edge = mix(1.04, -0.04, TransitionEase(saturate((p - 0.60) / 0.20)));
    float reveal = TransitionSmoothstep(edge - 0.01, edge + 0.01, uv.x);
    float settle = 1.0 + trc.params0.x * 0.01 * (1.0 - TransitionEase(saturate((p - 0.60) / 0.40)));
    vec4 b = B(CZoom(uv + vec2(0.02 * exp(-abs(uv.x - edge) * 30.0), 0.0), settle));
    return mix(a, b, reveal);
}
)";

const char kTransitionMetalCorridorFold[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP();
    float fold = TransitionBell(p) * (1.0 - TransitionSmoothstep(0.8, 0.88, p));
    float depth = trc.params0.x * 0.01;
    vec2 c = uv - 0.5;
    float door = mix(0.5, 0.18, fold);
    vec4 color;
    if (max(abs(c.x), abs(c.y)) < door) {
        color = B(c / (2.0 * door) + 0.5);
    } else if (abs(c.x) > abs(c.y)) {
        float z = (0.5 - abs(c.x)) / max(0.5 - door, 1e-4);
        color = A(vec2(uv.x, 0.5 + c.y / mix(1.0, 2.0 * door, z)));
        color.rgb *= 1.0 - 0.7 * depth * z * fold;
    } else {
        float z = (0.5 - abs(c.y)) / max(0.5 - door, 1e-4);
        color = B(vec2(0.5 + c.x / mix(1.0, 2.0 * door, z), uv.y));
        color.rgb *= 1.0 - 0.5 * depth * z * fold;
    }
    float fill = TransitionSmoothstep(0.88, 1.0, p);
    vec4 plain = mix(A(uv), B(uv), TransitionSmoothstep(0.0, 0.5, p));
    return mix(mix(plain, color, TransitionSmoothstep(0.0, 0.1, fold)), B(uv), fill);
}
)";

const char kTransitionMetalThresholdShift[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    float edge = mix(1.04, -0.04, p);
    float width = max(trc.params0.x / 3840.0, 0.5 / TransitionOutputSize().x);
    float reveal = TransitionSmoothstep(edge - width, edge + width, uv.x);
    vec4 color = mix(A(uv), B(uv), reveal);
    float d = abs(uv.x - edge) / width;
    float glow = exp(-d) * bell;
    float core = exp(-d * 4.0) * bell;
    return vec4(color.rgb + (Ink(vec3(220.0, 230.0, 210.0)) * glow + vec3(core)) * color.a, color.a);
}
)";

const char kTransitionMetalBureauStamp[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP();
    bool pair = CPair();
    float t = pair || trc.hasIncoming > 0.5 ? p : 1.0 - p;
    float wobble = sin(30.0 * t) * exp(-10.0 * t);
    float grow = TransitionEase(saturate((t - 0.62) / 0.38));
    vec2 size = mix(vec2(0.62, 0.48) * (1.0 + 0.08 * wobble), vec2(1.0), grow);
    size *= TransitionSmoothstep(0.0, 0.08, t);
    vec2 lo = 0.5 - size * 0.5;
    vec2 hi = 0.5 + size * 0.5;
    vec4 under = pair ? A(uv) : vec4(0.0);
    under.rgb *= 1.0 - 0.28 * TransitionSmoothstep(0.0, 0.3, t) * (1.0 - grow);
    vec2 bleed = CRef(vec2(trc.params0.x)) * (1.0 - grow);
    vec2 rim = CRef(vec2(6.0)) * (1.0 - grow);
    vec4 picture = pair ? B((uv - lo) / max(size, 1e-4)) : CSolo((uv - lo) / max(size, 1e-4));
    float coverage = max(under.a, picture.a);
    vec4 color = mix(under, CInk(vec3(28.0, 18.0, 14.0), coverage), Box(uv, lo - bleed, hi + bleed) * 0.7);
    color = mix(color, CInk(vec3(210.0, 60.0, 48.0), coverage), Box(uv, lo - rim, hi + rim));
    return mix(color, picture, Box(uv, lo, hi) * (size.x > 0.0 ? 1.0 : 0.0));
}
)";

const char kTransitionMetalStutterCut[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    float beats = max(trc.params0.y, 1.0);
    float beat = floor(p * beats);
    vec2 cell = floor(uv * vec2(9.0, 6.0));
    float at = mix(0.27, 0.79, TransitionCellHash((cell + trc.seed * 97.0) / 256.0));
    vec2 jitter = (vec2(TransitionCellHash((cell + beat * 13.0) / 256.0), TransitionCellHash((cell + beat * 29.0 + 7.0) / 256.0)) - 0.5) * 0.04 * trc.params0.x * 0.01 * bell;
    vec4 color = p < at ? A(uv + jitter) : B(uv + jitter);
    vec4 u = TransitionUnpremultiply(color);
    vec3 posterised = floor(u.rgb * 10.0 + 0.5) / 10.0;
    u.rgb = mix(u.rgb, posterised, bell);
    return vec4(u.rgb * color.a, color.a);
}
)";

const char kTransitionMetalRewindBridge[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    float smear = 0.035 * trc.params0.x * 0.01 * bell;
    vec4 back = 0.5 * (E(uv + vec2(smear, 0.0)) + E(uv - vec2(smear, 0.0)));
    vec4 a = trc.hasOutgoing > 0.5 ? mix(A(uv), back, TransitionSmoothstep(0.0, 0.2, p)) : vec4(0.0);
    vec4 b = mix(F(uv), B(uv), TransitionSmoothstep(0.6, 1.0, p));
    return mix(a, b, TransitionSmoothstep(0.43, 0.60, p));
}
)";

const char kTransitionMetalFacetFracture[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    float n = max(trc.params0.y, 1.0);
    vec2 g = uv * n;
    vec2 cell = floor(g);
    float upper = fract(g).x > fract(g).y ? 1.0 : 0.0;
    vec2 id = cell * 2.0 + upper;
    float at = mix(0.12, 0.85, TransitionCellHash((id + trc.seed * 101.0) / 256.0));
    vec2 dir = vec2(TransitionCellHash((id + 3.0) / 256.0), TransitionCellHash((id + 5.0) / 256.0)) - 0.5;
    vec2 shift = dir * 0.06 * trc.params0.x * 0.01 * bell;
    bool incoming = p >= at;
    vec4 g0 = incoming ? B(uv + shift) : A(uv + shift);
    vec4 r0 = incoming ? B(uv + shift * 1.35) : A(uv + shift * 1.35);
    vec4 b0 = incoming ? B(uv + shift * 0.65) : A(uv + shift * 0.65);
    vec4 color = vec4(r0.r, g0.g, b0.b, g0.a);
    vec2 f = fract(g);
    float edge = min(min(min(f.x, 1.0 - f.x), min(f.y, 1.0 - f.y)), abs(f.x - f.y)) * TransitionOutputSize().y / n;
    float glint = exp(-edge * 0.7) * bell;
    return vec4(color.rgb + vec3(0.18, 0.28, 0.4) * glint * color.a, color.a);
}
)";

const char kTransitionMetalLightBurn[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    float soft = max(trc.params0.x * 0.002, 0.005);
    // Each column's moment runs left to right, skewed across the frame under the bell.
    float x = uv.x + 0.75 * bell * (uv.y - 0.5) * 0.2;
    float at = mix(0.14, 0.86, saturate(x));
    float reveal = TransitionSmoothstep(at - soft, at + soft, p);
    vec4 color = mix(A(uv), B(uv), reveal);
    vec2 d = (uv - vec2(0.54, 0.14)) * vec2(trc.aspect, 1.0);
    float cone = 1.0 - TransitionSmoothstep(0.0, 0.05, abs(d.x) - 0.22 * max(d.y, 0.0));
    float spot = exp(-dot((uv - vec2(0.54, 0.84)) * vec2(trc.aspect, 3.0), (uv - vec2(0.54, 0.84)) * vec2(trc.aspect, 3.0)) * 4.0);
    float light = (cone * step(0.0, d.y) * 0.5 + spot) * trc.params0.y * 0.01 * bell;
    return vec4(color.rgb + vec3(1.0, 0.90, 0.66) * light * color.a, color.a);
}
)";

const char kTransitionMetalDoublePlate[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    float flicker = 0.9 + 0.1 * TransitionCellHash(vec2(floor(p * 24.0), 1.0) / 256.0);
    vec4 a = A(uv), b = B(uv);
    vec4 red = vec4(b.rgb * vec3(1.0, 0.20, 0.14) * flicker, b.a);
    vec4 mixed = mix(a, mix(b, red, saturate(trc.params0.x * 0.01) * bell), 0.65 * bell);
    vec4 plain = mix(a, b, TransitionEase(p));
    vec4 color = mix(plain, mixed, bell);
    vec2 c = (uv - 0.5) * vec2(trc.aspect, 1.0);
    float width = mix(0.035, 0.10, p) * bell + (TransitionValueNoise(vec2(uv.y * 30.0, p * 8.0)) - 0.5) * 0.01 * bell;
    float portal = (1.0 - TransitionSmoothstep(width - 0.004, width, abs(c.x))) * (1.0 - TransitionSmoothstep(0.155 - 0.01, 0.155, abs(c.y)));
    color = mix(color, b, portal * bell);
    float rim = exp(-abs(abs(c.x) - width) * 300.0) * step(abs(c.y), 0.155) * bell;
    return vec4(color.rgb + vec3(0.9, 0.92, 0.95) * rim * color.a, color.a);
}
)";

const char kTransitionMetalSpiralGate[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    vec2 c = TransitionCentered(uv);
    float r = length(c);
    float strength = trc.params0.x * 0.01 * bell;
    float swirl = 3.0 * kTransitionTwoPi * exp(-1.4 * r) * strength * 0.3;
    vec2 at = TransitionUvFromCentered(TransitionRotate(c, swirl));
    float ridge = 0.5 + 0.5 * sin(atan(c.y, c.x) * 48.0 + r * 30.0);
    vec4 a = A(at);
    a.rgb *= 1.0 - 0.35 * strength * (1.0 - ridge);
    float aperture = p < 0.33 ? mix(0.0, 0.08, p / 0.33) : p < 0.66 ? mix(0.08, 0.24, (p - 0.33) / 0.33) : mix(0.24, 1.20, TransitionEase((p - 0.66) / 0.34));
    float open = 1.0 - TransitionSmoothstep(aperture - 0.01, aperture + 0.01, r);
    return mix(a, B(uv), open * TransitionSmoothstep(0.0, 0.02, aperture));
}
)";

const char kTransitionMetalStrandDraw[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
float SegmentDistance(vec2 p, vec2 a, vec2 b) {
    vec2 ab = b - a;
    float t = saturate(dot(p - a, ab) / max(dot(ab, ab), 1e-6));
    return length(p - a - ab * t);
}
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    vec4 color = mix(A(uv), B(uv), TransitionEase(p));
    color.rgb *= 1.0 - 0.15 * bell;
    vec2 px = uv * vec2(1920.0, 1080.0);
    float pixel = 1080.0 / TransitionOutputSize().y;
    float light = 0.0;
    for (int i = 0; i < 14; ++i) {
        float grow = saturate((p - 0.03 - 0.44 * float(i) / 13.0 * 0.5) / 0.5);
        vec2 from = vec2(280.0, 540.0);
        vec2 to = mix(from, vec2(1840.0, 80.0 + 70.0 * float(i)), grow);
        float width = mix(1.0, 2.0, TransitionCellHash(vec2(float(i), 9.0) / 256.0));
        light = max(light, 1.0 - TransitionSmoothstep(width * 0.5, width * 0.5 + pixel, SegmentDistance(px, from, to)));
    }
    light *= trc.params0.x * 0.01 * bell * 2.0;
    return vec4(mix(color.rgb, Ink(vec3(120.0, 190.0, 230.0)) * color.a, saturate(light)), color.a);
}
)";

const char kTransitionMetalChapterSmash[] =
    "\n// generated by tools/generate_cinematic_chapter"
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
// Slab outlines of the glyphs 0, 7, T, H, E, C and U in a 100 x 140 cell, as closed segment loops.
const vec4 kSegments[58] = vec4[58](
    vec4(0, 0, 100, 0), vec4(100, 0, 100, 140), vec4(100, 140, 0, 140), vec4(0, 140, 0, 0),
    vec4(30, 25, 70, 25), vec4(70, 25, 70, 115), vec4(70, 115, 30, 115), vec4(30, 115, 30, 25),
    vec4(0, 0, 100, 0), vec4(100, 0, 100, 25), vec4(100, 25, 50, 140), vec4(50, 140, 20, 140),
    vec4(20, 140, 68, 25), vec4(68, 25, 0, 25), vec4(0, 25, 0, 0),
    vec4(0, 0, 100, 0), vec4(100, 0, 100, 25), vec4(100, 25, 63, 25), vec4(63, 25, 63, 140),
    vec4(63, 140, 37, 140), vec4(37, 140, 37, 25), vec4(37, 25, 0, 25), vec4(0, 25, 0, 0),
    vec4(0, 0, 28, 0), vec4(28, 0, 28, 57), vec4(28, 57, 72, 57), vec4(72, 57, 72, 0), vec4(72, 0, 100, 0),
    vec4(100, 0, 100, 140), vec4(100, 140, 72, 140), vec4(72, 140, 72, 83), vec4(72, 83, 28, 83),
    vec4(28, 83, 28, 140), vec4(28, 140, 0, 140), vec4(0, 140, 0, 0),
    vec4(0, 0, 100, 0), vec4(100, 0, 100, 25), vec4(100, 25, 28, 25), vec4(28, 25, 28, 57), vec4(28, 57, 80, 57),
    vec4(80, 57, 80, 83), vec4(80, 83, 28, 83), vec4(28, 83, 28, 115), vec4(28, 115, 100, 115),
    vec4(100, 115, 100, 140), vec4(100, 140, 0, 140), vec4(0, 140, 0, 0),
    vec4(0, 0, 100, 0), vec4(100, 0, 100, 25), vec4(100, 25, 28, 25), vec4(28, 25, 28, 115),
    vec4(28, 115, 100, 115), vec4(100, 115, 100, 140), vec4(100, 140, 0, 140), vec4(0, 140, 0, 0),
    vec4(0, 0, 28, 0), vec4(28, 0, 28, 115), vec4(28, 115, 72, 115));
const ivec2 kGlyphs[7] = ivec2[7](ivec2(0, 8), ivec2(8, 7), ivec2(15, 8), ivec2(23, 12), ivec2(35, 12), ivec2(47, 8), ivec2(55, 8));
// U closes through the last five loops of the shared tail.
vec4 GlyphSegment(int glyph, int i) {
    if (glyph == 6 && i >= 3) {
        const vec4 tail[5] = vec4[5](vec4(72, 115, 72, 0), vec4(72, 0, 100, 0), vec4(100, 0, 100, 140), vec4(100, 140, 0, 140), vec4(0, 140, 0, 0));
        return tail[i - 3];
    }
    return kSegments[kGlyphs[glyph].x + i];
}
// Coverage of one glyph at a point in its cell: distance to the outline with an even-odd inside test.
float Glyph(int glyph, vec2 at, float aa) {
    float d = 1e9;
    bool inside = false;
    for (int i = 0; i < kGlyphs[glyph].y; ++i) {
        vec4 s = GlyphSegment(glyph, i);
        vec2 a = s.xy, b = s.zw, ab = b - a;
        float t = clamp(dot(at - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
        d = min(d, length(at - a - ab * t));
        if ((a.y > at.y) != (b.y > at.y) && at.x < a.x + (at.y - a.y) / (b.y - a.y) * (b.x - a.x)) inside = !inside;
    }
    return inside ? TransitionSmoothstep(-aa, aa, d) : 1.0 - TransitionSmoothstep(-aa, aa, d);
}
vec4 Design(vec2 uv) {
    float p = CP();
    float widen = 0.004 * trc.params0.x;
    float card = TransitionSmoothstep(0.23 - widen - 0.01, 0.23 - widen, p) * (1.0 - TransitionSmoothstep(0.77 + widen, 0.77 + widen + 0.01, p));
    vec4 under = CPair() ? (p < 0.5 ? A(uv) : B(uv)) : mix(A(uv), B(uv), p);
    vec2 px = uv * vec2(1920.0, 1080.0);
    float aa = 0.6 * 1080.0 / TransitionOutputSize().y;
    float ink = 0.0;
    // "07" large, then "THE CUT" under a red rule.
    for (int i = 0; i < 2; ++i) ink = max(ink, Glyph(i, (px - vec2(680.0 + 300.0 * float(i), 190.0)) / 2.6, aa / 2.6));
    const int words[6] = int[6](2, 3, 4, 5, 6, 2);
    for (int i = 0; i < 6; ++i) {
        float x = 700.0 + 80.0 * float(i) + (i >= 3 ? 40.0 : 0.0);
        ink = max(ink, Glyph(words[i], (px - vec2(x, 720.0)) / 0.7, aa / 0.7));
    }
    float coverage = max(A(uv).a, B(uv).a);
    vec4 color = CInk(vec3(6.0, 6.0, 7.0), coverage);
    float strip = 1.0 - Box(px, vec2(0.0, 40.0), vec2(1920.0, 1040.0));
    float holes = strip * step(0.5, fract(px.x / 40.0)) * Box(fract(px / 40.0), vec2(0.2), vec2(0.8));
    color = mix(color, CInk(vec3(40.0, 40.0, 42.0), coverage), strip * (1.0 - holes));
    color = mix(color, CInk(vec3(232.0, 70.0, 54.0), coverage), Box(px, vec2(760.0, 650.0), vec2(1160.0, 658.0)));
    color = mix(color, CInk(vec3(236.0, 232.0, 222.0), coverage), ink);
    return mix(under, color, card);
}
)";

const char kTransitionMetalSafeCircle[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    vec2 c = TransitionCentered(uv);
    float soft = max(trc.params0.x * 0.002, 0.5 / TransitionOutputSize().y);
    float radius = abs(p - 0.5) * 2.0 * max(trc.aspect, 1.0) - 0.07 * bell;
    float open = 1.0 - TransitionSmoothstep(radius - soft, radius + soft, length(c));
    vec4 picture = CPair() ? (p < 0.5 ? A(uv) : B(uv)) : CSolo(uv);
    return picture * open;
}
)";

const char kTransitionMetalFogFront[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    float fog = TransitionValueNoise(uv * vec2(7.0, 4.0) + trc.seed * 40.0 + p);
    float front = 1.8 * p - 0.4;
    float x = uv.x + (fog - 0.5) * 0.3;
    float reveal = 1.0 - TransitionSmoothstep(front - 0.1, front + 0.1, x);
    vec4 color = mix(A(uv), B(uv), reveal);
    float band = exp(-abs(x - front) * 8.0) * bell * trc.params0.x * 0.01;
    return mix(color, vec4(vec3(0.62, 0.68, 0.69) * color.a, color.a), saturate(band));
}
)";

const char kTransitionMetalHorrorFlash[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    float step12 = floor(p * 12.0);
    float shake = floor(p * 16.0);
    vec2 jolt = (vec2(TransitionCellHash(vec2(shake, 1.0) / 256.0), TransitionCellHash(vec2(shake, 2.0) / 256.0)) - 0.5) * 0.02 * bell;
    vec4 a = mix(A(uv + jolt), E(uv + jolt), TransitionSmoothstep(0.0, 0.5, p));
    vec4 color = p < 0.52 ? a : B(uv + jolt);
    vec4 u = TransitionUnpremultiply(color);
    float flash = mod(step12, 2.0) * trc.params0.x * 0.01 * bell;
    float l = TransitionLuma(u.rgb);
    float hard = TransitionSmoothstep(0.18 - 0.05, 0.18 + 0.05, l);
    u.rgb = mix(u.rgb, vec3(hard), flash);
    return vec4(u.rgb * color.a, color.a);
}
)";

const char kTransitionMetalTimefall[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP(), bell = TransitionBell(p);
    float column = floor(uv.x * 90.0);
    float h = TransitionCellHash(vec2(column, trc.seed * 255.0) / 256.0);
    float at = mix(0.10, 0.95, h);
    float speed = mix(2.0, 5.0, TransitionCellHash(vec2(column, 7.0) / 256.0));
    float drops = fract(uv.y * 3.0 - p * speed * 3.0 + h);
    float streak = pow(drops, 10.0) * trc.params0.x * 0.01 * bell;
    vec4 color = p < at ? A(uv) : B(uv);
    color.rgb *= 1.0 - 0.55 * streak;
    return vec4(mix(color.rgb, vec3(0.28, 0.33, 0.38) * color.a, 0.3 * streak), color.a);
}
)";

const char kTransitionMetalSnapshotHold[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP();
    float hold = TransitionSmoothstep(0.02, 0.08, p) * (1.0 - TransitionSmoothstep(0.80, 0.85, p));
    vec4 photo = E(uv);
    vec4 u = TransitionUnpremultiply(photo);
    u.rgb = mix(u.rgb, vec3(TransitionLuma(u.rgb)), 0.35);
    photo = vec4(u.rgb * photo.a, photo.a);
    float border = 1.0 - Box(uv, CRef(vec2(12.0 * trc.params0.x * 0.02 + 4.0)), 1.0 - CRef(vec2(12.0 * trc.params0.x * 0.02 + 4.0)));
    photo = mix(photo, CInk(vec3(180.0, 200.0, 210.0), photo.a), border);
    vec4 a = mix(A(uv), photo, trc.hasOutgoing > 0.5 ? hold : 0.0);
    return mix(a, B(uv), TransitionSmoothstep(0.60, 0.90, p));
}
)";

const char kTransitionMetalConcreteIris[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP();
    vec2 c = abs(uv - 0.5) * vec2(trc.aspect, 1.0);
    float halfSize = abs(p - 0.5) * max(trc.aspect, 1.0);
    float wall = step(halfSize, max(c.x, c.y));
    float grain = TransitionCellHash(floor(uv * vec2(720.0, 405.0)) / 256.0) * 0.06 * trc.params0.x * 0.01;
    vec4 picture = CPair() ? (p < 0.5 ? A(uv) : B(uv)) : CSolo(uv);
    float coverage = max(A(uv).a, B(uv).a);
    vec4 concrete = vec4(vec3(0.12 + grain) * coverage, coverage);
    if (!CPair()) {
        float rim = exp(-abs(max(c.x, c.y) - halfSize) * 200.0) * 0.3;
        concrete = vec4(0.0);
        picture.rgb += vec3(rim) * picture.a;
    }
    return mix(picture, concrete, wall);
}
)";

const char kTransitionMetalTimeSkip[] =
#include "editor/gfx/transitions/TransitionShaderCinematic.inc"
    R"(
vec4 Design(vec2 uv) {
    float p = CP();
    float steps = max(trc.params0.x, 1.0);
    float stepped = floor(p * steps) / steps;
    float within = fract(p * steps);
    vec4 a = mix(A(uv), E(uv), stepped);
    vec4 b = mix(F(uv), B(uv), stepped);
    vec4 color = mix(a, b, TransitionSmoothstep(0.24, 0.70, stepped));
    float dip = (1.0 - TransitionSmoothstep(0.0, 0.12, within)) * 0.12 * step(1.0 / steps, p);
    return vec4(color.rgb * (1.0 - dip), color.a);
}
)";

}  // namespace kvr::gfx::shaders
