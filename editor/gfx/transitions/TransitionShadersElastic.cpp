#include "editor/gfx/transitions/TransitionShaderSources.h"
#include "editor/gfx/transitions/TransitionShaders.h"

namespace kvr::gfx::shaders {

const char kTransitionMetalSpringPush[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    return KMix(KMove(uv, d * 0.28 * KAmount() * KOut(), 1.0, 0.0, trc.aspect),
                KMove(uv, -d * 0.34 * KAmount() * KIn(), 1.0, 0.0, trc.aspect));
}
)";

const char kTransitionMetalGlideSweep[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    vec2 aUv = KMove(uv, d * 0.10 * KAmount() * KOut(), 1.0 + 0.05 * KOut(), 0.0, trc.aspect);
    vec2 bUv = KMove(uv, -d * 0.16 * KAmount() * KIn(), 1.0 + 0.06 * KIn(), 0.0, trc.aspect);
    if (!TransitionPaired()) return KMix(aUv, bUv);
    float width = 0.16 + 0.5 * trc.params0.w;
    float t = 0.5 - dot(uv - 0.5, d) / max(abs(d.x) + abs(d.y), 1e-4);
    float w = TransitionSmoothstep(t - width, t + width, mix(-width, 1.0 + width, KOut()));
    return mix(KA(aUv), KB(bUv), w);
}
)";

const char kTransitionMetalScaleRelay[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    return KMix(KMove(uv, d * 0.02 * KOut(), 1.0 + 0.38 * KAmount() * KOut(), 0.0, trc.aspect),
                KMove(uv, -d * 0.02 * KIn(), 1.0 - 0.22 * KAmount() * KIn(), 0.0, trc.aspect));
}
)";

const char kTransitionMetalScaleRetreat[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"
    R"(
vec4 Design(vec2 uv) {
    return KMix(KMove(uv, vec2(0.0), 1.0 - 0.24 * KAmount() * KOut(), 0.0, trc.aspect),
                KMove(uv, vec2(0.0), 1.0 + 0.42 * KAmount() * KIn(), 0.0, trc.aspect));
}
)";

const char kTransitionMetalElasticArc[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    vec2 n = KNormal(d);
    float e = KEnvelope();
    return KMix(KMove(uv, (d * 0.3 * KOut() + n * 0.10 * e) * KAmount(), 1.0, 0.06 * KOut() * KAmount(), trc.aspect),
                KMove(uv, (-d * 0.3 * KIn() - n * 0.07 * e) * KAmount(), 1.0, -0.07 * KIn() * KAmount(), trc.aspect));
}
)";

const char kTransitionMetalTiltDissolve[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"
    R"(
vec4 Design(vec2 uv) {
    float hand = KDir().x >= 0.0 ? 1.0 : -1.0;
    float amount = KAmount();
    return KMix(KMove(uv, vec2(0.0), 1.0 + 0.14 * amount * KOut(), 0.16 * hand * amount * KOut(), trc.aspect),
                KMove(uv, vec2(0.0), 1.0 + 0.18 * amount * KIn(), -0.20 * hand * amount * KIn(), trc.aspect));
}
)";

const char kTransitionMetalStretchFlow[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    vec2 aUv = KStretch(KMove(uv, d * 0.2 * KAmount() * KOut(), 1.0, 0.0, trc.aspect), d, 0.65 * KEnvelope() * KAmount(), trc.aspect);
    vec2 bUv = KStretch(KMove(uv, -d * 0.2 * KAmount() * KIn(), 1.0, 0.0, trc.aspect), d, 0.36 * KIn() * KAmount(), trc.aspect);
    return KMix(aUv, bUv);
}
)";

const char kTransitionMetalSqueezeRelease[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    return KMix(KStretch(uv, d, -0.20 * KAmount() * KOut(), trc.aspect),
                KStretch(uv, d, -0.25 * KAmount() * KIn(), trc.aspect));
}
)";

const char kTransitionMetalRippleDrift[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    vec2 n = KNormal(d);
    float p = saturate(trc.progress);
    float wave = sin((dot(uv - 0.5, d) * 4.0 + p) * kTransitionTwoPi);
    vec2 bend = n * 0.06 * KEnvelope() * KAmount() * wave;
    return KMix(KMove(uv + bend, d * 0.15 * KAmount() * KOut(), 1.0, 0.0, trc.aspect),
                KMove(uv + bend * 0.65, -d * 0.15 * KAmount() * KIn(), 1.0, 0.0, trc.aspect));
}
)";

const char kTransitionMetalLensDrift[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    float e = KEnvelope() * KAmount();
    vec2 centre = 0.5 + d * 0.05 * e;
    vec2 c = (uv - centre) * vec2(trc.aspect, 1.0);
    vec2 warped = centre + c * (1.0 + 0.12 * e * dot(c, c)) / vec2(trc.aspect, 1.0);
    return KMix(KMove(warped, d * 0.12 * KAmount() * KOut(), 1.0 + 0.05 * KOut(), 0.0, trc.aspect),
                KMove(warped, -d * 0.12 * KAmount() * KIn(), 1.0 + 0.05 * KIn(), 0.0, trc.aspect));
}
)";

const char kTransitionMetalCornerLift[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"
    R"(
vec2 AboutPivot(vec2 uv, vec2 pivot, float scale, float angle) {
    vec2 axis = vec2(max(trc.aspect, 0.0001), 1.0);
    vec2 c = TransitionRotate((uv - pivot) * axis, angle) / max(scale, 0.2);
    return c / axis + pivot;
}
vec4 Design(vec2 uv) {
    vec2 pivot = 0.5 - KDir() * 0.42;
    float amount = KAmount();
    return KMix(AboutPivot(uv, pivot, 1.0 + 0.23 * amount * KOut(), 0.07 * amount * KOut()),
                AboutPivot(uv, pivot, 1.0 + 0.28 * amount * KIn(), -0.10 * amount * KIn()));
}
)";

const char kTransitionMetalRibbonFlow[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    float p = saturate(trc.progress);
    float across = dot(uv - 0.5, KNormal(d));
    float ribbon = sin(7.0 * across * kTransitionTwoPi + 2.0 * p);
    float e = KEnvelope();
    vec2 aUv = KMove(uv, d * (0.2 * KOut() + 0.04 * ribbon * e) * KAmount(), 1.0, 0.0, trc.aspect);
    vec2 bUv = KMove(uv, -d * (0.2 * KIn() - 0.04 * ribbon * e) * KAmount(), 1.0, 0.0, trc.aspect);
    float w = saturate(KBlend() + 0.16 * e * ribbon);
    return mix(KA(aUv), KB(bUv), w);
}
)";

const char kTransitionMetalFocusPull[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"

#include "editor/gfx/transitions/TransitionShaderElasticSweep.inc"
    R"(
vec4 Defocus(bool outgoing, vec2 uv, float radius) {
    const vec2 taps[5] = vec2[5](vec2(0.0), vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, -1.0));
    const float weights[5] = float[5](0.4, 0.15, 0.15, 0.15, 0.15);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 5; ++i) {
        vec2 at = uv + taps[i] * radius * vec2(1.0 / max(trc.aspect, 0.0001), 1.0);
        sum += weights[i] * (outgoing ? MA(at, 0.0) : MB(at, 0.0));
    }
    return sum;
}
vec4 Design(vec2 uv) {
    float p = saturate(trc.progress);
    float soft = trc.params0.w;
    vec2 anchor = 0.5 + KDir() * 0.18;
    float radius = (0.0004 + (0.0010 + 0.0018 * soft) * MAmount()) * TransitionBell(p);
    vec2 aUv = anchor + (uv - anchor) / (1.0 + 0.15 * MAmount() * KOut());
    vec2 bUv = anchor + (uv - anchor) / (1.0 + 0.15 * MAmount() * KIn());
    float widen = 0.015 * soft;
    float w = MPaired() > 0.5 ? TransitionSmoothstep(0.42 - widen, 0.58 + widen, p) : KOut();
    vec4 a = w < 1.0 ? Defocus(true, aUv, radius) : vec4(0.0);
    vec4 b = w > 0.0 ? Defocus(false, bUv, radius) : vec4(0.0);
    return mix(a, b, w);
}
)";

const char kTransitionMetalVeilSweep[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"

#include "editor/gfx/transitions/TransitionShaderElasticSweep.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    vec2 axis = MAxis(trc.aspect);
    float across = MAlong(uv, KNormal(d), axis);
    float coordinate = -MAlong(uv, d, axis) + 0.12 * across * across;
    float feather = 0.04 + 0.2 * trc.params0.w;
    float mask = MSweep(coordinate, KOut(), feather);
    float reveal = MSoloReveal(mask, KOut(), MPaired());
    float veil = exp(-abs(coordinate - mix(-0.5 - feather, 0.5 + feather, KOut())) * 6.0) * KEnvelope();
    vec4 a = MBlurA(uv, 0.003 * MAmount() * veil);
    a.rgb *= 1.0 - 0.35 * veil;
    return mix(a, MB(uv, 0.0), reveal);
}
)";

const char kTransitionMetalContourFlow[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"

#include "editor/gfx/transitions/TransitionShaderElasticSweep.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    vec2 axis = MAxis(trc.aspect);
    float across = MAlong(uv, KNormal(d), axis);
    float contour = 0.04 * sin(7.0 * across * kTransitionTwoPi) + 0.02 * sin(13.0 * across * kTransitionTwoPi + 1.3);
    float coordinate = -MAlong(uv, d, axis) + contour * KEnvelope();
    float feather = 0.03 + 0.15 * trc.params0.w;
    float edge = mix(-0.5 - feather, 0.5 + feather, KOut());
    float near = exp(-abs(coordinate - edge) * 10.0) * KEnvelope() * MAmount();
    vec2 shift = d * 0.03 * near;
    float reveal = MSoloReveal(MSweep(coordinate, KOut(), feather), KOut(), MPaired());
    return mix(MA(uv - shift, 0.0), MB(uv + shift * 0.6, 0.0), reveal);
}
)";

const char kTransitionMetalFrameBloom[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"

#include "editor/gfx/transitions/TransitionShaderElasticSweep.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    vec2 axis = MAxis(trc.aspect);
    float clock = KOut();
    vec2 centre = (d * 0.16 * (1.0 - clock)) * axis;
    vec2 c = (uv - 0.5) * axis - centre;
    vec2 halfSize = mix(vec2(0.04), 0.5 * axis + 0.3 + 0.16, clock);
    float radius = 0.08;
    vec2 k = abs(c) - halfSize + radius;
    float dist = length(max(k, 0.0)) + min(max(k.x, k.y), 0.0) - radius;
    float feather = 0.004 + 0.03 * trc.params0.w;
    float mask = 1.0 - TransitionSmoothstep(-feather, feather, dist);
    if (clock <= 0.0) mask = 0.0;
    float reveal = MSoloReveal(mask, clock, MPaired());
    vec2 bUv = 0.5 + (uv - 0.5) / (1.0 + 0.13 * (1.0 - clock) * MAmount());
    return mix(MA(uv, 0.0), MB(bUv, 0.0), reveal);
}
)";

const char kTransitionMetalPrismSweep[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"

#include "editor/gfx/transitions/TransitionShaderElasticSweep.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    vec2 axis = MAxis(trc.aspect);
    float coordinate = -MAlong(uv, d, axis);
    float width = 0.075 + 0.07 * trc.params0.w;
    float centre = mix(-0.5 - width, 0.5 + width, KOut());
    float distance = abs(coordinate - centre);
    float band = 1.0 - TransitionSmoothstep(width * 0.8, width, distance);
    vec2 bend = d * (0.07 * distance + 0.012) * band * MAmount() * 0.5 * vec2(1.0 / axis.x, 1.0 / axis.y) * axis.y;
    float reveal = MSoloReveal(TransitionSmoothstep(0.0, 0.01, centre - coordinate), KOut(), MPaired());
    vec4 color = mix(MA(uv + bend, 0.0), MB(uv - bend, 0.0), reveal);
    return vec4(color.rgb * (1.0 + 0.035 * band * KEnvelope()), color.a);
}
)";

const char kTransitionMetalSliceCascade[] =
#include "editor/gfx/transitions/TransitionShaderElastic.inc"

#include "editor/gfx/transitions/TransitionShaderElasticSweep.inc"
    R"(
vec4 Design(vec2 uv) {
    vec2 d = KDir();
    vec2 axis = MAxis(trc.aspect);
    float across = MAlong(uv, KNormal(d), axis) + 0.5;
    float band = clamp(floor(across * 5.0), 0.0, 4.0);
    float stagger = 0.035 + 0.035 * min(MAmount(), 2.0);
    float clock = TransitionEase(saturate((KOut() * (1.0 + 4.0 * stagger) - band * stagger)));
    // One frame along the direction, so each fragment keeps its registration.
    vec2 move = d / max(abs(d.x) + abs(d.y), 1e-4);
    vec4 a = MA(uv - move * clock, 0.0);
    vec4 b = MB(uv + move * (1.0 - clock), 0.0);
    float behind = clock > 0.0 ? step(MAlong(uv, d, axis), -0.5 + clock) : 0.0;
    return mix(a, b, MSoloReveal(behind, clock, MPaired()));
}
)";

}  // namespace kvr::gfx::shaders
