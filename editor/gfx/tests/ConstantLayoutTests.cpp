#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "editor/gfx/CompositorConstants.h"
#include "editor/gfx/tests/GfxTesting.h"

namespace kvr::gfx {
namespace {

// Each probe copies every field of one block, read through the program's own declaration, to the
// word at the field's byte offset; gaps stay zero.
constexpr const char* kProbes = R"(
void probeLayer() {
    LayerConstants c = kvrLayer;
    putU2(0u, c.outputSize); putU2(8u, c.sourceSize); putF2(16u, c.position); putF2(24u, c.anchor);
    putF2(32u, c.inverseScale); putF2(40u, c.rotationSinCos); putF4(48u, c.crop); putF(64u, c.opacity);
    putU(68u, c.blendMode); putU(72u, c.revealMode); putF(76u, c.revealProgress); putU(80u, c.solidLayer);
    putF4(96u, c.solidColor); putU(112u, c.sourcePremultiplied); putU(116u, c.sourceTransfer);
    putU(120u, c.sourcePrimaries); putU(124u, c.outputTransfer); putU(128u, c.outputPrimaries);
    putU(132u, c.blendInGamma); putU(136u, c.frameBlend); putF(140u, c.frameBlendWeight);
    putU(144u, c.effectCount); putU(148u, c.ignoreSourceAlpha); putU(152u, c.sourceFieldOrder);
    putU(156u, c.sampleKernel); putF4(160u, c.background); putF4(176u, c.revealParams);
    putU(192u, c.revealVariant); putU(196u, c.uvEnabled); putU(200u, c.uvWrap); putU(204u, c.alphaMaskEnabled);
    putF4(208u, c.uvOffsetTile); putF2(224u, c.uvRotationSinCos); putF(232u, c.uvAspect);
    putF(236u, c.borderPadding); putU(240u, c.borderEnabled); putU(244u, c.borderInset);
    putU(248u, c.borderShadowInside); putF(252u, c.borderThickness); putF(256u, c.borderRadius);
    putF(260u, c.borderFeather); putF(264u, c.borderOffset); putF(268u, c.borderOpacity);
    putF(272u, c.borderColorR); putF(276u, c.borderColorG); putF(280u, c.borderColorB);
    putF(284u, c.borderShadowBlur); putF(288u, c.borderShadowSpread); putF(292u, c.borderShadowOpacity);
    putF(296u, c.borderShadowOffsetX); putF(300u, c.borderShadowOffsetY);
}
void probeEffect() {
    putU4(0u, kvrEffects[0].header);
    for (uint i = 0u; i < 32u; ++i) putF4(16u + 16u * i, kvrEffects[0].parameters[i]);
    for (uint i = 0u; i < 3u; ++i) putF4(528u + 16u * i, kvrEffects[0].gradient[i]);
    for (uint i = 0u; i < 32u; ++i) putF4(576u + 16u * i, kvrEffects[0].colorStops[i]);
    for (uint i = 0u; i < 16u; ++i) putF4(1088u + 16u * i, kvrEffects[0].opacityStops[i]);
}
void probePresent() {
    PresentConstants c = loadPresentConstants();
    putU2(0u, c.outputSize); putU(8u, c.outputTransfer); putU(12u, c.outputPrimaries);
    putF(16u, c.ditherSeed); putF(20u, c.ditherScale);
}
void probeBlur() {
    BlurConstants c = loadBlurConstants();
    putU2(0u, c.inputSize); putF(8u, c.offset); putU(12u, c.transparentOutside); putF(16u, c.mixAmount);
    putF(20u, c.pad0); putF(24u, c.pad1); putF(28u, c.pad2);
}
void probePyramid() {
    LookPyramidConstants c = loadLookPyramidConstants();
    putU2(0u, c.inputSize); putU(8u, c.decode); putF(12u, c.opticalThresholdPlusOne);
}
void probeLut() {
    MetalLutConstants c = loadLutConstants();
    putF4(0u, c.domainMinAndSize); putF4(16u, c.domainScale);
}
void probeShutter() {
    ShutterMixConstants c = loadShutterMixConstants();
    putU2(0u, c.size); putU(8u, c.extraLinear); putU(12u, c.extraPremultiplied); putU(16u, c.extraTransfer);
    putU(20u, c.extraPrimaries); putU(24u, c.extraIgnoreAlpha); putF(28u, c.weight); putF(32u, c.glowGain);
    putF(36u, c.pad0); putF(40u, c.pad1); putF(44u, c.pad2);
}
void probeParticles() {
    ParticleConstants c = kvrParticles;
    putU4(0u, c.meta); putF4(16u, c.frameTimeLife); putF4(32u, c.lifeSeedAngles); putF4(48u, c.emitterRect);
    putF4(64u, c.launch); putF4(80u, c.forces0); putF4(96u, c.forces1); putF4(112u, c.appearance0);
    putF4(128u, c.appearance1); putF4(144u, c.appearance2); putF4(160u, c.appearance3);
    for (uint i = 0u; i < 16u; ++i) putF4(176u + 16u * i, c.ramp[i]);
}
void probeCarrier() {
    MetalAnalogTvConstants c = kvrSpecial;
    putU2(0u, c.outputSize); putF(8u, c.mix); putF(12u, c.padding);
    for (uint i = 0u; i < 32u; ++i) putF4(16u + 16u * i, c.lookParams[i]);
}
)";

using LayoutTest = testing::ProgramProbeTest;

// Distinct normal floats in every word, readable as both floats and integers.
template <typename T>
T Patterned(std::function<void(T&)> clearGaps = {}) {
    T block;
    uint32_t words[sizeof(T) / 4];
    for (uint32_t i = 0; i < sizeof(T) / 4; ++i) words[i] = 0x3f800000u + i * 0x101u;
    std::memcpy(static_cast<void*>(&block), words, sizeof words);
    if (clearGaps) clearGaps(block);
    return block;
}

TEST_F(LayoutTest, EveryConstantBlockReachesTheKernelsAtItsDocumentedOffsets) {
    constexpr int kPush = -1;
    struct Case {
        const char* entry;
        size_t size;
        int binding;  // buffer index, or push constants
        std::vector<uint8_t> bytes;
    };
    auto bytesOf = [](const auto& block) {
        const auto* p = reinterpret_cast<const uint8_t*>(&block);
        return std::vector<uint8_t>(p, p + sizeof block);
    };
    const Case cases[] = {
        {"probeLayer", 304, 1,
         bytesOf(Patterned<MetalLayerConstants>([](auto& b) { std::memset(b.alignmentGap, 0, 12); }))},
        {"probeEffect", 1344, 0, bytesOf(Patterned<MetalEffect>())},
        {"probePresent", 24, kPush, bytesOf(Patterned<PresentConstants>())},
        {"probeBlur", 32, kPush, bytesOf(Patterned<BlurConstants>())},
        {"probePyramid", 16, kPush, bytesOf(Patterned<LookPyramidConstants>())},
        {"probeLut", 32, kPush, bytesOf(Patterned<MetalLutConstants>())},
        {"probeShutter", 48, kPush, bytesOf(Patterned<ShutterMixConstants>())},
        {"probeParticles", 432, 2, bytesOf(Patterned<ParticleConstants>())},
        {"probeCarrier", 528, 3, bytesOf(Patterned<MetalAnalogTvConstants>())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_EQ(c.bytes.size(), c.size);
        auto pipeline = Kernel(kProbes, c.entry);
        ASSERT_TRUE(pipeline);
        auto out = OutputBuffer(c.size / 4);
        auto commands = queue_.MakeCommandBuffer(nullptr);
        {
            vy::gpu::vk::ComputeEncoder encoder = commands->BeginCompute(*pipeline);
            encoder.SetBuffer(6, *out);
            if (c.binding == kPush) {
                ASSERT_TRUE(encoder.SetPushConstants(c.bytes.data(), static_cast<uint32_t>(c.size)));
            } else {
                ASSERT_TRUE(encoder.SetBytes(c.binding, c.bytes.data(), static_cast<int64_t>(c.size)));
            }
            encoder.Dispatch(1, 1);
        }
        Finish(*commands);
        EXPECT_EQ(std::memcmp(out->Data(), c.bytes.data(), c.size), 0);
    }
}

}  // namespace
}  // namespace kvr::gfx
