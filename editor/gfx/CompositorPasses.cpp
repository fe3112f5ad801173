#include <algorithm>
#include <cmath>

#include "editor/gfx/VideoCompositorImpl.h"

namespace kvr::gfx {

namespace {

uint32_t Side(int v) {
    return static_cast<uint32_t>(std::max(v, 1));
}

BlurConstants BlurFor(const vk::Texture& input, float offset, bool transparentOutside, float mix) {
    BlurConstants c;
    c.inputSize[0] = Side(input.Width());
    c.inputSize[1] = Side(input.Height());
    c.offset = offset;
    c.transparentOutside = transparentOutside ? 1 : 0;
    c.mixAmount = mix;
    return c;
}

}  // namespace

bool VideoCompositor::Impl::EncodeGaussianBlur(vk::CommandBuffer* commands,
                                               CompositorSurfaces::EffectSurfaces* set, vk::Texture* input,
                                               vk::Texture* output, float radius, bool repeatEdges,
                                               float mix) {
    if (!commands || !set || !input || !output) return Fail("Vulkan could not encode Gaussian Blur.");
    const float b = std::max(radius, 0.0f) * 0.05f;
    mix = std::clamp(mix, 0.0f, 1.0f);
    const bool transparent = !repeatEdges;
    // Every pass also binds the chain's input as the dry picture of the mix.
    auto pass = [&](vk::ComputePipeline& pipeline, vk::Texture& from, vk::Texture& to, float offset,
                    float amount) {
        vk::ComputeEncoder encoder = commands->BeginCompute(pipeline);
        encoder.SetTexture(0, from);
        encoder.SetTexture(1, *input);
        encoder.SetStorageTexture(0, to);
        const BlurConstants c = BlurFor(from, offset, transparent, amount);
        encoder.SetPushConstants(&c, sizeof c);
        Dispatch(encoder, to.Width(), to.Height());
    };
    if (b <= 0.75f) {
        if (!pipelines.smallGaussianBlur)
            return Fail("Vulkan could not encode the small Gaussian Blur pass.");
        pass(*pipelines.smallGaussianBlur, *input, *output, b, mix);
        return true;
    }
    const int n = b > 10.0f ? 3 : b > 4.0f ? 2 : 1;
    const float offset = std::max(b / static_cast<float>((3 << n) - 3), 0.5f);
    if (!pipelines.kawaseBlurPass) return Fail("Vulkan could not encode the Gaussian Blur reduction.");
    vk::Texture* from = input;
    for (int k = 0; k < n; ++k) {
        vk::Texture* level = set->levels[static_cast<size_t>(k)].get();
        if (!level) return Fail("Vulkan could not encode the Gaussian Blur reduction.");
        pass(*pipelines.kawaseBlurPass, *from, *level, offset, 1.0f);
        from = level;
    }
    for (int k = n - 1; k >= 1; --k) {
        vk::Texture* level = set->levels[static_cast<size_t>(k - 1)].get();
        if (!level) return Fail("Vulkan could not encode the Gaussian Blur expansion.");
        pass(*pipelines.kawaseBlurPass, *from, *level, offset, 1.0f);
        from = level;
    }
    pass(*pipelines.kawaseBlurPass, *from, *output, offset, mix);
    return true;
}

bool VideoCompositor::Impl::EncodeLookPyramid(vk::CommandBuffer* commands,
                                              CompositorSurfaces::EffectSurfaces* set, vk::Texture* source,
                                              vk::Texture* adjacent, const MetalLayerConstants& constants,
                                              bool decode, float opticalThreshold) {
    const char* message = "Vulkan could not encode the Look blur pyramid.";
    if (!commands || !set || !source || !pipelines.lookPyramidPass || !set->levels[0]) return Fail(message);
    // Decoding reads the picture plainly: no resampling kernel, no minification.
    MetalLayerConstants plain = constants;
    plain.inverseScale[0] = plain.inverseScale[1] = 1.0f;
    plain.sampleKernel = 0;
    vk::Texture* from = source;
    for (size_t k = 0; k < CompositorSurfaces::kReducedLevels; ++k) {
        vk::Texture* level = set->levels[k].get();
        if (!level) return Fail(message);
        LookPyramidConstants c;
        c.inputSize[0] = Side(from->Width());
        c.inputSize[1] = Side(from->Height());
        c.decode = k == 0 && decode ? 1 : 0;
        c.opticalThresholdPlusOne = k == 0 && opticalThreshold >= 0.0f ? opticalThreshold + 1.0f : 0.0f;
        vk::ComputeEncoder encoder = commands->BeginCompute(*pipelines.lookPyramidPass);
        encoder.SetTexture(0, *from);
        encoder.SetTexture(1, k == 0 && adjacent ? *adjacent : *from);
        encoder.SetStorageTexture(0, *level);
        if (!encoder.SetBytes(1, &plain, sizeof plain)) return Fail(message);
        encoder.SetPushConstants(&c, sizeof c);
        Dispatch(encoder, level->Width(), level->Height());
        from = level;
    }
    return true;
}

bool VideoCompositor::Impl::EncodeOutputEffect(vk::CommandBuffer& commands, vk::Buffer& effects,
                                               uint64_t offset, vk::Texture& current, vk::Texture& target,
                                               const CompositorSurfaces::EffectSurfaces* pyramid) {
    if (!pipelines.outputEffectPass) return Fail("Vulkan could not encode the output color effect stack.");
    vk::ComputeEncoder encoder = commands.BeginCompute(*pipelines.outputEffectPass);
    encoder.SetTexture(0, current);
    // Without a pyramid the level bindings hold the picture itself; the look reads them only with one.
    for (int k = 0; k < 7; ++k) {
        vk::Texture* level = pyramid ? pyramid->levels[static_cast<size_t>(k)].get() : nullptr;
        encoder.SetTexture(1 + k, level ? *level : current);
    }
    encoder.SetBuffer(0, effects, static_cast<int64_t>(offset));
    encoder.SetStorageTexture(0, target);
    Dispatch(encoder, target.Width(), target.Height());
    return true;
}

bool VideoCompositor::Impl::EncodeOutputLut(vk::CommandBuffer& commands, vk::Texture& current,
                                            vk::Texture& target) {
    const auto& lut = surfaces ? surfaces->lutTexture() : nullptr;
    const vy::color::CubeLut* table = surfaces ? surfaces->lutTable() : nullptr;
    if (!pipelines.outputLutPass || !lut || !table)
        return Fail("Vulkan could not encode the output color effect stack.");
    MetalLutConstants c;
    for (size_t k = 0; k < 3; ++k) {
        c.domainMinAndSize[k] = table->domainMin[k];
        c.domainScale[k] = 1.0f / (table->domainMax[k] - table->domainMin[k]);
    }
    c.domainMinAndSize[3] = static_cast<float>(table->size);
    vk::ComputeEncoder encoder = commands.BeginCompute(*pipelines.outputLutPass);
    encoder.SetTexture(0, current);
    encoder.SetTexture(1, *lut);
    encoder.SetStorageTexture(0, target);
    encoder.SetPushConstants(&c, sizeof c);
    Dispatch(encoder, target.Width(), target.Height());
    return true;
}

bool VideoCompositor::Impl::EncodeShutterMix(vk::CommandBuffer* commands, vk::Texture* accumulator,
                                             vk::Texture* extra, vk::Texture* output,
                                             const ShutterMixConstants& constants) {
    if (!commands || !accumulator || !extra || !output || !pipelines.shutterMix) {
        return Fail("Vulkan could not encode a Slow Shutter mix.");
    }
    vk::ComputeEncoder encoder = commands->BeginCompute(*pipelines.shutterMix);
    encoder.SetTexture(0, *accumulator);
    encoder.SetTexture(1, *extra);
    encoder.SetStorageTexture(0, *output);
    encoder.SetPushConstants(&constants, sizeof constants);
    Dispatch(encoder, static_cast<int>(constants.size[0]), static_cast<int>(constants.size[1]));
    return true;
}

vk::Texture* VideoCompositor::Impl::EncodeSlowShutter(vk::CommandBuffer& commands,
                                                      const CompositeLayer& layer,
                                                      const std::vector<vk::Texture*>& samples,
                                                      vk::Texture& source) {
    if (samples.empty()) return nullptr;
    if (!surfaces->EnsureShutterTextures(source.Width(), source.Height(), &lastError)) return nullptr;
    const auto& s = surfaces->shutterTextures();
    const uint32_t transfer = static_cast<uint32_t>(layer.sourceTransfer);
    const uint32_t primaries = static_cast<uint32_t>(layer.sourcePrimaries);
    ShutterMixConstants c;
    c.size[0] = Side(source.Width());
    c.size[1] = Side(source.Height());
    c.extraPremultiplied = layer.sourcePremultiplied ? 1 : 0;
    c.extraTransfer = transfer >= 1 && transfer <= 5 ? transfer : 0;
    c.extraPrimaries = primaries >= 1 && primaries <= 3 ? primaries : 0;
    c.extraIgnoreAlpha = layer.ignoreSourceAlpha ? 1 : 0;
    c.weight = 1.0f;
    c.glowGain = 1.0f;
    int current = 0;
    if (!EncodeShutterMix(&commands, samples[0], samples[0], s[0].get(), c)) return nullptr;
    const size_t n = samples.size();
    for (size_t k = 1; k < n; ++k) {
        c.weight = 1.0f / static_cast<float>(k + 1);
        if (!EncodeShutterMix(&commands, s[current].get(), samples[k], s[1 - current].get(), c))
            return nullptr;
        current = 1 - current;
    }
    const float glow = layer.temporalGlow;
    if (glow >= 0.0f && std::min(glow, 1.0f) > 0.0001f && n > 1) {
        ShutterMixConstants g = c;
        g.extraLinear = 1;
        g.weight = 0.0f;
        g.glowGain = 1.0f + std::min(glow, 1.0f) * static_cast<float>(n - 1);
        if (!EncodeShutterMix(&commands, s[current].get(), s[current].get(), s[1 - current].get(), g))
            return nullptr;
        current = 1 - current;
    }
    const float t = std::max(layer.temporalMix, 0.0f);
    if (t < 0.999f) {
        ShutterMixConstants own = c;
        own.weight = 1.0f;
        if (!EncodeShutterMix(&commands, &source, &source, s[2].get(), own)) return nullptr;
        ShutterMixConstants blend = c;
        blend.extraLinear = 1;
        blend.weight = t;
        if (!EncodeShutterMix(&commands, s[2].get(), s[current].get(), s[1 - current].get(), blend))
            return nullptr;
        current = 1 - current;
    }
    return s[current].get();
}

}  // namespace kvr::gfx
