#include "editor/gfx/VideoCompositor.h"

#include "editor/gfx/VideoCompositorImpl.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "editor/gfx/CompositorSource.h"
#include "editor/gfx/CompositorSurfaces.h"
#include "editor/gfx/EffectPacking.h"
#include "editor/gfx/FilmTexture.h"
#include "framework/color/CubeLut.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Pipeline.h"
#include "framework/gpu/ShaderLibrary.h"
#include "framework/platform/AppPaths.h"
#include "framework/ui/GpuWriteTracking.h"
#include "framework/ui/GraphicsDevice.h"

namespace kvr::gfx {

namespace vk = vy::gpu::vk;

namespace {

std::mutex gFilterMutex;
std::function<std::string(std::string)> gSourceFilter;

bool IsOrdinary(const CompositeLayer& layer) {
    return !layer.adjustment && !layer.solid;
}

}  // namespace

std::filesystem::path CompositorShaderCacheFolder() {
    auto paths = vy::platform::ResolveAppPaths();
    return paths ? paths->cacheDirectory / "shaders" : std::filesystem::path();
}

// The compiler's own text, without the shader layer's generic lead-in.
std::string CompilerDescription(const std::string& error) {
    static constexpr std::string_view kLead = "Vulkan could not compile the shader library: ";
    if (error.empty()) return "unknown error";
    return error.rfind(kLead, 0) == 0 ? error.substr(kLead.size()) : error;
}

std::string FilteredProgramSource(std::string source) {
    std::lock_guard lock(gFilterMutex);
    return gSourceFilter ? gSourceFilter(std::move(source)) : source;
}

bool VideoCompositor::Impl::EnsurePipeline() {
    if (pipelines.clearWorking && pipelines.compositeLayerWithEffects && pipelines.effectSegmentPass &&
        pipelines.presentComposite) {
        return true;
    }
    if (!device) return Fail("No shared Vulkan device is configured.");
    auto* native = static_cast<vk::Context*>(device->NativeDevice());
    if (!native) return Fail("The shared graphics device is not Vulkan.");
    // The device keeps its context alive, so the compositor's handle shares the device's ownership.
    if (context.get() != native) {
        context = std::shared_ptr<vk::Context>(device, native);
        surfaces = std::make_unique<CompositorSurfaces>(context);
        queue.reset();
    }
    if (!queue) queue = std::make_unique<vk::Queue>(context);
    if (!library) {
        std::string error;
        library =
            vk::ShaderLibrary::Compile(FilteredProgramSource(AssembleCompositorSource()),
                                       vk::ShaderStage::Compute, {}, CompositorShaderCacheFolder(), &error);
        if (!library)
            return Fail("Vulkan could not compile the video compositor: " + CompilerDescription(error));
    }
    if (!EnsureComputePipeline(pipelines.clearWorking, "clearWorking") ||
        !EnsureComputePipeline(pipelines.compositeLayerWithEffects, "compositeLayerWithEffects")) {
        return false;
    }
    if (ReadWriteTier2() && !EnsureComputePipeline(pipelines.compositeSimplePlate, "compositeSimplePlate")) {
        return false;
    }
    return EnsureComputePipeline(pipelines.effectSegmentPass, "effectSegmentPass") &&
           EnsureComputePipeline(pipelines.presentComposite, "presentComposite");
}

bool VideoCompositor::Impl::EnsureComputePipeline(std::shared_ptr<vk::ComputePipeline>& slot,
                                                  const char* name) {
    if (slot) return true;
    if (!library || !library->HasFunction(name)) {
        return Fail(std::string("Vulkan could not find the video compositor function: ") +
                    (name && *name ? name : "unknown function"));
    }
    std::string error;
    slot = vk::ComputePipeline::Create(context, *library, name, 8, 8, &error);
    if (!slot) {
        return Fail(std::string("Vulkan could not create the video compositor pipeline ") + name + ": " +
                    (error.empty() ? "unknown error" : error));
    }
    return true;
}

bool VideoCompositor::Impl::EnsureRequestPipelines(
    const CompositeRequest& request, const std::vector<std::vector<EffectSegment>>& layerSegments,
    const std::vector<EffectSegment>& outputSegments) {
    for (size_t m = 0; m < request.layers.size(); ++m) {
        const CompositeLayer& layer = request.layers[m];
        if (!(layer.opacity > 0.0f)) continue;
        for (const EffectSegment& segment : layerSegments[m]) {
            if (segment.blur) {
                const bool small = std::max(segment.blurRadius, 0.0f) * 0.05f <= 0.75f;
                if (small ? !EnsureComputePipeline(pipelines.smallGaussianBlur, "smallGaussianBlur")
                          : !EnsureComputePipeline(pipelines.kawaseBlurPass, "kawaseBlurPass")) {
                    return false;
                }
            }
            if (segment.needsLookPyramid &&
                !EnsureComputePipeline(pipelines.lookPyramidPass, "lookPyramidPass")) {
                return false;
            }
            if (segment.drawPlate &&
                !EnsureComputePipeline(pipelines.renderHeldBackdrop, "renderHeldBackdrop")) {
                return false;
            }
            if (segment.hasParticles) {
                const uint32_t mode = segment.particleBlendMode;
                if (!EnsureParticlePipeline(mode == 2 || mode == 6 || mode == 12)) return false;
            }
        }
        if (IsOrdinary(layer) && layer.source.texture && layer.temporalSampleCount > 0 &&
            !EnsureComputePipeline(pipelines.shutterMix, "shutterMix")) {
            return false;
        }
    }
    if (!outputSegments.empty()) {
        if (!EnsureComputePipeline(pipelines.outputEffectPass, "outputEffectPass")) return false;
        for (const EffectSegment& segment : outputSegments) {
            if (segment.needsLookPyramid &&
                !EnsureComputePipeline(pipelines.lookPyramidPass, "lookPyramidPass")) {
                return false;
            }
        }
    }
    return !request.outputLut || EnsureComputePipeline(pipelines.outputLutPass, "outputLutPass");
}

std::shared_ptr<vk::ComputePipeline>* VideoCompositor::Impl::PipelineNamed(std::string_view name) {
    struct Entry {
        std::string_view name;
        std::shared_ptr<vk::ComputePipeline> Pipelines::*member;
    };
    static constexpr Entry kEntries[] = {
        {"clearWorking", &Pipelines::clearWorking},
        {"compositeLayerWithEffects", &Pipelines::compositeLayerWithEffects},
        {"compositeSimplePlate", &Pipelines::compositeSimplePlate},
        {"effectSegmentPass", &Pipelines::effectSegmentPass},
        {"presentComposite", &Pipelines::presentComposite},
        {"smallGaussianBlur", &Pipelines::smallGaussianBlur},
        {"kawaseBlurPass", &Pipelines::kawaseBlurPass},
        {"lookPyramidPass", &Pipelines::lookPyramidPass},
        {"renderHeldBackdrop", &Pipelines::renderHeldBackdrop},
        {"shutterMix", &Pipelines::shutterMix},
        {"outputEffectPass", &Pipelines::outputEffectPass},
        {"outputLutPass", &Pipelines::outputLutPass},
    };
    for (const Entry& e : kEntries) {
        if (e.name == name) return &(pipelines.*(e.member));
    }
    return nullptr;
}

int NormalizeOutputBitDepth(int32_t depth) {
    return depth < 10 ? 8 : depth < 16 ? 10 : 16;
}

VideoCompositor::VideoCompositor() : impl_(std::make_unique<Impl>()) {}
VideoCompositor::~VideoCompositor() = default;

void VideoCompositor::Configure(std::shared_ptr<vy::ui::GraphicsDevice> device) {
    if (device == impl_->device) return;
    auto fresh = std::make_unique<Impl>();
    fresh->device = std::move(device);
    fresh->forceGeneralPath = impl_->forceGeneralPath;
    impl_ = std::move(fresh);
}

const std::string& VideoCompositor::LastError() const {
    return impl_->lastError;
}

std::optional<CompositeSurface> VideoCompositor::Composite(const CompositeRequest& request,
                                                           bool waitUntilCompleted) {
    Impl& impl = *impl_;
    impl.lastError.clear();
    for (const CompositeLayer& layer : request.layers) {
        if (!layer.error.empty()) {
            impl.lastError = layer.error;
            return std::nullopt;
        }
    }
    if (request.width < 1 || request.height < 1) {
        impl.Fail("The composite output size is invalid.");
        return std::nullopt;
    }
    if (!impl.EnsurePipeline()) return std::nullopt;
    const bool needsFilm =
        std::any_of(request.layers.begin(), request.layers.end(), [](const CompositeLayer& layer) {
            return std::any_of(layer.effects.begin(), layer.effects.end(), [](const CompositeEffect& e) {
                return e.kind == kTapeKind ||
                       (e.kind == kOverlayKind && (e.parameters[0] == 0.0f || e.parameters[0] == 4.0f));
            });
        });
    if (needsFilm && !impl.film) {
        impl.film =
            impl.device->CreateBgra8Texture(FilmTextureBgra().data(), kFilmTextureSize, kFilmTextureSize);
        if (!impl.film) {
            impl.Fail("The film texture could not be uploaded.");
            return std::nullopt;
        }
    }

    const int depth = NormalizeOutputBitDepth(request.outputBitDepth);
    std::shared_ptr<CompositorSurfaces::Slot> slot =
        impl.surfaces->AcquireSlot(request.width, request.height, depth, &impl.lastError);
    if (!slot) return std::nullopt;

    bool locked = false;
    // A more specific message from a step inside (surfaces, the pyramid) is kept.
    const auto kOutputStackFailure = [&impl] {
        return impl.lastError.empty() ? std::string("Vulkan could not encode the output color effect stack.")
                                      : std::string();
    };
    // Every failure from here releases the slot and the submission lock.
    auto fail = [&](std::string message) -> std::optional<CompositeSurface> {
        if (!message.empty()) impl.lastError = std::move(message);
        if (locked) impl.device->UnlockSubmission();
        impl.surfaces->ReleaseSlot(*slot);
        return std::nullopt;
    };

    EffectPacker packer(impl.surfaces.get(), slot.get(), request.blendSpace);
    std::vector<std::vector<EffectSegment>> layerSegments(request.layers.size());
    std::vector<const CompositeEffect*> apertures(request.layers.size(), nullptr);
    for (size_t m = 0; m < request.layers.size(); ++m) {
        std::string error;
        if (!packer.PackLayer(request.layers[m], &layerSegments[m], &apertures[m], &error)) {
            if (packer.LimitHit())
                return fail("The compositor effect stack exceeds the bounded 512-effect request limit.");
            return fail(error.empty() ? "Vulkan could not assemble the compositor effect stack." : error);
        }
    }
    std::vector<EffectSegment> outputSegments;
    if (!packer.PackOutputSteps(request, &outputSegments)) {
        return fail("The output effect stack exceeds the bounded compositor request limit.");
    }
    if (request.outputEffectBoundary > request.layers.size()) {
        return fail("The output effect boundary is outside the compositor layer stack.");
    }
    if (!impl.EnsureRequestPipelines(request, layerSegments, outputSegments)) return fail({});
    if (request.outputLut && !impl.surfaces->EnsureLut(request.outputLut, &impl.lastError)) return fail({});
    const std::vector<uint8_t>& packed = packer.Bytes();
    if (!impl.surfaces->EnsureEffectBuffer(*slot, packed.size(), &impl.lastError)) return fail({});
    if (!packed.empty()) std::memcpy(slot->effectBuffer->Data(), packed.data(), packed.size());

    impl.device->LockSubmission();
    locked = true;
    std::shared_ptr<vk::CommandBuffer> commands = impl.queue->MakeCommandBuffer(nullptr);
    if (!commands) return fail("Vulkan could not create a compositor command buffer.");
    if (impl.failNextCommand) {
        impl.failNextCommand = false;
        commands->FailRecordingForTesting("the test asked for a failure");
    }
    for (const CompositeLayer& layer : request.layers) {
        for (const CompositeTextureRef* ref :
             {&layer.alphaMask, &layer.source, &layer.frameBlend, &layer.stamp}) {
            vy::ui::EncodeMetalGpuRead(ref->texture, commands.get(), ref->owner);
        }
        for (const auto& sample : layer.temporalSamples) {
            vy::ui::EncodeMetalGpuRead(sample.texture, commands.get(), sample.owner);
        }
        for (const auto& plate : layer.generatedPlates) {
            vy::ui::EncodeMetalGpuRead(plate.texture, commands.get(), plate.owner);
        }
    }
    if (impl.film) vy::ui::EncodeMetalGpuRead(impl.film->NativeTexture(), commands.get(), impl.film);
    if (impl.surfaces->lutTexture()) {
        vy::ui::EncodeMetalGpuRead(impl.surfaces->lutTexture().get(), commands.get(), {});
    }

    vk::Texture* working[2] = {slot->workingA.get(), slot->workingB.get()};
    int current = 0;
    {
        vk::ComputeEncoder encoder = commands->BeginCompute(*impl.pipelines.clearWorking);
        encoder.SetStorageTexture(0, *working[current]);
        const float clearAlpha = request.transparentBackground ? 0.0f : 1.0f;
        encoder.SetPushConstants(&clearAlpha, sizeof clearAlpha);
        impl.Dispatch(encoder, request.width, request.height);
    }
    // The output stack grades what lies below the boundary: tone mapping, output look, lookup table and
    // SDR conform, each a full-frame pass from current into the other working picture.
    const bool hasOutputStack = !outputSegments.empty() || request.outputLut;
    bool outputStackDone = false;
    auto runOutputStack = [&]() {
        outputStackDone = true;
        bool lutDone = !request.outputLut;
        auto lutStep = [&]() {
            lutDone = true;
            if (!impl.EncodeOutputLut(*commands, *working[current], *working[1 - current])) return false;
            current = 1 - current;
            return true;
        };
        for (const EffectSegment& segment : outputSegments) {
            if (packer.RecordAt(segment.offset).header[0] == kSdrConformKind && !lutDone && !lutStep())
                return false;
            const CompositorSurfaces::EffectSurfaces* pyramid = nullptr;
            if (segment.needsLookPyramid) {
                auto* set = impl.surfaces->AcquireEffectSurfaces(*slot, request.width, request.height,
                                                                 &impl.lastError);
                if (!set || !impl.EncodeLookPyramid(commands.get(), set, working[current], working[current],
                                                    MetalLayerConstants{}, false, -1.0f)) {
                    return false;
                }
                pyramid = set;
            }
            if (!impl.EncodeOutputEffect(*commands, *slot->effectBuffer, segment.offset, *working[current],
                                         *working[1 - current], pyramid)) {
                return false;
            }
            current = 1 - current;
        }
        return lutDone || lutStep();
    };
    for (size_t m = 0; m < request.layers.size(); ++m) {
        if (hasOutputStack && !outputStackDone && m == request.outputEffectBoundary && !runOutputStack()) {
            return fail(kOutputStackFailure());
        }
        const CompositeLayer& layer = request.layers[m];
        if (!(layer.opacity > 0.0f)) continue;
        const bool sized = layer.sourceWidth >= 1 && layer.sourceHeight >= 1;
        if (layer.adjustment && !sized) return fail("An adjustment layer has no composite to grade.");
        if (IsOrdinary(layer) && (!layer.source.texture || !sized)) {
            return fail("A compositor layer is not a completed Vulkan RGB surface.");
        }
        if (!impl.DrawLayer(*commands, request, layer, layerSegments[m], *slot, apertures[m], working,
                            current)) {
            return fail({});
        }
    }
    if (hasOutputStack && !outputStackDone && request.outputEffectBoundary == request.layers.size() &&
        !runOutputStack()) {
        return fail(kOutputStackFailure());
    }

    {
        vk::ComputeEncoder encoder = commands->BeginCompute(*impl.pipelines.presentComposite);
        encoder.SetTexture(0, *working[current]);
        encoder.SetStorageTexture(0, *slot->output);
        PresentConstants present;
        present.outputSize[0] = static_cast<uint32_t>(request.width);
        present.outputSize[1] = static_cast<uint32_t>(request.height);
        present.outputTransfer = static_cast<uint32_t>(request.outputTransfer);
        present.outputPrimaries = static_cast<uint32_t>(request.outputPrimaries);
        present.ditherSeed = request.ditherSeed;
        present.ditherScale = depth == 8 ? 1.0f / 255.0f : depth == 10 ? 1.0f / 1023.0f : 0.0f;
        encoder.SetPushConstants(&present, sizeof present);
        impl.Dispatch(encoder, request.width, request.height);
    }

    auto lease = std::make_shared<CompositorSurfaces::Lease>(slot);
    if (!vy::ui::PublishMetalGpuWrite(slot->output.get(), commands.get(), lease)) {
        impl.device->UnlockSubmission();
        locked = false;
        impl.lastError = "Vulkan could not synchronize the composite output.";
        return std::nullopt;
    }
    std::string commitError;
    const bool committed = commands->Commit(&commitError);
    slot->lastCommandBuffer = commands;
    impl.device->UnlockSubmission();
    locked = false;
    if (waitUntilCompleted) {
        commands->WaitUntilCompleted();
        if (!committed || commands->Status() != vk::CommandStatus::Completed) {
            slot->lastCommandBuffer.reset();
            impl.lastError = "The Vulkan compositor command failed: " +
                             (commitError.empty() ? std::string("unknown error") : commitError);
            return std::nullopt;
        }
    }
    return CompositeSurface{slot->output.get(), lease, request.width, request.height};
}

BackdropCacheTelemetryRecord VideoCompositor::BackdropCacheTelemetry() const {
    return impl_->surfaces ? impl_->surfaces->Telemetry() : BackdropCacheTelemetryRecord{};
}

void VideoCompositor::FailNextCommandForTest() {
    impl_->failNextCommand = true;
}

void VideoCompositor::FailNextEffectResourceAllocationForTest() {
    if (impl_->surfaces) impl_->surfaces->FailNextEffectResourceAllocation();
}

size_t VideoCompositor::OutputSlotCountForTest() const {
    return impl_->surfaces ? impl_->surfaces->slots().size() : 0;
}

uint64_t VideoCompositor::OutputSlotBytesForTest() const {
    uint64_t bytes = 0;
    if (impl_->surfaces) {
        for (const auto& slot : impl_->surfaces->slots()) bytes += CompositorSurfaces::SlotBytes(*slot);
    }
    return bytes;
}

bool VideoCompositor::HasPipelineForTest(std::string_view kernel) const {
    auto* slot = impl_->PipelineNamed(kernel);
    return slot && *slot;
}

void VideoCompositor::ForceGeneralPathForTest(bool force) {
    impl_->forceGeneralPath = force;
}

void VideoCompositor::SetSourceFilterForTesting(std::function<std::string(std::string)> filter) {
    std::lock_guard lock(gFilterMutex);
    gSourceFilter = std::move(filter);
}

bool CompositorRunsOnGpu() {
    return true;
}

}  // namespace kvr::gfx
