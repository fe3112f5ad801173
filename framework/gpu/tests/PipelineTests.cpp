#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Pipeline.h"
#include "framework/gpu/ShaderLibrary.h"
#include "framework/gpu/Texture.h"
#include "testing/GpuContext.h"

namespace vy::gpu::vk {
namespace {

class PipelineTest : public kvr::testing::GpuTest {
protected:
    std::shared_ptr<ShaderLibrary> Library(const char* text, ShaderStage stage) {
        std::string error;
        auto library = ShaderLibrary::Compile(text, stage, {}, {}, &error);
        EXPECT_TRUE(library) << error;
        return library;
    }
    std::vector<uint8_t> Run(const std::shared_ptr<CommandBuffer>& commands, Texture& texture) {
        auto buffer = commands->ReadBack(texture, 0, nullptr);
        EXPECT_TRUE(commands->Commit(nullptr));
        commands->WaitUntilCompleted();
        EXPECT_EQ(commands->Status(), CommandStatus::Completed);
        const auto* bytes = static_cast<const uint8_t*>(buffer->Data());
        return std::vector<uint8_t>(bytes, bytes + buffer->Size());
    }
    Queue queue_{kvr::testing::SharedGpuContext(nullptr)};
};

constexpr const char* kInvert = R"(
layout(binding = 8) uniform texture2D source;
layout(binding = 16) uniform writeonly image2D target;
layout(push_constant) uniform Push { ivec2 size; float amount; } push;
void invert() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (p.x >= push.size.x || p.y >= push.size.y) return;
    vec4 c = texelFetch(source, p, 0);
    imageStore(target, p, vec4(mix(c.rgb, vec3(1.0) - c.rgb, push.amount), c.a));
}
)";

TEST_F(PipelineTest, AKernelMatchesItsCpuReferenceOnAnOddSize) {
    const int w = 17, h = 9;
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 % 256);
    auto library = Library(kInvert, ShaderStage::Compute);
    std::string error;
    auto pipeline = ComputePipeline::Create(context_, *library, "invert", 8, 8, &error);
    ASSERT_TRUE(pipeline) << error;
    auto source = Texture::Create(context_, {Format::Bgra8, w, h}, nullptr);
    auto target = Texture::Create(context_, {Format::Bgra8, w, h}, nullptr);
    auto commands = queue_.MakeCommandBuffer(nullptr);
    ASSERT_TRUE(commands->Upload(*source, pixels.data(), 0, nullptr));
    ComputeEncoder encoder = commands->BeginCompute(*pipeline);
    encoder.SetTexture(0, *source);
    encoder.SetStorageTexture(0, *target);
    struct {
        int32_t size[2];
        float amount;
    } push = {{w, h}, 1.0f};
    ASSERT_TRUE(encoder.SetPushConstants(&push, sizeof push));
    encoder.Dispatch(w, h);
    const std::vector<uint8_t> out = Run(commands, *target);
    ASSERT_EQ(out.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int expected = i % 4 == 3 ? pixels[i] : 255 - pixels[i];
        ASSERT_NEAR(out[i], expected, 1) << "byte " << i;
    }
}

// Mirrors a constant block the way the editor's blocks are declared: std430 with explicit offsets, a
// float2 array with stride 8, and more than push constants hold, so it travels in the constant ring.
struct ProbeBlock {
    float color[4];
    float scale;
    uint32_t count;
    float corners[4][2];
    uint32_t tail[50];
};
static_assert(sizeof(ProbeBlock) == 256);
static_assert(offsetof(ProbeBlock, scale) == 16);
static_assert(offsetof(ProbeBlock, count) == 20);
static_assert(offsetof(ProbeBlock, corners) == 24);
static_assert(offsetof(ProbeBlock, tail) == 56);

constexpr const char* kProbe = R"(
layout(std430, binding = 1) readonly buffer Block {
    layout(offset = 0) vec4 color;
    layout(offset = 16) float scale;
    layout(offset = 20) uint count;
    layout(offset = 24) vec2 corners[4];
    layout(offset = 56) uint tail[50];
} block;
layout(std430, binding = 0) writeonly buffer Out { uint words[]; };
void probe() {
    if (gl_GlobalInvocationID.x != 0u || gl_GlobalInvocationID.y != 0u) return;
    for (int i = 0; i < 4; ++i) words[i] = floatBitsToUint(block.color[i]);
    words[4] = floatBitsToUint(block.scale);
    words[5] = block.count;
    for (int i = 0; i < 4; ++i) {
        words[6 + 2 * i] = floatBitsToUint(block.corners[i].x);
        words[7 + 2 * i] = floatBitsToUint(block.corners[i].y);
    }
    for (int i = 0; i < 50; ++i) words[14 + i] = block.tail[i];
}
)";

TEST_F(PipelineTest, ConstantBlocksReachTheKernelAtTheirCpuOffsets) {
    ProbeBlock block{};
    for (int i = 0; i < 4; ++i) block.color[i] = 0.25f * static_cast<float>(i) + 0.1f;
    block.scale = -3.5f;
    block.count = 0xdeadbeef;
    for (int i = 0; i < 4; ++i) {
        block.corners[i][0] = static_cast<float>(i);
        block.corners[i][1] = static_cast<float>(-i) - 0.5f;
    }
    for (uint32_t i = 0; i < 50; ++i) block.tail[i] = i * 0x01010101u;
    auto library = Library(kProbe, ShaderStage::Compute);
    std::string error;
    auto pipeline = ComputePipeline::Create(context_, *library, "probe", 1, 1, &error);
    ASSERT_TRUE(pipeline) << error;
    auto out = Buffer::Create(context_, sizeof block, nullptr);
    std::memset(out->Data(), 0, sizeof block);
    auto commands = queue_.MakeCommandBuffer(nullptr);
    ComputeEncoder encoder = commands->BeginCompute(*pipeline);
    encoder.SetBuffer(0, *out);
    ASSERT_TRUE(encoder.SetBytes(1, &block, sizeof block));
    encoder.Dispatch(1, 1);
    ASSERT_TRUE(commands->Commit(nullptr));
    commands->WaitUntilCompleted();
    EXPECT_EQ(std::memcmp(out->Data(), &block, sizeof block), 0);
}

constexpr const char* kQuadVertex = R"(
layout(std430, binding = 0) readonly buffer Rects { vec4 rects[]; };
layout(location = 0) flat out int instance;
void quad() {
    const vec2 corners[6] = vec2[](vec2(0, 0), vec2(1, 0), vec2(0, 1), vec2(1, 0), vec2(1, 1), vec2(0, 1));
    vec4 r = rects[gl_InstanceIndex];
    vec2 p = r.xy + corners[gl_VertexIndex] * r.zw;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
    instance = gl_InstanceIndex;
}
)";

constexpr const char* kQuadFragment = R"(
layout(location = 0) flat in int instance;
layout(location = 0) out vec4 color;
layout(push_constant) uniform Push { vec4 colors[2]; } push;
void shade() { color = push.colors[instance]; }
)";

TEST_F(PipelineTest, InstancedQuadsBlendLikeTheCpuReference) {
    const int size = 16;
    auto vertex = Library(kQuadVertex, ShaderStage::Vertex);
    auto fragment = Library(kQuadFragment, ShaderStage::Fragment);
    RenderPipelineDesc desc;
    desc.vertexLibrary = vertex.get();
    desc.vertexEntry = "quad";
    desc.fragmentLibrary = fragment.get();
    desc.fragmentEntry = "shade";
    desc.blend = {true,
                  BlendFactor::One,
                  BlendFactor::OneMinusSourceAlpha,
                  BlendOperation::Add,
                  BlendFactor::One,
                  BlendFactor::OneMinusSourceAlpha,
                  BlendOperation::Add};
    std::string error;
    auto pipeline = RenderPipeline::Create(context_, desc, &error);
    ASSERT_TRUE(pipeline) << error;
    auto target = Texture::Create(context_, {Format::Bgra8, size, size, 1, 1, kTextureRenderTarget}, &error);
    ASSERT_TRUE(target) << error;

    // Two premultiplied half-transparent quads over an opaque clear; they overlap in the middle.
    const float rects[2][4] = {{0.0f, 0.0f, 0.75f, 0.75f}, {0.25f, 0.25f, 0.75f, 0.75f}};
    const float colors[2][4] = {{0.5f, 0.0f, 0.0f, 0.5f}, {0.0f, 0.25f, 0.0f, 0.5f}};
    auto rectBuffer = Buffer::Create(context_, sizeof rects, nullptr);
    std::memcpy(rectBuffer->Data(), rects, sizeof rects);
    auto commands = queue_.MakeCommandBuffer(nullptr);
    const ClearColor clear{{0.0f, 0.0f, 1.0f, 1.0f}};
    {
        RenderEncoder encoder = commands->BeginRender(*target, &clear, *pipeline);
        encoder.SetBuffer(0, *rectBuffer);
        ASSERT_TRUE(encoder.SetPushConstants(colors, sizeof colors));
        encoder.Draw(6, 2);
    }
    const std::vector<uint8_t> out = Run(commands, *target);

    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float rgba[4] = {0, 0, 1, 1};
            const float cx = (static_cast<float>(x) + 0.5f) / size;
            const float cy = (static_cast<float>(y) + 0.5f) / size;
            for (int q = 0; q < 2; ++q) {
                if (cx < rects[q][0] || cy < rects[q][1] || cx > rects[q][0] + rects[q][2] ||
                    cy > rects[q][1] + rects[q][3]) {
                    continue;
                }
                for (int c = 0; c < 4; ++c) rgba[c] = colors[q][c] + rgba[c] * (1.0f - colors[q][3]);
            }
            const uint8_t* p = &out[static_cast<size_t>((y * size + x) * 4)];
            const int expected[4] = {
                static_cast<int>(std::lround(rgba[2] * 255)), static_cast<int>(std::lround(rgba[1] * 255)),
                static_cast<int>(std::lround(rgba[0] * 255)), static_cast<int>(std::lround(rgba[3] * 255))};
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(p[c], expected[c], 1) << x << "," << y << " channel " << c;
        }
    }
}

constexpr const char* kSample = R"(
layout(binding = 8) uniform texture2D source2d;
layout(binding = 9) uniform texture3D table;
layout(binding = 24) uniform sampler linearClamp;
layout(binding = 25) uniform sampler nearestClamp;
layout(binding = 26) uniform sampler linearRepeat;
layout(binding = 27) uniform sampler linearMirror;
layout(binding = 28) uniform texture2D ninth;
layout(binding = 29) uniform texture2D tenth;
layout(set = 1, binding = 0) uniform texture2D eleventh;
layout(set = 1, binding = 15) uniform texture2D twentySixth;
layout(std430, binding = 0) writeonly buffer Out { vec4 values[]; };
layout(push_constant) uniform Push { vec4 coordinate; } push;
void sampleAll() {
    vec2 uv = push.coordinate.xy;
    values[0] = texture(sampler2D(source2d, linearClamp), uv);
    values[1] = texture(sampler2D(source2d, nearestClamp), uv);
    values[2] = texture(sampler2D(source2d, linearRepeat), uv);
    values[3] = texture(sampler2D(source2d, linearMirror), uv);
    values[4] = texture(sampler3D(table, linearClamp), push.coordinate.xyz);
    values[5] = texelFetch(ninth, ivec2(3, 0), 0);
    values[6] = texelFetch(tenth, ivec2(1, 0), 0);
    values[7] = texelFetch(eleventh, ivec2(2, 0), 0);
    values[8] = texelFetch(twentySixth, ivec2(0, 0), 0);
}
)";

TEST_F(PipelineTest, TheFourSamplersFilterAndWrapLikeTheCpuReference) {
    // A 4x1 ramp of blue 0, 80, 160, 240 and a 2x2x2 table whose red channel is x + 2y + 4z.
    const uint8_t ramp[16] = {0, 0, 0, 255, 80, 0, 0, 255, 160, 0, 0, 255, 240, 0, 0, 255};
    float cells[2 * 2 * 2 * 4] = {};
    for (int i = 0; i < 8; ++i) cells[i * 4] = static_cast<float>(i);
    auto library = Library(kSample, ShaderStage::Compute);
    std::string error;
    auto pipeline = ComputePipeline::Create(context_, *library, "sampleAll", 1, 1, &error);
    ASSERT_TRUE(pipeline) << error;
    auto source = Texture::Create(context_, {Format::Bgra8, 4, 1, 1, 1, kTextureSampled}, nullptr);
    auto table = Texture::Create(context_, {Format::Rgba32Float, 2, 2, 2, 1, kTextureSampled}, nullptr);
    ASSERT_TRUE(source && table);
    auto upload = queue_.MakeCommandBuffer(nullptr);
    ASSERT_TRUE(upload->Upload(*source, ramp, 0, nullptr));
    ASSERT_TRUE(upload->Upload(*table, cells, 0, nullptr));
    ASSERT_TRUE(upload->Commit(nullptr));

    struct Case {
        const char* label;
        float u;
        float expected[4];  // blue through linear clamp, nearest clamp, linear repeat, linear mirror
        float tableRed;
    };
    // Texel centres sit at 0.125, 0.375, 0.625 and 0.875; the table is sampled at (u, 0.5, 0.5).
    const Case cases[] = {
        {"between the first two texels", 0.25f, {40, 80, 40, 40}, 3.0f},
        {"past the right edge", 1.0f, {240, 240, 120, 240}, 4.0f},
        {"a quarter past the right edge", 1.125f, {240, 240, 0, 240}, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto out = Buffer::Create(context_, 9 * 16, nullptr);
        auto commands = queue_.MakeCommandBuffer(nullptr);
        commands->AddWait(upload->Point());
        ComputeEncoder encoder = commands->BeginCompute(*pipeline);
        encoder.SetBuffer(0, *out);
        encoder.SetTexture(0, *source);
        encoder.SetTexture(1, *table);
        // Textures 8 and 9 live past the samplers, at bindings 28 and 29.
        encoder.SetTexture(8, *source);
        encoder.SetTexture(9, *source);
        // From texture 10 on they are set 1; texture 25 is left unset and repeats a bound one.
        encoder.SetTexture(10, *source);
        const float coordinate[4] = {c.u, 0.5f, 0.5f, 0.0f};
        ASSERT_TRUE(encoder.SetPushConstants(coordinate, sizeof coordinate));
        encoder.Dispatch(1, 1);
        ASSERT_TRUE(commands->Commit(nullptr));
        commands->WaitUntilCompleted();
        const auto* values = static_cast<const float*>(out->Data());
        for (int s = 0; s < 4; ++s) {
            // The texture's blue lands in the sampled colour's blue channel (index 2).
            EXPECT_NEAR(values[s * 4 + 2] * 255.0f, c.expected[s], 1.0f) << "sampler " << s;
        }
        EXPECT_NEAR(values[16], c.tableRed, 1e-3f);
        EXPECT_NEAR(values[22] * 255.0f, 240.0f, 0.5f);
        EXPECT_NEAR(values[26] * 255.0f, 80.0f, 0.5f);
        EXPECT_NEAR(values[30] * 255.0f, 160.0f, 0.5f);
        EXPECT_NEAR(values[34] * 255.0f, 0.0f, 0.5f);
    }
}

TEST_F(PipelineTest, PipelinesRefuseTheWrongStageOrEntry) {
    auto compute = Library(kInvert, ShaderStage::Compute);
    std::string error;
    EXPECT_FALSE(ComputePipeline::Create(context_, *compute, "missing", 8, 8, &error));
    EXPECT_EQ(error, "The shader library has no function named missing.");
    EXPECT_FALSE(ComputePipeline::Create(context_, *compute, "invert", 64, 64, &error));
    RenderPipelineDesc desc;
    desc.vertexLibrary = compute.get();
    desc.fragmentLibrary = compute.get();
    EXPECT_FALSE(RenderPipeline::Create(context_, desc, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vy::gpu::vk
