#include "editor/gfx/ParticleSource.h"

namespace kvr::gfx {

// The particle draw's constants, shared by the compositor's program and the particle stages.
const char* const kParticleConstantsHlsl = R"(
struct ParticleConstants {
    uvec4 meta;
    vec4 frameTimeLife;
    vec4 lifeSeedAngles;
    vec4 emitterRect;
    vec4 launch;
    vec4 forces0;
    vec4 forces1;
    vec4 appearance0;
    vec4 appearance1;
    vec4 appearance2;
    vec4 appearance3;
    vec4 ramp[16];
};
)";

const char* const kParticleHlsl = R"(
#define float2 vec2
#define float3 vec3
#define float4 vec4
#define uint4 uvec4

layout(std430, binding = 0) readonly buffer KvrParticleBlock {
    ParticleConstants kvrParticles;
};

float particleHash(float a, float b, float c) {
    return fract(sin(12.9898 * a + 78.233 * b + 37.719 * c) * 43758.5453);
}

float particleNoise(float x, float y, float lane) {
    float2 cell = floor(float2(x, y));
    float2 f = fract(float2(x, y));
    float2 s = f * f * (3.0 - 2.0 * f);
    float a = particleHash(cell.x, cell.y, lane);
    float b = particleHash(cell.x + 1.0, cell.y, lane);
    float c = particleHash(cell.x, cell.y + 1.0, lane);
    float d = particleHash(cell.x + 1.0, cell.y + 1.0, lane);
    return mix(mix(a, b, s.x), mix(c, d, s.x), s.y);
}

float3 particleHue(float3 rgb, float degrees) {
    float c = cos(radians(degrees));
    float s = sin(radians(degrees));
    float3 r = float3(dot(float3(0.299 + 0.701 * c + 0.168 * s, 0.587 - 0.587 * c + 0.330 * s,
                                 0.114 - 0.114 * c - 0.497 * s), rgb),
                      dot(float3(0.299 - 0.299 * c - 0.328 * s, 0.587 + 0.413 * c + 0.035 * s,
                                 0.114 - 0.114 * c + 0.292 * s), rgb),
                      dot(float3(0.299 - 0.300 * c + 1.250 * s, 0.587 - 0.588 * c - 1.050 * s,
                                 0.114 + 0.886 * c - 0.203 * s), rgb));
    return clamp(r, 0.0, 1.0);
}

float2 rotateBy(float2 v, float s, float c) {
    return float2(v.x * c - v.y * s, v.x * s + v.y * c);
}

#ifdef KVR_PARTICLE_VERTEX
layout(location = 0) out float2 particleLocal;
layout(location = 1) out float4 particleColour;

void cullParticle() {
    gl_Position = float4(-2.0, -2.0, 0.0, 1.0);
    particleLocal = float2(0.0);
    particleColour = float4(0.0);
}

void particleVertex() {
    ParticleConstants k = kvrParticles;
    float i = float(gl_InstanceIndex);
    uint count = min(k.meta.x, 4000u);
    float plateWidth = k.frameTimeLife.x;
    float plateHeight = k.frameTimeLife.y;
    float time = k.frameTimeLife.z;
    float life = k.frameTimeLife.w;
    float seed = k.lifeSeedAngles.y;
    if (uint(gl_InstanceIndex) >= count || plateWidth <= 0.0 || plateHeight <= 0.0 || time < 0.0 || life <= 0.0) {
        cullParticle();
        return;
    }
    uint loopMode = k.meta.y;
    float phase = loopMode == 1u || loopMode == 2u ? 0.0 : particleHash(i, seed, 3.0);
    float ownLife = max(0.01, life * (1.0 + k.lifeSeedAngles.x * (2.0 * particleHash(i, seed, 5.0) - 1.0)));
    float generation;
    float age01;
    if (loopMode == 2u) {
        float period = max(0.01, life);
        float cycles = time / period;
        generation = floor(cycles);
        float since = (cycles - generation) * period;
        if (since >= ownLife) {
            cullParticle();
            return;
        }
        age01 = since / ownLife;
    } else {
        float cycles = time / ownLife + phase;
        generation = floor(cycles);
        age01 = fract(cycles);
        if (loopMode == 1u) {
            if (cycles >= 1.0) {
                cullParticle();
                return;
            }
            generation = 0.0;
        }
    }
    float age = age01 * ownLife;
    float lane = 7.0 * i + 131.0 * generation + seed;
    float h[10];
    for (int n = 1; n < 10; ++n) h[n] = particleHash(lane, float(n), 19.0);

    float aspect = plateWidth / plateHeight;
    float2 centre = float2(k.emitterRect.x / 100.0 * aspect, k.emitterRect.y / 100.0);
    float2 half_ = float2(k.emitterRect.z / 200.0 * aspect, k.emitterRect.w / 200.0);
    const float pi = 3.14159265358979;
    float2 offset = float2(0.0);
    uint emitter = k.meta.z;
    if (emitter == 1u) {
        offset = float2((2.0 * h[1] - 1.0) * half_.x, 0.0);
    } else if (emitter == 2u) {
        offset = float2(2.0 * h[1] - 1.0, 2.0 * h[2] - 1.0) * half_;
    } else if (emitter == 3u || emitter == 4u) {
        float a = 2.0 * pi * h[1];
        float radius = emitter == 3u ? sqrt(h[2]) : 1.0;
        offset = float2(cos(a), sin(a)) * radius * half_;
    }
    float2 normal = length(offset) > 0.0 ? normalize(offset) : float2(cos(2.0 * pi * h[3]), sin(2.0 * pi * h[3]));
    float ea = radians(k.lifeSeedAngles.z);
    offset = rotateBy(offset, sin(ea), cos(ea));
    normal = rotateBy(normal, sin(ea), cos(ea));
    float2 spawn = centre + offset;

    float cone = radians(k.lifeSeedAngles.w + (h[4] - 0.5) * k.launch.x);
    float2 direction = normalize(mix(float2(cos(cone), -sin(cone)), normal, clamp(k.launch.w, 0.0, 1.0)));
    float speed = k.launch.y / 100.0 * (1.0 + k.launch.z * (2.0 * h[5] - 1.0));
    float2 velocity = direction * speed;
    float g = radians(k.forces0.y);
    float2 acceleration = float2(k.forces0.x / 100.0 * cos(g) + k.forces0.z / 100.0,
                                 -k.forces0.x / 100.0 * sin(g) - k.forces0.w / 100.0);
    float2 position;
    float2 velocityNow;
    float drag = k.forces1.x;
    if (drag > 0.0001) {
        float2 terminal = acceleration / drag;
        float decay = exp(-drag * age);
        position = spawn + terminal * age + (velocity - terminal) * (1.0 - decay) / drag;
        velocityNow = terminal + (velocity - terminal) * decay;
    } else {
        position = spawn + velocity * age + 0.5 * acceleration * age * age;
        velocityNow = velocity + acceleration * age;
    }
    if (k.forces1.y > 0.0) {
        float nx = spawn.x * k.forces1.z / 100.0 + time * k.forces1.w / 100.0;
        float ny = spawn.y * k.forces1.z / 100.0;
        float2 noise = 2.0 * float2(particleNoise(nx, ny, seed + 1.0), particleNoise(nx + 31.7, ny - 17.3, seed + 2.0)) - 1.0;
        position += noise * k.forces1.y / 100.0 * age01;
        velocityNow += noise * k.forces1.y / 100.0;
    }
    if (abs(k.appearance0.x) > 0.000001) {
        float o = radians(k.appearance0.x * age);
        position = centre + rotateBy(position - centre, sin(o), cos(o));
    }
    float diameter = max(0.0, k.appearance0.y / 100.0 * (1.0 + k.appearance0.z * (2.0 * h[6] - 1.0)) *
                                  (1.0 + (k.appearance0.w / 100.0 - 1.0) * age01));
    if (diameter <= 0.0) {
        cullParticle();
        return;
    }
    float spriteWidth = diameter * k.appearance1.y / 100.0;
    float stretch = k.appearance2.z;
    float movement = length(velocityNow);
    if (stretch > 0.0) spriteWidth *= 1.0 + stretch / 100.0 * min(6.0, 4.0 * movement);
    float rotation = k.appearance1.z;
    if ((k.appearance2.y >= 0.5 || stretch > 0.0) && movement > 0.000001) {
        rotation += degrees(atan(velocityNow.y, velocityNow.x));
    }
    rotation += (h[8] - 0.5) * 360.0 * k.appearance2.x;
    rotation += k.appearance1.w * (1.0 + k.appearance2.x * (2.0 * h[9] - 1.0)) * age;

    float rp = clamp(age01, 0.0, 1.0) * 15.0;
    int key = int(min(floor(rp), 14.0));
    float4 colour = mix(k.ramp[key], k.ramp[key + 1], fract(rp));
    if (k.appearance3.z > 0.0) colour.rgb = particleHue(colour.rgb, (h[7] - 0.5) * k.appearance3.z * 3.6);
    float alpha = colour.a * k.appearance2.w / 100.0;
    float fadeIn = k.appearance3.x / 100.0;
    float fadeOut = k.appearance3.y / 100.0;
    if (fadeIn > 0.0 && age01 < fadeIn) alpha *= age01 / fadeIn;
    if (fadeOut > 0.0 && age01 > 1.0 - fadeOut) alpha *= (1.0 - age01) / fadeOut;
    alpha = clamp(alpha, 0.0, 1.0);
    if (alpha <= 0.002) {
        cullParticle();
        return;
    }
    const float2 corners[6] = float2[](float2(-1.0, -1.0), float2(1.0, -1.0), float2(-1.0, 1.0), float2(-1.0, 1.0),
                                       float2(1.0, -1.0), float2(1.0, 1.0));
    float2 corner = corners[min(gl_VertexIndex, 5)];
    float r = radians(rotation);
    float2 quad = rotateBy(corner * float2(spriteWidth, diameter) * 0.5, sin(r), cos(r));
    float2 pixel = (position + quad) * plateHeight;
    // Vulkan's clip space runs y down, so the frame's top is -1 here where a y-up clip space has +1.
    gl_Position = float4(pixel.x / plateWidth * 2.0 - 1.0, pixel.y / plateHeight * 2.0 - 1.0, 0.0, 1.0);
    particleLocal = corner;
    particleColour = float4(clamp(colour.rgb, 0.0, 1.0), alpha);
}
#endif

#ifdef KVR_PARTICLE_FRAGMENT
layout(location = 0) in float2 particleLocal;
layout(location = 1) in float4 particleColour;
layout(location = 0) out float4 particleOut;

void particleFragment() {
    ParticleConstants k = kvrParticles;
    float2 l = particleLocal;
    float d = length(l);
    float edge = max(length(dFdx(l)), length(dFdy(l))) * 0.75;
    float softness = clamp(k.appearance1.x / 100.0, 0.0, 1.0);
    uint shape = k.meta.w;
    edge = max(edge, shape == 0u ? 0.05 + 0.95 * softness : shape == 5u ? 0.05 + 0.7 * softness : 0.35 * softness);
    float coverage = 0.0;
    if (shape == 0u || shape == 1u) {
        coverage = 1.0 - smoothstep(1.0 - edge, 1.0, d);
    } else if (shape == 2u) {
        float inner = 1.0 - max(0.08, 1.6 * edge) - 0.14;
        coverage = smoothstep(inner - edge, inner, d) * (1.0 - smoothstep(1.0 - edge, 1.0, d));
    } else if (shape == 3u) {
        coverage = (1.0 - smoothstep(1.0 - edge, 1.0, abs(l.x))) * (1.0 - smoothstep(1.0 - edge, 1.0, abs(l.y)));
    } else if (shape == 4u) {
        float lobe = 0.5 + 0.5 * cos(5.0 * atan(l.y, l.x));
        float radius = 0.4 + 0.6 * sqrt(lobe);
        coverage = d <= 0.0001 ? 1.0 : 1.0 - smoothstep(radius - edge, radius, d);
    } else if (shape == 5u) {
        float core = max(0.0, abs(l.x) - 0.7) / 0.3;
        coverage = 1.0 - smoothstep(1.0 - edge, 1.0, length(float2(core, l.y)));
    }
    float alpha = clamp(particleColour.a * coverage, 0.0, 1.0);
    particleOut = float4(particleColour.rgb * alpha, alpha);
}
#endif
)";

}  // namespace kvr::gfx
