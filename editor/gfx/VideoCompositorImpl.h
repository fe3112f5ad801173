#pragma once

// The compositor's state, shared by its sources and tests; not for other libraries.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/gfx/CompositeRequest.h"
#include "editor/gfx/CompositorConstants.h"
#include "editor/gfx/CompositorSurfaces.h"
#include "editor/gfx/EffectPacking.h"
#include "editor/gfx/VideoCompositor.h"
#include "framework/color/CubeLut.h"
#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Pipeline.h"
#include "framework/gpu/ShaderLibrary.h"
#include "framework/gpu/Texture.h"

namespace vy::ui {
class GraphicsDevice;
class GraphicsTexture;
}  // namespace vy::ui

namespace kvr::gfx {

namespace vk = vy::gpu::vk;

// The compositor's program texts after the test filter (VideoCompositor::SetSourceFilterForTesting).
std::string FilteredProgramSource(std::string source);
// The layer constants of a layer as the kernels read it (before any pass converted its picture).
MetalLayerConstants FillLayerConstants(const CompositeRequest& request, const CompositeLayer& layer,
                                       bool shuttered, bool hasFrameBlend, bool hasMask);
// The SPIR-V cache folder of the application, or none.
std::filesystem::path CompositorShaderCacheFolder();
// The compiler's own text of a shader-library failure, or "unknown error".
std::string CompilerDescription(const std::string& error);

struct VideoCompositor::Impl {
    struct Pipelines {
        std::shared_ptr<vk::ComputePipeline> clearWorking;
        std::shared_ptr<vk::ComputePipeline> compositeLayerWithEffects;
        std::shared_ptr<vk::ComputePipeline> compositeSimplePlate;
        std::shared_ptr<vk::ComputePipeline> effectSegmentPass;
        std::shared_ptr<vk::ComputePipeline> presentComposite;
        std::shared_ptr<vk::ComputePipeline> smallGaussianBlur;
        std::shared_ptr<vk::ComputePipeline> kawaseBlurPass;
        std::shared_ptr<vk::ComputePipeline> lookPyramidPass;
        std::shared_ptr<vk::ComputePipeline> renderHeldBackdrop;
        std::shared_ptr<vk::ComputePipeline> shutterMix;
        std::shared_ptr<vk::ComputePipeline> outputEffectPass;
        std::shared_ptr<vk::ComputePipeline> outputLutPass;
    };

    std::shared_ptr<vy::ui::GraphicsDevice> device;
    std::shared_ptr<vk::Context> context;
    std::unique_ptr<vk::Queue> queue;
    std::shared_ptr<vk::ShaderLibrary> library;
    Pipelines pipelines;
    std::unique_ptr<CompositorSurfaces> surfaces;
    std::string lastError;
    bool forceGeneralPath = false;
    bool failNextCommand = false;
    // Uploaded by the first frame whose effects read it; kept as long as the compositor.
    std::shared_ptr<vy::ui::GraphicsTexture> film;

    bool Fail(std::string message) {
        lastError = std::move(message);
        return false;
    }

    bool ReadWriteTier2() const {
        // Every device this layer accepts reads and writes rgba16f storage images with a format.
        return !forceGeneralPath;
    }

    bool EnsurePipeline();
    bool EnsureComputePipeline(std::shared_ptr<vk::ComputePipeline>& slot, const char* name);
    bool EnsureRequestPipelines(const CompositeRequest& request,
                                const std::vector<std::vector<EffectSegment>>& layerSegments,
                                const std::vector<EffectSegment>& outputSegments);
    void Dispatch(vk::ComputeEncoder& encoder, int width, int height) { encoder.Dispatch(width, height); }
    std::shared_ptr<vk::ComputePipeline>* PipelineNamed(std::string_view name);

    // Full-surface passes; each records its own message on failure.
    bool EncodeGaussianBlur(vk::CommandBuffer* commands, CompositorSurfaces::EffectSurfaces* surfaces,
                            vk::Texture* input, vk::Texture* output, float radius, bool repeatEdges,
                            float mix);
    bool EncodeLookPyramid(vk::CommandBuffer* commands, CompositorSurfaces::EffectSurfaces* surfaces,
                           vk::Texture* source, vk::Texture* adjacent, const MetalLayerConstants& constants,
                           bool decode, float opticalThreshold);
    // One output step (tone mapping, output look or SDR conform) from current into target; pyramid holds
    // the look pyramid when the step needs it.
    bool EncodeOutputEffect(vk::CommandBuffer& commands, vk::Buffer& effects, uint64_t offset,
                            vk::Texture& current, vk::Texture& target,
                            const CompositorSurfaces::EffectSurfaces* pyramid);
    bool EncodeOutputLut(vk::CommandBuffer& commands, vk::Texture& current, vk::Texture& target);
    bool EncodeShutterMix(vk::CommandBuffer* commands, vk::Texture* accumulator, vk::Texture* extra,
                          vk::Texture* output, const ShutterMixConstants& constants);
    // Averages the kept samples of a layer (with glow and the mix with its own frame) into a shutter
    // texture and returns it: premultiplied linear light.
    vk::Texture* EncodeSlowShutter(vk::CommandBuffer& commands, const CompositeLayer& layer,
                                   const std::vector<vk::Texture*>& samples, vk::Texture& source);

    // The particle draw: normal (premultiplied source-over) and additive render pipelines.
    std::shared_ptr<vk::ShaderLibrary> particleVertexLibrary;
    std::shared_ptr<vk::ShaderLibrary> particleFragmentLibrary;
    std::shared_ptr<vk::RenderPipeline> particleNormal;
    std::shared_ptr<vk::RenderPipeline> particleAdditive;
    bool EnsureParticlePipeline(bool additive);
    // Clears the plate and draws the segment's particle system into it.
    bool DrawParticles(vk::CommandBuffer& commands, vk::Texture& plate, const EffectSegment& segment);

    // Composites one layer over working[current] (simple plate in place, or the layer kernel into the
    // other picture, flipping current).
    bool DrawLayer(vk::CommandBuffer& commands, const CompositeRequest& request, const CompositeLayer& layer,
                   const std::vector<EffectSegment>& segments, CompositorSurfaces::Slot& slot,
                   const CompositeEffect* aperture, vk::Texture* working[2], int& current);

    // The passes outside the fused kernel, each compiled from its own source on first use: 0 Aperture,
    // then kinds 48 to 53 in order.
    enum SpecialPass {
        kAperture,
        kAnalogTv,
        kFilmEmulation,
        kReceiver,
        kChromaticZoom,
        kPictureTube,
        kSwirlBokeh
    };
    std::array<std::shared_ptr<vk::ComputePipeline>, 7> specialPipelines;
    bool EnsureSpecialPipeline(SpecialPass pass);
    bool EncodeSpecialPass(SpecialPass pass, vk::CommandBuffer* commands, vk::Texture* source,
                           vk::Texture* destination, const MetalAnalogTvConstants& constants, int width,
                           int height);
    bool EnsureAperturePipeline() { return EnsureSpecialPipeline(kAperture); }
    bool EnsureAnalogTvPipeline() { return EnsureSpecialPipeline(kAnalogTv); }
    bool EnsureFilmEmulationPipeline() { return EnsureSpecialPipeline(kFilmEmulation); }
    bool EnsureReceiverPipeline() { return EnsureSpecialPipeline(kReceiver); }
    bool EnsureChromaticZoomPipeline() { return EnsureSpecialPipeline(kChromaticZoom); }
    bool EnsurePictureTubePipeline() { return EnsureSpecialPipeline(kPictureTube); }
    bool EnsureSwirlBokehPipeline() { return EnsureSpecialPipeline(kSwirlBokeh); }
    bool EncodeAnalogTv(vk::CommandBuffer* c, vk::Texture* s, vk::Texture* d, const MetalAnalogTvConstants& k,
                        int w, int h) {
        return EncodeSpecialPass(kAnalogTv, c, s, d, k, w, h);
    }
    bool EncodeFilmEmulation(vk::CommandBuffer* c, vk::Texture* s, vk::Texture* d,
                             const MetalAnalogTvConstants& k, int w, int h) {
        return EncodeSpecialPass(kFilmEmulation, c, s, d, k, w, h);
    }
    bool EncodeReceiver(vk::CommandBuffer* c, vk::Texture* s, vk::Texture* d, const MetalAnalogTvConstants& k,
                        int w, int h) {
        return EncodeSpecialPass(kReceiver, c, s, d, k, w, h);
    }
    bool EncodeChromaticZoom(vk::CommandBuffer* c, vk::Texture* s, vk::Texture* d,
                             const MetalAnalogTvConstants& k, int w, int h) {
        return EncodeSpecialPass(kChromaticZoom, c, s, d, k, w, h);
    }
    bool EncodePictureTube(vk::CommandBuffer* c, vk::Texture* s, vk::Texture* d,
                           const MetalAnalogTvConstants& k, int w, int h) {
        return EncodeSpecialPass(kPictureTube, c, s, d, k, w, h);
    }
    bool EncodeSwirlBokeh(vk::CommandBuffer* c, vk::Texture* s, vk::Texture* d,
                          const MetalAnalogTvConstants& k, int w, int h) {
        return EncodeSpecialPass(kSwirlBokeh, c, s, d, k, w, h);
    }
};

}  // namespace kvr::gfx
