#include "editor/gfx/transitions/TransitionShaderSources.h"

namespace kvr::gfx::shaders::detail {

const char kEditorialSource[] =
#include "editor/gfx/transitions/TransitionShaderMaterial.inc"
    R"(
vec4 EditorialPixel(vec2 uv) {
    float p = saturate(trc.progress);
    float q = TransitionScale();
    float amount = q * MaterialEnvelope(p);
    float blend = TransitionEase(p);
    float softness = trc.params0.x * 0.01;
    float grainDial = trc.params0.y * 0.01;
    float glow = trc.params0.z * 0.01;
    int mode = int(trc.params0.w + 0.5);
    if (mode <= 1) {
        vec2 c = TransitionCentered(uv);
        vec2 halfSize = 0.5 * TransitionAxis() - 0.07 * amount;
        float radius = min(0.11 * amount * trc.params1.z * 0.01 * 2.0, min(halfSize.x, halfSize.y));
        vec2 k = abs(c) - halfSize + radius;
        float d = length(max(k, 0.0)) + min(max(k.x, k.y), 0.0) - radius;
        float texel = 1.0 / TransitionOutputSize().y;
        float inside = 1.0 - TransitionSmoothstep(-texel, texel, d);
        vec2 plateUv = TransitionUvFromCentered(c / max(1.0 - 0.15 * amount, 0.2));
        float travel = (mode == 0 ? 0.9 : 0.18) * trc.params1.y * 0.01 * amount;
        float refraction = trc.params1.w * 0.01 * amount * 0.006;
        vec2 ripple = refraction * vec2(sin(plateUv.y * 43.0 * kTransitionTwoPi + p * 9.0),
                                        sin(plateUv.x * 29.0 * kTransitionTwoPi - p * 7.0));
        vec4 plate = mix(A(plateUv + ripple + vec2(travel * blend, 0.0)),
                         B(plateUv + ripple - vec2(travel * (1.0 - blend), 0.0)), blend);
        vec4 outside = vec4(0.0);
        for (int i = 0; i < 6; ++i) {
            float angle = float(i) * kTransitionTwoPi / 6.0;
            vec2 tap = uv + TransitionMinorAxisUv(vec2(cos(angle), sin(angle)), 0.012 * (0.5 + softness));
            outside += mix(A(tap), B(tap), blend);
        }
        outside *= 0.7 / 6.0;
        vec4 color = mix(outside, plate, inside);
        float rim = exp(-abs(d) / (0.004 + 0.01 * softness)) * amount * (0.35 + glow);
        float glint = exp(-abs(c.x + c.y - mix(-1.5, 1.5, p)) * 18.0) * inside * amount * 0.25 * (0.5 + grainDial);
        return TransitionFinish(MaterialLight(vec3(0.82, 0.91, 1.0) * (rim + glint), color), uv);
    }
    if (mode == 2) {
        float angle = radians(trc.params1.y);
        vec2 direction = vec2(cos(angle), sin(angle));
        vec2 normal = vec2(-direction.y, direction.x);
        float along = dot(uv - 0.5, direction) + 0.5;
        float across = dot(uv - 0.5, normal);
        float wobble = 0.03 * sin(across * 17.0 + 3.0 + trc.seed * 6.0) + 0.015 * sin(across * 41.0 + p * 4.0);
        float width = 0.006 + 0.025 * softness + 0.04 * trc.params1.z * 0.01;
        float d = along + wobble - (1.7 * p - 0.35);
        float reveal = 1.0 - TransitionSmoothstep(-width, width, d);
        float near = exp(-max(d, 0.0) / (3.0 * width + 0.001));
        vec4 a = MaterialGrey(A(uv), trc.params1.w * 0.01 * near);
        a.rgb *= 1.0 - 0.7 * near * saturate(q);
        vec4 color = mix(a, B(uv), reveal);
        float edge = exp(-abs(d) / width);
        float grain = TransitionCellHash(uv * TransitionOutputSize() / 256.0 + p) - 0.5;
        vec3 light = vec3(1.0, 0.19, 0.025) * edge * (0.6 + glow) + vec3(1.0, 0.83, 0.45) * pow(edge, 4.0);
        light *= q * (1.0 + 0.3 * grain * grainDial);
        return TransitionFinish(MaterialLight(light, color), uv);
    }
    // A light source crossing above the frame casts a fan of rays over a diagonal reveal.
    vec2 source = vec2(mix(-0.25, 1.25, p), -0.15);
    vec2 toPixel = (uv - source) * vec2(trc.aspect, 1.0);
    float rays = 12.0 + 20.0 * grainDial;
    float angle = atan(toPixel.y, toPixel.x) + radians(trc.params1.w);
    float spread = 0.5 + trc.params1.y * 0.01;
    float ray = pow(0.5 + 0.5 * cos(angle * rays / spread + trc.seed * 40.0), 6.0);
    float reach = exp(-length(toPixel) / (0.3 + trc.params1.z * 0.01));
    float front = (uv.x + uv.y) * 0.5;
    float reveal = 1.0 - TransitionSmoothstep(-0.05 - 0.1 * softness, 0.05 + 0.1 * softness, front - mix(-0.2, 1.2, blend));
    vec4 color = mix(A(uv), B(uv), reveal);
    vec3 light = vec3(1.0, 0.88, 0.65) * ray * reach * amount * (0.6 + glow);
    return TransitionFinish(MaterialLight(light, color), uv);
}
vec4 Design(vec2 uv) { return EditorialPixel(uv); }
)";

const char kMaterialBurnSource[] =
#include "editor/gfx/transitions/TransitionShaderMaterial.inc"
    R"(
float BurnHash(vec2 p) { return MaterialHash(p); }
float BurnNoise(vec2 p) { return MaterialNoise(p); }
vec4 MaterialBurnPixel(vec2 uv) {
    float p = saturate(trc.progress);
    float q = TransitionScale();
    float amount = q * MaterialEnvelope(p);
    float softness = trc.params0.x * 0.01;
    float glow = 0.5 + trc.params0.z * 0.01;
    int material = int(trc.params0.w + 0.5);
    float angle = radians(trc.params1.y);
    vec2 direction = vec2(cos(angle), sin(angle));
    float detail = max(trc.params1.z * 0.01, 0.05);
    float along = dot(uv - 0.5, direction) + 0.5;
    float warp = 0.06 * (BurnNoise(uv * vec2(12.0, 17.0) * detail + trc.seed * 31.0) - 0.5) +
                 0.02 * (BurnNoise(uv * vec2(48.0, 67.0) * detail + trc.seed * 17.0) - 0.5);
    float width = 0.006 + 0.025 * softness;
    float d = along + warp - (1.7 * p - 0.35);
    float reveal = 1.0 - TransitionSmoothstep(-width, width, d);
    float edge = exp(-abs(d) / width);
    float behind = exp(-max(d, 0.0) / (4.0 * width));
    float dial = trc.params1.w * 0.01;
    vec2 bend = material == 2 ? direction * 0.02 * dial * behind * q : vec2(0.0);
    vec4 a = A(uv - bend);
    vec3 light;
    if (material == 0) {
        a.rgb = mix(a.rgb, vec3(0.16, 0.065, 0.018) * a.a, saturate(behind * (0.4 + 0.6 * dial) * q));
        light = vec3(1.0, 0.36, 0.075) * edge * glow;
    } else if (material == 1) {
        a = MaterialGrey(a, 0.42 * behind * (0.5 + dial));
        light = vec3(1.0, 0.52, 0.19) * sqrt(edge) * glow;
    } else {
        light = vec3(0.84, 0.91, 1.0) * edge * behind * 0.6 * glow;
    }
    vec4 color = mix(a, B(uv), reveal);
    // Sparse defocused embers rise beside the edge.
    vec2 cell = uv * vec2(30.0, 22.0) + vec2(0.0, p * 3.0);
    float spark = step(0.87, BurnHash(floor(cell) + trc.seed * 13.0));
    float ember = spark * exp(-length(fract(cell) - 0.5) * 6.0) * exp(-abs(d) / (6.0 * width)) *
                  trc.params1.x * 0.01;
    light += vec3(1.0, 0.48, 0.14) * ember;
    return TransitionFinish(MaterialLight(light * q * TransitionSmoothstep(0.0, 0.1, amount), color), uv);
}
vec4 Design(vec2 uv) { return MaterialBurnPixel(uv); }
)";

const char kArchiveSource[] =
#include "editor/gfx/transitions/TransitionShaderMaterial.inc"
    R"(
float ArchiveHash(vec2 p) { return MaterialHash(p); }
float ArchiveNoise(vec2 p) { return MaterialNoise(p); }
float ArchiveDust(vec2 uv, float stepIndex) {
    float clumps = ArchiveNoise(uv * 6.0 + stepIndex * 1.7);
    float flecks = ArchiveNoise(uv * 90.0 + stepIndex * 13.1);
    return TransitionSmoothstep(0.78, 0.95, flecks) * TransitionSmoothstep(0.45, 0.8, clumps);
}
// Three scratches whose lives change every five noise steps.
float ArchiveScratch(vec2 uv, float stepIndex) {
    float life = floor(stepIndex / 5.0);
    float sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        float x = ArchiveHash(vec2(float(i), life));
        float alive = step(0.45, ArchiveHash(vec2(life, float(i) + 7.0)));
        float broken = step(0.3, ArchiveNoise(vec2(x * 10.0, uv.y * 8.0 + stepIndex)));
        sum += alive * broken * exp(-abs(uv.x - x) * TransitionOutputSize().x * 0.7);
    }
    return saturate(sum);
}
vec4 ArchivePixel(vec2 uv) {
    float p = saturate(trc.progress);
    float q = TransitionScale();
    float amount = q * MaterialEnvelope(p);
    float softness = trc.params0.x * 0.01;
    float grainDial = trc.params0.y * 0.01;
    float glow = 0.5 + trc.params0.z * 0.01;
    int mode = int(trc.params0.w + 0.5);
    float noiseStep = floor(p * 24.0) + trc.seed * 97.0;
    if (mode == 0) {
        vec2 block = floor(uv * vec2(45.0, 34.0) * mix(1.5, 0.5, trc.params1.y * 0.01));
        float order = ArchiveHash(block + trc.seed * 31.0) * 0.6 + block.y / 34.0 * 0.4;
        float at = mix(0.15, 0.85, saturate(order));
        float reveal = TransitionSmoothstep(at - 0.04 - 0.05 * softness, at + 0.04, p);
        float damage = amount * step(0.8, ArchiveHash(vec2(block.y, noiseStep))) * trc.params1.w * 0.01;
        vec2 shifted = uv + vec2(0.06 * damage * (ArchiveHash(block + noiseStep) - 0.5), 0.0);
        vec4 color = mix(A(shifted), B(shifted), reveal);
        vec2 chroma = floor(uv * vec2(180.0, 270.0)) / vec2(180.0, 270.0);
        vec4 coarse = mix(A(chroma), B(chroma), reveal);
        float loss = amount * trc.params1.z * 0.01 * 0.6;
        color.rgb = vec3(TransitionLuma(color.rgb)) + (mix(color.rgb, coarse.rgb, loss) - vec3(TransitionLuma(coarse.rgb))) * (1.0 - 0.5 * loss);
        return TransitionFinish(color, uv);
    }
    if (mode == 1) {
        float centre = 1.5 * p - 0.25;
        float bandWidth = 0.04 + 0.12 * trc.params1.y * 0.01;
        float band = exp(-abs(uv.y - centre) / bandWidth);
        float slip = band * amount * trc.params1.z * 0.01 * 0.05 * sin(uv.y * 210.0 * kTransitionTwoPi + noiseStep);
        vec2 at = uv + vec2(slip, 0.0);
        float reveal = 1.0 - TransitionSmoothstep(centre - 0.02 - 0.05 * softness, centre + 0.02, uv.y);
        vec4 color = mix(A(at), B(at), reveal);
        float bleed = band * amount * trc.params1.w * 0.01 * 0.01;
        vec4 red = mix(A(at - vec2(bleed, 0.0)), B(at - vec2(bleed, 0.0)), reveal);
        color.r = red.r;
        float noise = ArchiveHash(floor(uv * vec2(4.0, TransitionOutputSize().y)) + noiseStep) - 0.5;
        return TransitionFinish(MaterialLight(vec3(noise * band * amount * 0.3 * (0.5 + grainDial)), color), uv);
    }
    if (mode == 2) {
        float beam = 1.4 * p - 0.2;
        float width = 0.02 + 0.08 * trc.params1.z * 0.01;
        float near = exp(-abs(uv.y - beam) / width);
        float reveal = 1.0 - TransitionSmoothstep(beam - 0.01 - 0.04 * softness, beam + 0.01, uv.y);
        vec2 blur = vec2(0.01, 0.004) * near * amount;
        vec4 color = vec4(0.0);
        for (int i = -1; i <= 1; ++i) {
            vec2 tap = uv + blur * float(i);
            // A cross: taps along the row and down the column.
            vec2 column = vec2(uv.x, tap.y);
            color += mix(A(tap), B(tap), reveal) + mix(A(column), B(column), reveal);
        }
        color /= 6.0;
        float lines = 0.5 + 0.5 * cos(uv.y * 480.0 * kTransitionPi);
        color.rgb *= 1.0 - 0.3 * trc.params1.y * 0.01 * amount * lines;
        vec3 light = vec3(0.68, 0.85, 1.0) * near * amount * glow * (0.5 + trc.params1.w * 0.01);
        return TransitionFinish(MaterialLight(light, color), uv);
    }
    // Film gate: weave, a wavy left-to-right reveal, grey stock, dust, scratches and a warm edge.
    float weaveAmount = (mode == 3 ? trc.params1.y : trc.params1.w) * 0.01;
    vec2 weave = vec2(ArchiveNoise(vec2(noiseStep, 1.0)) - 0.5, ArchiveNoise(vec2(2.0, noiseStep)) - 0.5) * 0.008 * weaveAmount * amount;
    vec2 at = uv + weave;
    float shutter = 0.0;
    if (mode == 4) {
        float advance = trc.params1.y * 0.01 * amount;
        at.y = fract(at.y + advance * 0.5 * p);
        shutter = exp(-abs(uv.y - fract(p * 3.0)) * 12.0) * trc.params1.z * 0.01 * amount;
    }
    float front = 1.4 * p - 0.2 + 0.03 * sin(uv.y * 9.0 + noiseStep);
    float reveal = 1.0 - TransitionSmoothstep(front - 0.02 - 0.05 * softness, front + 0.02, uv.x);
    vec4 color = mix(A(at), B(at), reveal);
    color = MaterialGrey(color, (mode == 3 ? trc.params1.z * 0.01 : 0.5) * amount);
    float dust = ArchiveDust(uv, noiseStep) * (mode == 3 ? trc.params1.w * 0.01 : 0.6) + ArchiveScratch(uv, noiseStep) * 0.6;
    color.rgb *= 1.0 - 0.8 * saturate(dust * amount * (0.5 + grainDial));
    color.rgb *= 1.0 - 0.6 * shutter;
    vec3 light = vec3(1.0, 0.48, 0.16) * exp(-abs(uv.x - front) / 0.05) * amount * glow;
    return TransitionFinish(MaterialLight(light, color), uv);
}
vec4 Design(vec2 uv) { return ArchivePixel(uv); }
)";

}  // namespace kvr::gfx::shaders::detail
