#include "editor/gfx/SpecialPassSource.h"

namespace kvr::gfx {

const char* const kSpecialPassCommonHlsl = R"(
#define float2 vec2
#define float3 vec3
#define float4 vec4
#define uint2 uvec2
#define int2 ivec2

// texture(0) the source, image(0) the destination, buffer(0) the carrier.
layout(binding = 8) uniform texture2D kvrSource;
layout(binding = 16) uniform writeonly image2D kvrDestination;
layout(binding = 24) uniform sampler kvrLinearClamp;

struct MetalAnalogTvConstants {
    uint2 outputSize;
    float mix;
    float padding;
    float4 lookParams[32];
};

layout(std430, binding = 0) readonly buffer KvrCarrier {
    MetalAnalogTvConstants kvrCarrier;
};

float carrierSlot(int i) {
    return kvrCarrier.lookParams[i / 4][i % 4];
}

// Integer arithmetic, so a hash that decides whether a speck or band exists is the same on every driver.
float cellHash(float3 p) {
    uvec3 q = uvec3(ivec3(floor(p)));
    uint h = (q.x * 2654435769u) ^ (q.y * 2246822507u) ^ (q.z * 3266489909u);
    h ^= h >> 16;
    h *= 2146121005u;
    h ^= h >> 15;
    h *= 2221713035u;
    h ^= h >> 16;
    return float(h & 16777215u) / 16777216.0;
}

float valueNoise1(float x, float seed) {
    float cell = floor(x);
    float t = x - cell;
    return mix(cellHash(float3(cell, seed, 0.0)), cellHash(float3(cell + 1.0, seed, 0.0)), t * t * (3.0 - 2.0 * t));
}

float parity(float v) {
    return v - 2.0 * floor(v / 2.0);
}

float3 straightOf(float4 c) {
    return c.a > 0.00001 ? c.rgb / c.a : float3(0.0);
}

// Writes the treated value, blended toward the dry one by the carrier's mix unless it is full (or the
// pass always blends).
void finishSpecialPass(int2 p, float4 dry, float4 treated, bool alwaysBlend) {
    float m = clamp(kvrCarrier.mix, 0.0, 1.0);
    imageStore(kvrDestination, p, m >= 1.0 && !alwaysBlend ? treated : dry + (treated - dry) * m);
}

void writeDry(int2 p) {
    imageStore(kvrDestination, p, texelFetch(kvrSource, p, 0));
}

// The pixel this thread writes, or false outside the destination.
bool specialPixel(out int2 p) {
    p = int2(gl_GlobalInvocationID.xy);
    return p.x < int(kvrCarrier.outputSize.x) && p.y < int(kvrCarrier.outputSize.y);
}
)";

// Until each effect's treatment is built, its gate stays closed and the pass writes its input.
const char* const kApertureHlsl = R"(
void apertureLayerPass() {
    int2 p = int2(gl_GlobalInvocationID.xy);
    int2 size = imageSize(kvrDestination);
    if (p.x >= size.x || p.y >= size.y) return;
    imageStore(kvrDestination, p, texelFetch(kvrSource, p, 0));
}
)";

const char* const kAnalogTvHlsl = R"(
void analogTvPass() {
    int2 p;
    if (specialPixel(p)) writeDry(p);
}
)";

const char* const kFilmEmulationHlsl = R"(
void filmEmulationPass() {
    int2 p;
    if (specialPixel(p)) writeDry(p);
}
)";

const char* const kReceiverHlsl = R"(
void receiverPass() {
    int2 p;
    if (specialPixel(p)) writeDry(p);
}
)";

const char* const kChromaticZoomHlsl = R"(
void chromaticZoomPass() {
    int2 p;
    if (specialPixel(p)) writeDry(p);
}
)";

const char* const kPictureTubeHlsl = R"(
void pictureTubePass() {
    int2 p;
    if (specialPixel(p)) writeDry(p);
}
)";

const char* const kSwirlBokehHlsl = R"(
void swirlBokehPass() {
    int2 p;
    if (specialPixel(p)) writeDry(p);
}
)";

}  // namespace kvr::gfx
