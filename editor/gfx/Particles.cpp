#include "editor/gfx/ParticleSource.h"
#include "editor/gfx/VideoCompositorImpl.h"

namespace kvr::gfx {

bool VideoCompositor::Impl::EnsureParticlePipeline(bool additive) {
    std::shared_ptr<vk::RenderPipeline>& pipeline = additive ? particleAdditive : particleNormal;
    if (pipeline) return true;
    if (!context) return Fail("No shared Vulkan device is configured.");
    std::string error;
    const std::string source = FilteredProgramSource(std::string(kParticleConstantsHlsl) + kParticleHlsl);
    if (!particleVertexLibrary) {
        particleVertexLibrary =
            vk::ShaderLibrary::Compile(source, vk::ShaderStage::Vertex, {{"KVR_PARTICLE_VERTEX", "1"}},
                                       CompositorShaderCacheFolder(), &error);
    }
    if (particleVertexLibrary && !particleFragmentLibrary) {
        particleFragmentLibrary =
            vk::ShaderLibrary::Compile(source, vk::ShaderStage::Fragment, {{"KVR_PARTICLE_FRAGMENT", "1"}},
                                       CompositorShaderCacheFolder(), &error);
    }
    if (!particleVertexLibrary || !particleFragmentLibrary) {
        // Nothing is kept after a failure, so the next frame compiles again.
        particleVertexLibrary.reset();
        return Fail("Vulkan could not create the Particle compositor pipeline: " +
                    CompilerDescription(error));
    }
    if (!particleVertexLibrary->HasFunction("particleVertex") ||
        !particleFragmentLibrary->HasFunction("particleFragment")) {
        return Fail("Vulkan could not find the Particle compositor functions.");
    }
    vk::RenderPipelineDesc desc;
    desc.vertexLibrary = particleVertexLibrary.get();
    desc.vertexEntry = "particleVertex";
    desc.fragmentLibrary = particleFragmentLibrary.get();
    desc.fragmentEntry = "particleFragment";
    desc.colorFormat = vk::Format::RgbaHalf;
    // The fragments are premultiplied: the normal pipeline is source-over, the additive one adds.
    desc.blend.enabled = true;
    desc.blend.sourceColor = desc.blend.sourceAlpha = vk::BlendFactor::One;
    desc.blend.destinationColor = desc.blend.destinationAlpha =
        additive ? vk::BlendFactor::One : vk::BlendFactor::OneMinusSourceAlpha;
    pipeline = vk::RenderPipeline::Create(context, desc, &error);
    if (!pipeline) {
        return Fail("Vulkan could not create the Particle compositor pipeline: " +
                    (error.empty() ? std::string("unknown error") : error));
    }
    return true;
}

bool VideoCompositor::Impl::DrawParticles(vk::CommandBuffer& commands, vk::Texture& plate,
                                          const EffectSegment& segment) {
    const uint32_t mode = segment.particleBlendMode;
    const bool additive = mode == 2 || mode == 6 || mode == 12;
    if (!EnsureParticlePipeline(additive)) return false;
    if (!(plate.desc().usage & vk::kTextureRenderTarget) || plate.format() != vk::Format::RgbaHalf)
        return false;
    const vk::ClearColor clear;
    vk::RenderEncoder encoder =
        commands.BeginRender(plate, &clear, additive ? *particleAdditive : *particleNormal);
    if (!encoder.SetBytes(0, &segment.particleConstants, sizeof segment.particleConstants)) return false;
    encoder.Draw(6, static_cast<int>(segment.particleCount));
    encoder.End();
    return true;
}

}  // namespace kvr::gfx
