#include "editor/gfx/transitions/TransitionRenderer.h"

#include <array>
#include <string_view>
#include <utility>

#include "editor/gfx/transitions/TransitionShaders.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Context.h"
#include "framework/gpu/Pipeline.h"
#include "framework/gpu/ShaderLibrary.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GpuWriteTracking.h"
#include "framework/ui/GraphicsDevice.h"

namespace kvr::gfx {
namespace vk = vy::gpu::vk;

namespace {

// Registers 0-3 hold the pictures, 4-9 the slot's surfaces.
constexpr int kBoundRegisters = 10;
constexpr std::size_t kMaxOutputs = 2;

struct Surface {
    std::shared_ptr<vk::Texture> texture;
    std::int32_t width = 0;
    std::int32_t height = 0;
    vk::Format format = vk::Format::RgbaHalf;
};

struct SlotResources {
    std::string key;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t capabilities = 0;
    std::vector<Surface> surfaces;  // index = plan surface id
    std::vector<std::shared_ptr<Surface>> outputs;

    // Drops references only: submitted work keeps what it uses alive until it completes.
    void Reset() { *this = SlotResources{}; }
};

struct Pipeline {
    std::string key;
    std::int32_t shader = 0;
    std::uint32_t capabilities = 0;
    std::int32_t blend = 0;
    vk::Format format = vk::Format::RgbaHalf;
    bool fixture = false;
    std::shared_ptr<vk::RenderPipeline> state;
};

vk::Format SurfaceFormat(TransitionSurfaceFormat format) {
    if (format == TransitionSurfaceFormat::Rgba8) return vk::Format::Rgba8;
    if (format == TransitionSurfaceFormat::R8) return vk::Format::R8;
    return vk::Format::RgbaHalf;
}

// The sentence, then the compiler's own text when there is one, then a full stop.
std::string VulkanError(std::string message, std::string_view detail) {
    constexpr std::string_view kLibraryPrefix = "Vulkan could not compile the shader library: ";
    if (detail.substr(0, kLibraryPrefix.size()) == kLibraryPrefix)
        detail.remove_prefix(kLibraryPrefix.size());
    while (!detail.empty() && (detail.back() == '.' || detail.back() == '\n' || detail.back() == ' ')) {
        detail.remove_suffix(1);
    }
    if (!detail.empty()) message += ": " + std::string(detail);
    return message + ".";
}

vk::BlendState BlendFor(std::int32_t blend) {
    using F = vk::BlendFactor;
    if (blend == kTransitionBlendOver) {
        return {true,
                F::One,
                F::OneMinusSourceAlpha,
                vk::BlendOperation::Add,
                F::One,
                F::OneMinusSourceAlpha,
                vk::BlendOperation::Add};
    }
    if (blend == kTransitionBlendAdd)
        return {true, F::One, F::One, vk::BlendOperation::Add, F::One, F::One, vk::BlendOperation::Add};
    return {};
}

}  // namespace

struct TransitionRenderer::Impl {
    std::shared_ptr<vy::ui::GraphicsDevice> device;
    TransitionExcursionDriver driver;
    std::array<SlotResources, 4> slots;
    std::shared_ptr<vk::Context> context;
    std::unique_ptr<vk::Queue> queue;
    std::shared_ptr<vk::ShaderLibrary> library;  // the prelude alone, for VSTransition
    // Stands in for unbound registers: Vulkan needs every register a shader reads bound to something.
    std::shared_ptr<vk::Texture> placeholder;
    std::vector<Pipeline> pipelines;
    std::string lastError;
    bool ready = false;
    bool testFixtureShader = false;
    std::uint64_t creationCount = 0;
    std::uint32_t lastPassCount = 0;
    std::uint32_t lastSurfaceCount = 0;

    bool Fail(std::string message) {
        lastError = std::move(message);
        return false;
    }

    void ReleaseSlot(std::uint64_t slot) {
        if (slot >= slots.size()) return;
        slots[slot].Reset();
        driver.pool.Clear(static_cast<unsigned long>(slot));
    }

    void ReleaseDeviceState() {
        pipelines.clear();
        library.reset();
        placeholder.reset();
        queue.reset();
        context.reset();
        ready = false;
    }

    bool EnsureDeviceState() {
        if (ready) return true;
        if (!device) return Fail("The graphics device is unavailable. Restart the editor and try again.");
        auto* native = static_cast<vk::Context*>(device->NativeDevice());
        if (!native) return Fail("The shared graphics device is not Vulkan.");
        // The device owns its context; sharing its ownership keeps the context alive as long as we are.
        context = std::shared_ptr<vk::Context>(device, native);
        queue = std::make_unique<vk::Queue>(context);
        std::string error;
        library = vk::ShaderLibrary::Compile(shaders::kTransitionPrelude, vk::ShaderStage::Vertex,
                                             {{shaders::kTransitionVertexDefine, "1"}}, {}, &error);
        if (!library) {
            ReleaseDeviceState();
            return Fail(VulkanError("Vulkan could not compile the Smart Transition shader library", error));
        }
        if (!library->HasFunction("VSTransition")) {
            ReleaseDeviceState();
            return Fail("The Smart Transition shader library has no VSTransition entry point.");
        }
        placeholder =
            vk::Texture::Create(context, {vk::Format::RgbaHalf, 1, 1, 1, 1, vk::kTextureSampled}, &error);
        if (!placeholder) {
            ReleaseDeviceState();
            return Fail("The Smart Transition renderer could not initialize its Vulkan state.");
        }
        ++creationCount;
        ready = true;
        return true;
    }

    bool CreateSurface(std::int32_t width, std::int32_t height, vk::Format format, Surface* surface) {
        auto texture = vk::Texture::Create(
            context, {format, width, height, 1, 1, vk::kTextureSampled | vk::kTextureRenderTarget}, nullptr);
        if (!texture) return Fail("The GPU could not allocate a Smart Transition surface.");
        *surface = {std::move(texture), width, height, format};
        ++creationCount;
        return true;
    }

    // The cached pipeline of the pass, built on a miss; null with lastError set on failure.
    vk::RenderPipeline* PipelineFor(const TransitionDispatch& dispatch, const TransitionPass& pass,
                                    vk::Format format) {
        const std::string& id = dispatch.package->id;
        for (const Pipeline& p : pipelines) {
            if (p.key == id && p.shader == pass.shader && p.capabilities == dispatch.capabilities &&
                p.blend == pass.blend && p.format == format && p.fixture == testFixtureShader) {
                return p.state.get();
            }
        }
        const char* source = nullptr;
        if (testFixtureShader) {
            source = shaders::kTransitionTestFixture;
        } else if (pass.shader == 0) {
            const shaders::TransitionShaderRow* row = shaders::FindTransitionShader(id);
            if (row) source = row->source;
        }
        if (!source || !*source) {
            Fail("This build has no Vulkan shader for the transition package " + id + " pass " +
                 std::to_string(pass.shader) + ".");
            return nullptr;
        }
        std::string error;
        auto fragment = vk::ShaderLibrary::Compile(std::string(shaders::kTransitionPrelude) + source,
                                                   vk::ShaderStage::Fragment, {}, {}, &error);
        if (!fragment) {
            Fail(VulkanError("A Smart Transition shader could not be compiled", error));
            return nullptr;
        }
        if (!fragment->HasFunction("PSTransition")) {
            Fail("The Smart Transition shader for package " + id + " has no PSTransition entry point.");
            return nullptr;
        }
        vk::RenderPipelineDesc desc;
        desc.vertexLibrary = library.get();
        desc.vertexEntry = "VSTransition";
        desc.fragmentLibrary = fragment.get();
        desc.fragmentEntry = "PSTransition";
        desc.colorFormat = format;
        desc.blend = BlendFor(pass.blend);
        auto state = vk::RenderPipeline::Create(context, desc, &error);
        if (!state) {
            Fail(VulkanError("A Smart Transition pipeline could not be created", error));
            return nullptr;
        }
        pipelines.push_back(
            {id, pass.shader, dispatch.capabilities, pass.blend, format, testFixtureShader, state});
        ++creationCount;
        return pipelines.back().state.get();
    }

    std::optional<TransitionSurface> Render(const TransitionRenderRequest& request);
    bool Draw(const TransitionRenderRequest& request, const TransitionDispatch& dispatch,
              std::shared_ptr<Surface>* output);
};

std::optional<TransitionSurface> TransitionRenderer::Impl::Render(const TransitionRenderRequest& request) {
    lastError.clear();
    lastPassCount = 0;
    lastSurfaceCount = 0;
    TransitionDispatch dispatch;
    if (!driver.Prepare(request, &dispatch, &lastError)) return std::nullopt;
    // Evicted slots go at once, so a failure below cannot leave their textures allocated while the pool
    // already counts them free. The pool emptied them itself; clearing them there again would also empty
    // the slot it has just granted when that is the one it evicted.
    for (std::uint64_t slot : dispatch.evicted) {
        if (slot < slots.size()) slots[slot].Reset();
    }
    std::shared_ptr<Surface> output;
    if (!Draw(request, dispatch, &output)) {
        ReleaseSlot(dispatch.slot);
        return std::nullopt;
    }
    lastPassCount = static_cast<std::uint32_t>(dispatch.passes.size());
    lastSurfaceCount = static_cast<std::uint32_t>(dispatch.plan.surfaces.size());
    TransitionSurface surface;
    surface.texture = output->texture;
    surface.owner = output;
    surface.width = output->width;
    surface.height = output->height;
    surface.color = {project::ColorMatrix::Rgb, project::ColorRange::Full, project::ColorTransfer::Linear,
                     project::ColorPrimaries::Bt709, 16};
    return surface;
}

bool TransitionRenderer::Impl::Draw(const TransitionRenderRequest& request,
                                    const TransitionDispatch& dispatch, std::shared_ptr<Surface>* output) {
    const std::string& id = dispatch.package->id;
    const std::uint32_t unsupported = dispatch.capabilities & ~0x180u;
    if (unsupported != 0) {
        return Fail("The transition package " + id +
                    " declares a capability this renderer does not provide yet (capability bits " +
                    std::to_string(unsupported) +
                    "). The 3D substrate and the generators are phase T3 onward.");
    }
    const TransitionFramePlan& plan = dispatch.plan;
    if (plan.depth || plan.shadowMapSize > 0 || plan.geometry != 0 || plan.supersample != 1) {
        return Fail("The transition package " + id +
                    " planned depth, geometry, a shadow map, or supersampling, none of which this renderer "
                    "provides yet.");
    }
    if (!EnsureDeviceState()) return false;

    SlotResources& slot = slots[dispatch.slot];
    slot.key = id;
    slot.width = dispatch.width;
    slot.height = dispatch.height;
    slot.capabilities = dispatch.capabilities;
    slot.surfaces.resize(plan.surfaces.size());
    for (std::size_t i = 0; i < plan.surfaces.size(); ++i) {
        const TransitionSurfaceRequest& wanted = plan.surfaces[i];
        Surface& surface = slot.surfaces[i];
        const vk::Format format = SurfaceFormat(wanted.format);
        if (!surface.texture || surface.width != wanted.width || surface.height != wanted.height ||
            surface.format != format) {
            if (!CreateSurface(wanted.width, wanted.height, format, &surface)) return false;
        }
    }

    const auto free = [&](const std::shared_ptr<Surface>& s) { return s.use_count() == 1; };
    const auto fits = [&](const std::shared_ptr<Surface>& s) {
        return s->texture && s->width == dispatch.width && s->height == dispatch.height &&
               s->format == vk::Format::RgbaHalf;
    };
    for (const auto& candidate : slot.outputs) {
        if (free(candidate) && fits(candidate)) {
            *output = candidate;
            break;
        }
    }
    if (!*output) {
        std::erase_if(slot.outputs, [&](const std::shared_ptr<Surface>& s) { return free(s) && !fits(s); });
        if (slot.outputs.size() >= kMaxOutputs) {
            return Fail(
                "The previous Smart Transition frames are still in use. Try again after the current "
                "composite "
                "finishes.");
        }
        auto made = std::make_shared<Surface>();
        if (!CreateSurface(dispatch.width, dispatch.height, vk::Format::RgbaHalf, made.get())) return false;
        slot.outputs.push_back(made);
        *output = made;
    }

    std::array<vk::Texture*, 4> frames{};
    for (const TransitionInputRequest& input : plan.inputs) {
        const TransitionInputFrame* supplied = nullptr;
        for (const TransitionInputFrame& frame : request.frames) {
            if (frame.side == input.side && frame.moment == input.moment && frame.at == input.at) {
                supplied = &frame;
                break;
            }
        }
        if (!supplied || !supplied->texture) return Fail("A Smart Transition input frame has no texture.");
        const vk::Format format = supplied->texture->format();
        if (format != vk::Format::RgbaHalf && format != vk::Format::Bgra8 && format != vk::Format::Rgb10A2) {
            return Fail(
                "A Smart Transition was handed a picture in a format the excursion cannot sample. It takes "
                "the "
                "compositor's own output formats and does not convert its inputs.");
        }
        frames[static_cast<std::size_t>(TransitionInputRegister(input))] = supplied->texture.get();
    }

    std::vector<vk::RenderPipeline*> states;
    for (const TransitionPass& pass : dispatch.passes) {
        const vk::Format format = pass.target < 0
                                      ? vk::Format::RgbaHalf
                                      : slot.surfaces[static_cast<std::size_t>(pass.target)].format;
        vk::RenderPipeline* state = PipelineFor(dispatch, pass, format);
        if (!state) return false;
        states.push_back(state);
    }

    std::string error;
    std::shared_ptr<vk::CommandBuffer> commands = queue->MakeCommandBuffer(&error);
    if (!commands) return Fail("Vulkan could not create a Smart Transition command buffer.");
    for (const TransitionInputFrame& frame : request.frames) {
        if (frame.texture) vy::ui::EncodeMetalGpuRead(frame.texture.get(), commands.get(), frame.owner);
    }
    // The output and each surface clear on their first draw of this render and load afterwards.
    std::array<bool, 7> drawn{};
    const vk::ClearColor clear;
    for (std::size_t p = 0; p < dispatch.passes.size(); ++p) {
        const TransitionPass& pass = dispatch.passes[p];
        vk::Texture& target = pass.target < 0 ? *(*output)->texture
                                              : *slot.surfaces[static_cast<std::size_t>(pass.target)].texture;
        bool& first = drawn[static_cast<std::size_t>(pass.target + 1)];
        vk::RenderEncoder encoder = commands->BeginRender(target, first ? nullptr : &clear, *states[p]);
        first = true;
        encoder.SetBytes(0, pass.constants.data(), static_cast<std::int64_t>(pass.constants.size()));
        std::array<vk::Texture*, kBoundRegisters> registers{};
        for (const TransitionPassInput& input : pass.inputs) {
            if (input.kind == TransitionPassInput::kFrame) {
                const int reg = TransitionInputRegister(input.frame);
                registers[static_cast<std::size_t>(reg)] = frames[static_cast<std::size_t>(reg)];
            } else {
                registers[static_cast<std::size_t>(4 + input.surface)] =
                    slot.surfaces[static_cast<std::size_t>(input.surface)].texture.get();
            }
        }
        for (int r = 0; r < kBoundRegisters; ++r) {
            encoder.SetTexture(r, registers[static_cast<std::size_t>(r)]
                                      ? *registers[static_cast<std::size_t>(r)]
                                      : *placeholder);
        }
        encoder.Draw(3);
        encoder.End();
    }
    if (!vy::ui::PublishMetalGpuWrite((*output)->texture.get(), commands.get(), *output)) {
        return Fail("Vulkan could not synchronize the Smart Transition output.");
    }
    if (!commands->Commit(&error))
        return Fail(VulkanError("Vulkan could not submit a Smart Transition frame", error));
    return true;
}

TransitionRenderer::TransitionRenderer() : impl_(std::make_unique<Impl>()) {}
TransitionRenderer::~TransitionRenderer() = default;

void TransitionRenderer::Configure(std::shared_ptr<vy::ui::GraphicsDevice> device) {
    if (device == impl_->device) return;
    impl_ = std::make_unique<Impl>();
    impl_->device = std::move(device);
}

std::optional<TransitionSurface> TransitionRenderer::Render(const TransitionRenderRequest& request) {
    return impl_->Render(request);
}

void TransitionRenderer::Release() {
    for (std::uint64_t slot = 0; slot < impl_->slots.size(); ++slot) impl_->ReleaseSlot(slot);
    impl_->ReleaseDeviceState();
}

void TransitionRenderer::StepResidency() {
    for (std::uint64_t slot : impl_->driver.pool.Step()) impl_->ReleaseSlot(slot);
}

TransitionRendererResidency TransitionRenderer::Residency() const {
    return {impl_->driver.pool.ResidentBytes(), impl_->driver.pool.ResidentSlots(),
            static_cast<std::uint32_t>(impl_->pipelines.size()), impl_->ready};
}

const std::string& TransitionRenderer::LastError() const {
    return impl_->lastError;
}

std::uint32_t TransitionRenderer::LastPassCount() const {
    return impl_->lastPassCount;
}

std::uint32_t TransitionRenderer::LastSurfaceCount() const {
    return impl_->lastSurfaceCount;
}

std::uint64_t TransitionRenderer::CreationCount() const {
    return impl_->creationCount;
}

void TransitionRenderer::SetTestFixtureShaderEnabled(bool enabled) {
    impl_->testFixtureShader = enabled;
}

}  // namespace kvr::gfx
