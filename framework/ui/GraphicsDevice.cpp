#include "framework/ui/GraphicsDevice.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "framework/base/Text.h"
#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Context.h"
#include "framework/gpu/Texture.h"
#include "framework/ui/GpuWriteTracking.h"

namespace vy::ui {

namespace vk = vy::gpu::vk;

struct GraphicsTexture::Impl {
    std::shared_ptr<vk::Texture> texture;
};

GraphicsTexture::GraphicsTexture() : impl_(std::make_unique<Impl>()) {}
GraphicsTexture::~GraphicsTexture() = default;
void* GraphicsTexture::NativeTexture() const {
    return impl_->texture.get();
}

struct GraphicsDevice::Impl {
    std::shared_ptr<vk::Context> context;
    // Created by the first copy.
    std::mutex queueMutex;
    std::unique_ptr<vk::Queue> queue;
    std::recursive_timed_mutex submission;
    std::atomic<bool> uiContended{false};
    std::atomic<int64_t> lastUiAttempt{0};
    std::function<int64_t()> clock;

    int64_t Now() const {
        if (clock) return clock();
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    vk::Queue* EnsureQueue() {
        std::lock_guard lock(queueMutex);
        if (!queue) queue = std::make_unique<vk::Queue>(context);
        return queue.get();
    }
};

namespace {

constexpr uint32_t kVulkanBackend = 3;
constexpr uint32_t kDeviceLost = 1;
constexpr int64_t kRecentUiAttemptMicroseconds = 50'000;

// The GPU layer's texture behind a native handle, when it belongs to this device's context.
vk::Texture* OwnTexture(const GraphicsDevice::Impl& impl, void* texture) {
    auto* t = static_cast<vk::Texture*>(texture);
    if (!t || &t->context() != impl.context.get()) return nullptr;
    return t;
}

// Releases the submission lock on every path out of a copy or read-back.
class SubmissionGuard {
public:
    explicit SubmissionGuard(GraphicsDevice& device) : device_(device) { device_.LockSubmission(); }
    ~SubmissionGuard() { device_.UnlockSubmission(); }
    SubmissionGuard(const SubmissionGuard&) = delete;
    SubmissionGuard& operator=(const SubmissionGuard&) = delete;

private:
    GraphicsDevice& device_;
};

}  // namespace

GraphicsDevice::GraphicsDevice() : impl_(std::make_unique<Impl>()) {}
GraphicsDevice::~GraphicsDevice() = default;

std::shared_ptr<GraphicsDevice> GraphicsDevice::CreateDefault(bool a, bool b, uint64_t preferredAdapter,
                                                              std::span<const uint32_t> list) {
    auto device = std::make_shared<GraphicsDevice>();
    if (!device->Initialize(a, b, preferredAdapter, list)) return nullptr;
    return device;
}

bool GraphicsDevice::Initialize(bool, bool, uint64_t preferredAdapter, std::span<const uint32_t>) {
    if (!impl_) return false;
    // A preferred adapter that no longer exists falls back to the default device without an error. A
    // software device is accepted, so machines without a GPU still start.
    auto context = vk::AcquireSharedContext(preferredAdapter, nullptr);
    if (!context) return false;
    impl_->context = std::move(context);
    capabilities = GraphicsDeviceCapabilities{};
    capabilities.backend = kVulkanBackend;
    capabilities.hardware = impl_->context->Kind() != vk::DeviceKind::Cpu;
    capabilities.gpuDecode = false;
    capabilities.sharedTextures = true;
    capabilities.computeKernels = true;
    capabilities.name = vy::ToWide(impl_->context->DeviceName());
    capabilities.maxTextureDimension = impl_->context->MaxImageDimension2D() >= 16384 ? 16384 : 8192;
    return true;
}

uint32_t GraphicsDevice::RemovedReason() const {
    return impl_ && impl_->context && impl_->context->Lost() ? kDeviceLost : 0;
}

GraphicsMemoryInfo GraphicsDevice::MemoryInfo() const {
    if (!impl_ || !impl_->context) return {};
    return {true, impl_->context->AllocatedBytes(), impl_->context->DeviceLocalHeapBytes()};
}

void* GraphicsDevice::NativeDevice() const {
    return impl_ ? impl_->context.get() : nullptr;
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CreateUploadedTexture(const void* pixels, int width,
                                                                       int height,
                                                                       GraphicsTextureFormat format) {
    if (!impl_ || !impl_->context || !pixels || width < 1 || height < 1) return nullptr;
    if (capabilities.maxTextureDimension != 0 &&
        (static_cast<uint32_t>(width) > capabilities.maxTextureDimension ||
         static_cast<uint32_t>(height) > capabilities.maxTextureDimension)) {
        return nullptr;
    }
    const bool half = format == GraphicsTextureFormat::LinearHalf;
    vk::TextureDesc desc{half ? vk::Format::RgbaHalf : vk::Format::Bgra8, width, height};
    auto texture = vk::Texture::Create(impl_->context, desc, nullptr);
    if (!texture) return nullptr;
    auto result = std::make_shared<GraphicsTexture>();
    result->impl().texture = texture;
    result->width = width;
    result->height = height;
    result->format = format;

    // There are no CPU-shared textures: the pixels go through a staging buffer and a one-shot command
    // buffer whose write is published instead of waited for. The queue's own mutex orders the submit; the
    // submission lock is not taken.
    vk::Queue queue(impl_->context);
    auto commands = queue.MakeCommandBuffer(nullptr);
    if (!commands || !commands->Upload(*texture, pixels, 0, nullptr)) return nullptr;
    commands->Retain(texture);
    PublishMetalGpuWrite(texture.get(), commands.get(), result);
    if (!commands->Commit(nullptr)) return nullptr;
    return result;
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CreateBgra8Texture(const void* pixels, int width,
                                                                    int height) {
    return CreateUploadedTexture(pixels, width, height, GraphicsTextureFormat::Bgra8);
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CreateLinearTextureHalf(const uint16_t* pixels, int width,
                                                                         int height) {
    return CreateUploadedTexture(pixels, width, height, GraphicsTextureFormat::LinearHalf);
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CopyBgra8Texture(void* texture, int width, int height) {
    if (!impl_ || !impl_->context || width < 1 || height < 1 || !texture) return nullptr;
    vk::Texture* source = OwnTexture(*impl_, texture);
    if (!source || source->Is3D() || source->format() != vk::Format::Bgra8 || source->Width() != width ||
        source->Height() != height) {
        return nullptr;
    }
    std::shared_ptr<void> keepAlive = detail::LockPublishedWriteOwner(texture);
    // Without a published write and a live owner the copy cannot wait on the GPU, so it waits here, before
    // the lock, so that other submitters are not held up.
    if (!keepAlive) AwaitMetalGpuWrite(texture);

    SubmissionGuard lock(*this);
    vk::Queue* queue = impl_->EnsureQueue();
    auto destination = vk::Texture::Create(impl_->context, {vk::Format::Bgra8, width, height}, nullptr);
    if (!destination) return nullptr;
    auto result = std::make_shared<GraphicsTexture>();
    result->impl().texture = destination;
    result->width = width;
    result->height = height;
    result->format = GraphicsTextureFormat::Bgra8;
    auto commands = queue->MakeCommandBuffer(nullptr);
    if (!commands) return nullptr;
    if (keepAlive) EncodeMetalGpuRead(texture, commands.get(), keepAlive);
    if (!commands->CopyTexture(*source, *destination, nullptr)) return nullptr;
    commands->Retain(destination);
    bool published = false;
    if (keepAlive) published = PublishMetalGpuWrite(destination.get(), commands.get(), result);
    if (!commands->Commit(nullptr)) return nullptr;
    if (published) return result;
    commands->WaitUntilCompleted();
    return commands->Status() == vk::CommandStatus::Completed ? result : nullptr;
}

namespace {

bool ReadBack(GraphicsDevice& device, GraphicsDevice::Impl& impl, void* texture, int width, int height,
              vk::Format format, std::vector<uint8_t>* out) {
    if (!impl.context || width < 1 || height < 1 || !out || !texture) return false;
    vk::Texture* source = OwnTexture(impl, texture);
    if (!source || source->Is3D() || source->format() != format || source->Width() != width ||
        source->Height() != height) {
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(int64_t{width} * height * 4));
    AwaitMetalGpuWrite(texture);
    {
        SubmissionGuard lock(device);
        vk::Queue queue(impl.context);
        auto commands = queue.MakeCommandBuffer(nullptr);
        if (!commands) return false;
        auto buffer = commands->ReadBack(*source, 0, nullptr);
        if (!buffer || !commands->Commit(nullptr)) return false;
        commands->WaitUntilCompleted();
        if (commands->Status() != vk::CommandStatus::Completed) return false;
        std::memcpy(bytes.data(), buffer->Data(), bytes.size());
    }
    *out = std::move(bytes);
    return true;
}

}  // namespace

bool GraphicsDevice::ReadBgra8(void* texture, int width, int height, std::vector<uint8_t>* out) {
    return impl_ && ReadBack(*this, *impl_, texture, width, height, vk::Format::Bgra8, out);
}

// The texture keeps red in bits 0-9 already (A2B10G10R10), which is the output's order, so no swap.
bool GraphicsDevice::ReadRgb10A2(void* texture, int width, int height, std::vector<uint8_t>* out) {
    return impl_ && ReadBack(*this, *impl_, texture, width, height, vk::Format::Rgb10A2, out);
}

void GraphicsDevice::LockSubmission() {
    if (!impl_) return;
    // Video work gives the interface's next attempt a head start after the interface lost one.
    if (impl_->uiContended.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    impl_->submission.lock();
}

bool GraphicsDevice::TryLockSubmission() {
    if (!impl_) return false;
    impl_->lastUiAttempt = impl_->Now();
    const bool locked = impl_->submission.try_lock();
    impl_->uiContended = !locked;
    return locked;
}

bool GraphicsDevice::TryLockSubmission(int timeout) {
    if (!impl_) return false;
    impl_->lastUiAttempt = impl_->Now();
    const bool locked = timeout < 1 ? impl_->submission.try_lock()
                                    : impl_->submission.try_lock_for(std::chrono::microseconds(timeout));
    impl_->uiContended = !locked;
    return locked;
}

void GraphicsDevice::UnlockSubmission() {
    if (impl_) impl_->submission.unlock();
}

bool GraphicsDevice::UiSubmissionRecentlyActive() const {
    if (!impl_) return false;
    const int64_t last = impl_->lastUiAttempt;
    const int64_t now = impl_->Now();
    return last > 0 && last <= now && now - last <= kRecentUiAttemptMicroseconds;
}

void GraphicsDevice::SetSteadyClockForTests(std::function<int64_t()> clock) {
    if (impl_) impl_->clock = std::move(clock);
}

bool GraphicsDevice::InterfaceContendedForTests() const {
    return impl_ && impl_->uiContended;
}

}  // namespace vy::ui
