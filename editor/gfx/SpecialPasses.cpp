#include <algorithm>

#include "editor/gfx/SpecialPassSource.h"
#include "editor/gfx/VideoCompositorImpl.h"

namespace kvr::gfx {

namespace {

struct SpecialPassInfo {
    const char* kernel;
    const char* source;
    const char* compileFailure;
    const char* encodeFailure;
};

const SpecialPassInfo& InfoOf(VideoCompositor::Impl::SpecialPass pass) {
    static const SpecialPassInfo kPasses[] = {
        {"apertureLayerPass", kApertureHlsl, "Vulkan could not compile the Aperture pass: ",
         "Vulkan could not encode the Aperture placement pass."},
        {"analogTvPass", kAnalogTvHlsl,
         "Vulkan could not compile the Analog TV pass: ", "Vulkan could not encode the Analog TV pass."},
        {"filmEmulationPass", kFilmEmulationHlsl, "Vulkan could not compile the Analog Finish pass: ",
         "Vulkan could not encode the Analog Finish pass."},
        {"receiverPass", kReceiverHlsl,
         "Vulkan could not compile the Receiver pass: ", "Vulkan could not encode the Receiver pass."},
        {"chromaticZoomPass", kChromaticZoomHlsl, "Vulkan could not compile the Chromatic Zoom pass: ",
         "Vulkan could not encode the Chromatic Zoom pass."},
        {"pictureTubePass", kPictureTubeHlsl, "Vulkan could not compile the Picture Tube pass: ",
         "Vulkan could not encode the Picture Tube pass."},
        {"swirlBokehPass", kSwirlBokehHlsl,
         "Vulkan could not compile the Swirl Bokeh pass: ", "Vulkan could not encode the Swirl Bokeh pass."},
    };
    return kPasses[static_cast<size_t>(pass)];
}

}  // namespace

bool VideoCompositor::Impl::EnsureSpecialPipeline(SpecialPass pass) {
    auto& pipeline = specialPipelines[static_cast<size_t>(pass)];
    if (pipeline) return true;
    if (!context) return Fail("No shared Vulkan device is configured.");
    const SpecialPassInfo& info = InfoOf(pass);
    std::string error;
    auto library =
        vk::ShaderLibrary::Compile(FilteredProgramSource(std::string(kSpecialPassCommonHlsl) + info.source),
                                   vk::ShaderStage::Compute, {}, CompositorShaderCacheFolder(), &error);
    if (library && !library->HasFunction(info.kernel))
        error = "the program has no function " + std::string(info.kernel);
    if (library && library->HasFunction(info.kernel)) {
        pipeline = vk::ComputePipeline::Create(context, *library, info.kernel, 8, 8, &error);
    }
    if (!pipeline) return Fail(info.compileFailure + CompilerDescription(error));
    return true;
}

bool VideoCompositor::Impl::EncodeSpecialPass(SpecialPass pass, vk::CommandBuffer* commands,
                                              vk::Texture* source, vk::Texture* destination,
                                              const MetalAnalogTvConstants& constants, int width,
                                              int height) {
    if (!EnsureSpecialPipeline(pass)) return false;
    const SpecialPassInfo& info = InfoOf(pass);
    if (!commands || !source || !destination) return Fail(info.encodeFailure);
    // A zero-sized surface is described, and dispatched, as 1 x 1.
    MetalAnalogTvConstants carrier = constants;
    carrier.outputSize[0] = static_cast<uint32_t>(std::max(width, 1));
    carrier.outputSize[1] = static_cast<uint32_t>(std::max(height, 1));
    vk::ComputeEncoder encoder = commands->BeginCompute(*specialPipelines[static_cast<size_t>(pass)]);
    encoder.SetTexture(0, *source);
    encoder.SetStorageTexture(0, *destination);
    if (!encoder.SetBytes(0, &carrier, sizeof carrier)) return Fail(info.encodeFailure);
    Dispatch(encoder, static_cast<int>(carrier.outputSize[0]), static_cast<int>(carrier.outputSize[1]));
    return true;
}

}  // namespace kvr::gfx
