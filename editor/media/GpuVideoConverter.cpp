#include "editor/media/GpuVideoConverter.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Context.h"
#include "framework/gpu/Pipeline.h"
#include "framework/gpu/ShaderLibrary.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GpuWriteTracking.h"
#include "framework/ui/GraphicsDevice.h"

namespace kvr::media {

namespace vk = vy::gpu::vk;

namespace {

constexpr const char* kConvertYuvSource = R"(
layout(binding = 8) uniform texture2D lumaPlane;
layout(binding = 9) uniform texture2D chromaPlane;
layout(binding = 18) uniform writeonly image2D converted;
layout(push_constant) uniform ConvertParams {
    layout(offset = 0) uint width;
    layout(offset = 4) uint height;
    layout(offset = 8) uint matrixCode;
    layout(offset = 12) uint fullRange;
    layout(offset = 16) uint bitDepth;
} params;

void convertYuv() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (p.x >= int(params.width) || p.y >= int(params.height)) return;
    float codeMax = params.bitDepth == 16u ? 65535.0 : (params.bitDepth == 10u ? 1023.0 : 255.0);
    ivec2 lumaSize = textureSize(lumaPlane, 0);
    ivec2 chromaSize = textureSize(chromaPlane, 0);
    float y = texelFetch(lumaPlane, min(p, lumaSize - 1), 0).r;
    ivec2 c = ivec2(p.x * chromaSize.x / max(1, lumaSize.x), p.y * chromaSize.y / max(1, lumaSize.y));
    vec2 cbcr = texelFetch(chromaPlane, min(c, chromaSize - 1), 0).rg;
    float cb = cbcr.x;
    float cr = cbcr.y;
    if (params.fullRange != 0u) {
        cb -= 0.5;
        cr -= 0.5;
    } else if (params.bitDepth == 16u) {
        y = (y * codeMax - 4096.0) / 56064.0;
        cb = (cb * codeMax - 32768.0) / 57344.0;
        cr = (cr * codeMax - 32768.0) / 57344.0;
    } else if (params.bitDepth == 10u) {
        y = (y * codeMax - 64.0) / 876.0;
        cb = (cb * codeMax - 512.0) / 896.0;
        cr = (cr * codeMax - 512.0) / 896.0;
    } else {
        y = (y * codeMax - 16.0) / 219.0;
        cb = (cb * codeMax - 128.0) / 224.0;
        cr = (cr * codeMax - 128.0) / 224.0;
    }
    vec3 rgb;
    if (params.matrixCode == 1u) {
        rgb = vec3(y + 1.402 * cr, y - 0.344136 * cb - 0.714136 * cr, y + 1.772 * cb);
    } else if (params.matrixCode == 3u) {
        rgb = vec3(y + 1.4746 * cr, y - 0.164553 * cb - 0.571353 * cr, y + 1.8814 * cb);
    } else {
        rgb = vec3(y + 1.5748 * cr, y - 0.187324 * cb - 0.468124 * cr, y + 1.8556 * cb);
    }
    imageStore(converted, p, vec4(clamp(rgb, 0.0, 1.0), 1.0));
}
)";

struct ConvertParams {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t matrixCode = 2;
    std::uint32_t fullRange = 0;
    std::uint32_t bitDepth = 8;
    std::uint32_t reserved = 0;
};
static_assert(sizeof(ConvertParams) == 24);

struct PictureClass {
    char code[5];
    std::uint32_t kernelBitDepth;
    vk::Format luma;
    vk::Format chroma;
    vk::Format output;
    std::uint8_t frameBitDepth;
};

constexpr PictureClass kPictureClasses[] = {
    {"x420", 10, vk::Format::R16, vk::Format::Rg16, vk::Format::Rgb10A2, 10},
    {"x422", 10, vk::Format::R16, vk::Format::Rg16, vk::Format::Rgb10A2, 10},
    {"x444", 10, vk::Format::R16, vk::Format::Rg16, vk::Format::Rgb10A2, 10},
    {"xf20", 10, vk::Format::R16, vk::Format::Rg16, vk::Format::Rgb10A2, 10},
    {"xf22", 10, vk::Format::R16, vk::Format::Rg16, vk::Format::Rgb10A2, 10},
    {"xf44", 10, vk::Format::R16, vk::Format::Rg16, vk::Format::Rgb10A2, 10},
    {"sv22", 16, vk::Format::R16, vk::Format::Rg16, vk::Format::Rgb10A2, 10},
    {"sv44", 16, vk::Format::R16, vk::Format::Rg16, vk::Format::Rgb10A2, 10},
    {"420f", 8, vk::Format::R8, vk::Format::Rg8, vk::Format::Bgra8, 8},
    {"420v", 8, vk::Format::R8, vk::Format::Rg8, vk::Format::Bgra8, 8},
    {"422f", 8, vk::Format::R8, vk::Format::Rg8, vk::Format::Bgra8, 8},
    {"422v", 8, vk::Format::R8, vk::Format::Rg8, vk::Format::Bgra8, 8},
    {"444f", 8, vk::Format::R8, vk::Format::Rg8, vk::Format::Bgra8, 8},
    {"444v", 8, vk::Format::R8, vk::Format::Rg8, vk::Format::Bgra8, 8},
};

const PictureClass* FindPictureClass(std::uint32_t pixelFormat) {
    for (const PictureClass& c : kPictureClasses) {
        if (FourCharCode(c.code) == pixelFormat) return &c;
    }
    return nullptr;
}

bool WantsMipmaps(const VideoFrame& frame, GpuVideoConverter::Target target) {
    return target.width > 0 && target.height > 0 &&
           (2 * static_cast<std::int64_t>(target.width) < frame.width ||
            2 * static_cast<std::int64_t>(target.height) < frame.height);
}

}  // namespace

struct GpuVideoConverter::Impl {
    struct Slot {
        std::shared_ptr<vk::Texture> texture;
        std::int32_t width = 0;
        std::int32_t height = 0;
        vk::Format format = vk::Format::Bgra8;
        bool mipmapped = false;
        std::atomic<bool> inUse{false};
        std::shared_ptr<vk::CommandBuffer> running;
        // Rows of CPU frames on their way to the texture; reused while large enough.
        std::shared_ptr<vk::Buffer> staging;
    };

    // Frees its slot when the last holder lets go, on whichever thread that is.
    struct Lease {
        explicit Lease(std::shared_ptr<Slot> s) : slot(std::move(s)) {}
        ~Lease() { slot->inUse.store(false, std::memory_order_release); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::shared_ptr<Slot> slot;
    };

    std::shared_ptr<vy::ui::GraphicsDevice> device;
    std::string lastError;
    std::shared_ptr<vk::Context> context;
    std::unique_ptr<vk::Queue> queue;
    std::shared_ptr<vk::ComputePipeline> pipeline;
    std::vector<std::shared_ptr<Slot>> slots;

    bool Fail(const char* message) {
        lastError = message;
        return false;
    }

    void DropDeviceObjects() {
        pipeline.reset();
        queue.reset();
        context.reset();
        slots.clear();
    }

    bool EnsureDeviceObjects() {
        if (pipeline) return true;
        if (!device) return Fail("The shared Vulkan device is unavailable.");
        auto* native = static_cast<vk::Context*>(device->NativeDevice());
        // The device's context is the process's shared one for its adapter.
        std::shared_ptr<vk::Context> shared =
            native ? vk::AcquireSharedContext(native->AdapterId(), nullptr) : nullptr;
        if (!shared || shared.get() != native) return Fail("The shared graphics device is not Vulkan.");
        auto library =
            vk::ShaderLibrary::Compile(kConvertYuvSource, vk::ShaderStage::Compute, {}, {}, nullptr);
        auto made =
            library ? vk::ComputePipeline::Create(shared, *library, "convertYuv", 8, 8, nullptr) : nullptr;
        if (!made) return Fail("The shared Vulkan device could not create the video conversion pipeline.");
        context = std::move(shared);
        queue = std::make_unique<vk::Queue>(context);
        pipeline = std::move(made);
        return true;
    }

    std::shared_ptr<Slot> AcquireSlot(std::int32_t width, std::int32_t height, vk::Format format,
                                      bool mipmapped) {
        if (!EnsureDeviceObjects() || width <= 0 || height <= 0) return nullptr;
        std::shared_ptr<Slot> slot;
        for (const auto& candidate : slots) {
            bool expected = false;
            if (candidate->inUse.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
                slot = candidate;
                break;
            }
        }
        if (!slot) {
            slot = std::make_shared<Slot>();
            slot->inUse.store(true);
            slots.push_back(slot);
        }
        if (slot->running) {
            slot->running->WaitUntilCompleted();
            slot->running.reset();
        }
        if (slot->texture && slot->width == width && slot->height == height && slot->format == format &&
            slot->mipmapped == mipmapped) {
            return slot;
        }
        vk::TextureDesc desc;
        desc.format = format;
        desc.width = width;
        desc.height = height;
        desc.mipLevels = mipmapped ? vk::MipLevelCount(width, height) : 1;
        desc.usage = vk::kTextureSampled | vk::kTextureStorage | vk::kTextureRenderTarget;
        slot->texture = vk::Texture::Create(context, desc, nullptr);
        if (!slot->texture) {
            slot->inUse.store(false, std::memory_order_release);
            Fail("Vulkan could not allocate a presentation surface.");
            return nullptr;
        }
        slot->width = width;
        slot->height = height;
        slot->format = format;
        slot->mipmapped = mipmapped;
        return slot;
    }

    static void FreeSlot(Slot& slot) { slot.inUse.store(false, std::memory_order_release); }

    // The frame's rows in the slot's staging buffer, repacked when the stride is not whole pixels.
    bool StageRows(Slot& slot, const VideoFrame& frame, std::int64_t* rowBytes) {
        const std::int64_t tight = static_cast<std::int64_t>(frame.width) * 4;
        *rowBytes = frame.rowBytes % 4 == 0 ? frame.rowBytes : tight;
        const std::int64_t bytes = *rowBytes * frame.height;
        if (!slot.staging || slot.staging->Size() < bytes) {
            slot.staging = vk::Buffer::Create(context, bytes, nullptr);
            if (!slot.staging) return false;
        }
        auto* out = static_cast<std::uint8_t*>(slot.staging->Data());
        const std::uint8_t* in = frame.pixels->data();
        if (*rowBytes == frame.rowBytes) {
            std::memcpy(out, in, static_cast<size_t>(bytes));
        } else {
            for (std::int32_t row = 0; row < frame.height; ++row) {
                std::memcpy(out + row * tight, in + static_cast<std::int64_t>(row) * frame.rowBytes,
                            static_cast<size_t>(tight));
            }
        }
        return true;
    }

    std::optional<VideoFrame> Upload(const VideoFrame& frame, Target target) {
        std::shared_ptr<Slot> slot =
            AcquireSlot(frame.width, frame.height, vk::Format::Bgra8, WantsMipmaps(frame, target));
        if (!slot) return std::nullopt;
        std::int64_t rowBytes = 0;
        std::shared_ptr<vk::CommandBuffer> commands = queue->MakeCommandBuffer(nullptr);
        if (!commands || !StageRows(*slot, frame, &rowBytes) ||
            !commands->CopyBufferToTexture(*slot->staging, rowBytes, *slot->texture, 0, nullptr) ||
            (slot->mipmapped && !commands->GenerateMipmaps(*slot->texture, nullptr))) {
            FreeSlot(*slot);
            Fail("Vulkan could not begin the software-frame upload.");
            return std::nullopt;
        }
        auto lease = std::make_shared<Lease>(slot);
        if (!vy::ui::PublishMetalGpuWrite(slot->texture.get(), commands.get(), lease)) {
            Fail("Vulkan could not synchronize the software-frame upload.");
            return std::nullopt;
        }
        const bool committed = commands->Commit(nullptr);
        commands->WaitUntilCompleted();
        if (!committed || commands->Status() != vk::CommandStatus::Completed) {
            Fail("The Vulkan software-frame upload did not complete.");
            return std::nullopt;
        }
        VideoFrame out = frame;
        out.storage = VideoFrameStorage::Gpu;
        out.nativeHandle = slot->texture.get();
        out.pixels.reset();
        out.rowBytes = 0;
        out.keepAlive = std::move(lease);
        return out;
    }

    std::optional<VideoFrame> ConvertHardware(const VideoFrame& frame, bool wait, Target target) {
        if (!EnsureDeviceObjects()) return std::nullopt;
        const auto* picture = static_cast<const BiPlanarVideoFrame*>(frame.nativeHandle);
        if (!picture->planes[0] || !picture->planes[1]) {
            Fail("The hardware frame is not a bi-planar YUV surface.");
            return std::nullopt;
        }
        const PictureClass* kind = FindPictureClass(picture->pixelFormat);
        if (!kind) {
            Fail("The hardware YUV pixel format is unsupported.");
            return std::nullopt;
        }
        vk::Texture& luma = *picture->planes[0];
        vk::Texture& chroma = *picture->planes[1];
        if (luma.format() != kind->luma || chroma.format() != kind->chroma || luma.Is3D() || chroma.Is3D() ||
            &luma.context() != context.get() || &chroma.context() != context.get()) {
            Fail("Vulkan could not bind the hardware frame.");
            return std::nullopt;
        }
        std::shared_ptr<Slot> slot =
            AcquireSlot(frame.width, frame.height, kind->output, WantsMipmaps(frame, target));
        if (!slot) return std::nullopt;

        ConvertParams params;
        params.width = static_cast<std::uint32_t>(frame.width);
        params.height = static_cast<std::uint32_t>(frame.height);
        params.matrixCode = frame.color.matrix == kvr::project::ColorMatrix::Bt601    ? 1
                            : frame.color.matrix == kvr::project::ColorMatrix::Bt2020 ? 3
                                                                                      : 2;
        params.fullRange = frame.color.range == kvr::project::ColorRange::Full ? 1 : 0;
        params.bitDepth = kind->kernelBitDepth;

        std::shared_ptr<vk::CommandBuffer> commands = queue->MakeCommandBuffer(nullptr);
        if (!commands) {
            FreeSlot(*slot);
            Fail("Vulkan could not begin video conversion.");
            return std::nullopt;
        }
        {
            vk::ComputeEncoder encoder = commands->BeginCompute(*pipeline);
            encoder.SetTexture(0, luma);
            encoder.SetTexture(1, chroma);
            encoder.SetStorageTexture(2, *slot->texture);
            if (!encoder.SetPushConstants(&params, sizeof params)) {
                FreeSlot(*slot);
                Fail("Vulkan could not begin video conversion.");
                return std::nullopt;
            }
            encoder.Dispatch(frame.width, frame.height);
        }
        if (slot->mipmapped && !commands->GenerateMipmaps(*slot->texture, nullptr)) {
            FreeSlot(*slot);
            Fail("Vulkan could not begin video mip generation.");
            return std::nullopt;
        }
        auto lease = std::make_shared<Lease>(slot);
        if (!vy::ui::PublishMetalGpuWrite(slot->texture.get(), commands.get(), lease)) {
            Fail("Vulkan could not synchronize video conversion.");
            return std::nullopt;
        }
        // The planes are kept by the encoder; the frame's own owners until the GPU has finished.
        commands->Retain(frame.keepAlive);
        const bool committed = commands->Commit(nullptr);
        slot->running = commands;
        if (wait || !committed) {
            commands->WaitUntilCompleted();
            slot->running.reset();
            if (!committed || commands->Status() != vk::CommandStatus::Completed) {
                Fail("The Vulkan video conversion did not complete.");
                return std::nullopt;
            }
        }
        VideoFrame out = frame;
        out.storage = VideoFrameStorage::Gpu;
        out.format = VideoSurfaceFormat::Rgb32;
        out.nativeHandle = slot->texture.get();
        out.subresource = 0;
        out.pixels.reset();
        out.rowBytes = 0;
        out.color.matrix = kvr::project::ColorMatrix::Rgb;
        out.color.range = kvr::project::ColorRange::Full;
        out.color.bitDepth = kind->frameBitDepth;
        out.keepAlive = std::move(lease);
        return out;
    }
};

GpuVideoConverter::GpuVideoConverter() : impl_(std::make_unique<Impl>()) {}
GpuVideoConverter::~GpuVideoConverter() = default;

void GpuVideoConverter::Configure(std::shared_ptr<vy::ui::GraphicsDevice> device) {
    if (device != impl_->device) impl_->DropDeviceObjects();
    impl_->device = std::move(device);
}

std::optional<VideoFrame> GpuVideoConverter::Convert(const VideoFrame& frame, bool wait, Target target) {
    impl_->lastError.clear();
    if (frame.storage == VideoFrameStorage::Gpu && frame.nativeHandle &&
        frame.format == VideoSurfaceFormat::Rgb32) {
        return frame;
    }
    if (frame.storage == VideoFrameStorage::Cpu && frame.format == VideoSurfaceFormat::Rgb32) {
        const std::uint64_t bytes = static_cast<std::uint64_t>(frame.rowBytes) *
                                    static_cast<std::uint64_t>(std::max(frame.height, 0));
        if (!frame.pixels || frame.width <= 0 || frame.height <= 0 ||
            frame.rowBytes < 4 * static_cast<std::uint64_t>(frame.width) || frame.pixels->size() < bytes) {
            impl_->Fail("The decoded frame is not a CPU BGRA surface.");
            return std::nullopt;
        }
        return impl_->Upload(frame, target);
    }
    if (frame.nativeHandle && frame.format == VideoSurfaceFormat::Native && frame.width > 0 &&
        frame.height > 0) {
        return impl_->ConvertHardware(frame, wait, target);
    }
    impl_->Fail("The decoded frame is not a CPU BGRA surface.");
    return std::nullopt;
}

std::optional<VideoFrame> GpuVideoConverter::ConvertPlanar(const VideoFrame&, const PlanarSource&, bool,
                                                           Target) {
    impl_->lastError =
        "This platform's decoders hand over a video surface rather than planes, so there is nothing "
        "here to convert.";
    return std::nullopt;
}

const std::string& GpuVideoConverter::LastError() const {
    return impl_->lastError;
}

std::size_t GpuVideoConverter::SlotCountForTesting() const {
    return impl_->slots.size();
}

}  // namespace kvr::media
