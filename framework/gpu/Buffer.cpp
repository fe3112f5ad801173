#include "framework/gpu/Buffer.h"

#include "framework/gpu/VkInternal.h"

namespace vy::gpu::vk {

Buffer::Impl::~Impl() {
    ContextCore& core = context->core();
    if (buffer) vkDestroyBuffer(core.device, buffer, nullptr);
    core.Free(memory, allocated);
}

Buffer::Buffer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Buffer::~Buffer() = default;

std::shared_ptr<Buffer> Buffer::Create(std::shared_ptr<Context> context, int64_t size, std::string* error) {
    if (!context || size < 1) {
        SetError(error, "A buffer needs a device and a size of at least one byte.");
        return nullptr;
    }
    ContextCore& core = context->core();
    auto impl = std::make_unique<Impl>();
    impl->context = std::move(context);
    impl->size = size;
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = static_cast<VkDeviceSize>(size);
    info.usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT |
                 VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    VkResult result = vkCreateBuffer(core.device, &info, nullptr, &impl->buffer);
    if (result != VK_SUCCESS) {
        SetError(error, VkFailure("create a buffer of " + std::to_string(size) + " bytes", result));
        return nullptr;
    }
    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(core.device, impl->buffer, &requirements);
    if (!core.Allocate(requirements,
                       VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                       &impl->memory, error)) {
        return nullptr;
    }
    impl->allocated = requirements.size;
    result = vkBindBufferMemory(core.device, impl->buffer, impl->memory, 0);
    if (result == VK_SUCCESS)
        result = vkMapMemory(core.device, impl->memory, 0, VK_WHOLE_SIZE, 0, &impl->mapped);
    if (result != VK_SUCCESS) {
        SetError(error, VkFailure("map a buffer", result));
        return nullptr;
    }
    return std::shared_ptr<Buffer>(new Buffer(std::move(impl)));
}

int64_t Buffer::Size() const {
    return impl_->size;
}
void* Buffer::Data() const {
    return impl_->mapped;
}
Context& Buffer::context() const {
    return *impl_->context;
}

}  // namespace vy::gpu::vk
