#include "framework/gpu/CommandBuffer.h"

#include <algorithm>
#include <cstring>

#include "framework/gpu/VkInternal.h"

namespace vy::gpu::vk {

namespace {

constexpr int64_t kRingBlockBytes = 64 * 1024;

uint64_t Reached(const PointState& point) {
    uint64_t value = 0;
    vkGetSemaphoreCounterValue(point.core->device, point.semaphore, &value);
    return value;
}

VkImageSubresourceLayers Layers(int level) {
    return VkImageSubresourceLayers{VK_IMAGE_ASPECT_COLOR_BIT, static_cast<uint32_t>(level), 0, 1};
}

VkExtent3D LevelExtent(const TextureDesc& desc, int level) {
    return VkExtent3D{static_cast<uint32_t>(std::max(1, desc.width >> level)),
                      static_cast<uint32_t>(std::max(1, desc.height >> level)),
                      static_cast<uint32_t>(std::max(1, desc.depth >> level))};
}

bool Fail(std::string* error, std::string message) {
    SetError(error, message);
    return false;
}

bool SameContext(const CommandBuffer::Impl& impl, const Texture& texture) {
    return &texture.context() == impl.context.get();
}

}  // namespace

bool CompletionPoint::Finished() const {
    if (!state_) return true;
    return state_->failed || Reached(*state_) >= state_->value;
}

bool CompletionPoint::Failed() const {
    return state_ && state_->failed;
}

void CompletionPoint::Wait() const {
    if (!state_) return;
    VkSemaphoreWaitInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    info.semaphoreCount = 1;
    info.pSemaphores = &state_->semaphore;
    info.pValues = &state_->value;
    while (vkWaitSemaphores(state_->core->device, &info, UINT64_MAX) == VK_TIMEOUT) {
    }
}

CommandBuffer::Impl::~Impl() {
    for (VkDescriptorPool pool : pools) vkDestroyDescriptorPool(core->device, pool, nullptr);
    core->ReturnCommands(commands);
}

void CommandBuffer::Impl::Barrier() {
    VkMemoryBarrier2 memory{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
    memory.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    memory.srcAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    memory.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    memory.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.memoryBarrierCount = 1;
    dependency.pMemoryBarriers = &memory;
    vkCmdPipelineBarrier2(commands.buffer, &dependency);
}

void CommandBuffer::Impl::RunHandlers() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(mutex);
        if (handlersRan.exchange(true)) return;
        run.swap(handlers);
    }
    for (auto& handler : run) handler();
    run.clear();
    std::lock_guard lock(mutex);
    retained.clear();
}

CommandStatus CommandBuffer::Impl::Status() const {
    if (point->failed) return CommandStatus::Error;
    if (!committed) return CommandStatus::NotCommitted;
    return Reached(*point) >= point->value ? CommandStatus::Completed : CommandStatus::Committed;
}

CommandBuffer::CommandBuffer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

CommandBuffer::~CommandBuffer() {
    if (impl_->committed.exchange(true)) return;
    // Never committed: finish the point with an error so that readers waiting on it move on.
    vkEndCommandBuffer(impl_->commands.buffer);
    impl_->core->FailPoint(*impl_->point);
    impl_->RunHandlers();
}

Context& CommandBuffer::context() const {
    return *impl_->context;
}
CompletionPoint CommandBuffer::Point() const {
    return CompletionPoint(impl_->point);
}
CommandStatus CommandBuffer::Status() const {
    return impl_->Status();
}

void CommandBuffer::AddWait(const CompletionPoint& point) {
    if (!point.Valid() || point.state() == impl_->point) return;
    if (point.state()->core != impl_->core) {
        // Another device's semaphore cannot be waited on here; order on the CPU instead.
        point.Wait();
        return;
    }
    std::lock_guard lock(impl_->mutex);
    impl_->waits.push_back(point.state());
}

void CommandBuffer::AddCompletedHandler(std::function<void()> handler) {
    if (!handler) return;
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->handlersRan) {
            impl_->handlers.push_back(std::move(handler));
            return;
        }
    }
    handler();
}

void CommandBuffer::Retain(std::shared_ptr<const void> object) {
    if (!object) return;
    std::lock_guard lock(impl_->mutex);
    impl_->retained.push_back(std::move(object));
}

bool CommandBuffer::Commit(std::string* error) {
    if (impl_->committed.exchange(true)) {
        SetError(error, "This command buffer was already committed.");
        return false;
    }
    VkResult result = vkEndCommandBuffer(impl_->commands.buffer);
    if (impl_->recordingFailed || result != VK_SUCCESS) {
        SetError(error,
                 impl_->recordingFailed ? impl_->recordingError : VkFailure("record GPU work", result));
        impl_->core->FailPoint(*impl_->point);
        impl_->RunHandlers();
        return false;
    }
    return impl_->core->Submit(impl_, error);
}

void CommandBuffer::WaitUntilCompleted() const {
    Point().Wait();
}

size_t CommandBuffer::WaitCountForTesting() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->waits.size();
}

void CommandBuffer::FailRecordingForTesting(std::string message) {
    impl_->recordingFailed = true;
    impl_->recordingError = std::move(message);
}

size_t CommandBuffer::HandlerCountForTesting() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->handlers.size();
}

bool CommandBuffer::Upload(Texture& texture, const void* pixels, int level, std::string* error) {
    if (!pixels || level < 0 || level >= texture.MipLevels() || !SameContext(*impl_, texture)) {
        return Fail(error, "The upload needs pixels and a mip level of a texture of this device.");
    }
    const int64_t bytes = texture.LevelBytes(level);
    auto staging = Buffer::Create(impl_->context, bytes, error);
    if (!staging) return false;
    std::memcpy(staging->Data(), pixels, static_cast<size_t>(bytes));
    Retain(staging);
    Retain(texture.shared_from_this());
    impl_->Barrier();
    VkBufferImageCopy region{};
    region.imageSubresource = Layers(level);
    region.imageExtent = LevelExtent(texture.desc(), level);
    vkCmdCopyBufferToImage(impl_->commands.buffer, staging->impl().buffer, texture.impl().image,
                           VK_IMAGE_LAYOUT_GENERAL, 1, &region);
    return true;
}

bool CommandBuffer::CopyBufferToTexture(Buffer& source, int64_t rowBytes, Texture& texture, int level,
                                        std::string* error) {
    const int64_t pixelBytes = BytesPerPixel(texture.format());
    if (level < 0 || level >= texture.MipLevels() || texture.Is3D() || !SameContext(*impl_, texture) ||
        &source.context() != impl_->context.get() || pixelBytes < 1 || rowBytes % pixelBytes != 0) {
        return Fail(error,
                    "The copy needs a buffer and a mip level of a 2D texture of this device, and whole "
                    "pixels a row.");
    }
    const VkExtent3D extent = LevelExtent(texture.desc(), level);
    if (rowBytes < static_cast<int64_t>(extent.width) * pixelBytes ||
        rowBytes * static_cast<int64_t>(extent.height) > source.Size()) {
        return Fail(error, "The buffer does not hold every row of the mip level.");
    }
    Retain(source.shared_from_this());
    Retain(texture.shared_from_this());
    impl_->Barrier();
    VkBufferImageCopy region{};
    region.bufferRowLength = static_cast<uint32_t>(rowBytes / pixelBytes);
    region.imageSubresource = Layers(level);
    region.imageExtent = extent;
    vkCmdCopyBufferToImage(impl_->commands.buffer, source.impl().buffer, texture.impl().image,
                           VK_IMAGE_LAYOUT_GENERAL, 1, &region);
    return true;
}

bool CommandBuffer::CopyTexture(Texture& source, Texture& destination, std::string* error) {
    if (!SameContext(*impl_, source) || !SameContext(*impl_, destination) ||
        source.format() != destination.format() || source.Width() != destination.Width() ||
        source.Height() != destination.Height() || source.Depth() != destination.Depth()) {
        return Fail(error, "A texture copy needs two textures of this device with one size and format.");
    }
    Retain(source.shared_from_this());
    Retain(destination.shared_from_this());
    impl_->Barrier();
    VkImageCopy region{};
    region.srcSubresource = Layers(0);
    region.dstSubresource = Layers(0);
    region.extent = LevelExtent(source.desc(), 0);
    vkCmdCopyImage(impl_->commands.buffer, source.impl().image, VK_IMAGE_LAYOUT_GENERAL,
                   destination.impl().image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
    return true;
}

namespace {

void RecordBlit(VkCommandBuffer commands, const Texture& source, int sourceLevel, const Texture& destination,
                int destinationLevel, VkFilter filter) {
    const VkExtent3D from = LevelExtent(source.desc(), sourceLevel);
    const VkExtent3D to = LevelExtent(destination.desc(), destinationLevel);
    VkImageBlit region{};
    region.srcSubresource = Layers(sourceLevel);
    region.srcOffsets[1] = VkOffset3D{static_cast<int32_t>(from.width), static_cast<int32_t>(from.height),
                                      static_cast<int32_t>(from.depth)};
    region.dstSubresource = Layers(destinationLevel);
    region.dstOffsets[1] = VkOffset3D{static_cast<int32_t>(to.width), static_cast<int32_t>(to.height),
                                      static_cast<int32_t>(to.depth)};
    vkCmdBlitImage(commands, source.impl().image, VK_IMAGE_LAYOUT_GENERAL, destination.impl().image,
                   VK_IMAGE_LAYOUT_GENERAL, 1, &region, filter);
}

}  // namespace

bool CommandBuffer::BlitTexture(Texture& source, Texture& destination, bool linear, std::string* error) {
    if (!SameContext(*impl_, source) || !SameContext(*impl_, destination) || &source == &destination) {
        return Fail(error, "A blit needs two different textures of this device.");
    }
    Retain(source.shared_from_this());
    Retain(destination.shared_from_this());
    impl_->Barrier();
    RecordBlit(impl_->commands.buffer, source, 0, destination, 0,
               linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST);
    return true;
}

bool CommandBuffer::GenerateMipmaps(Texture& texture, std::string* error) {
    if (!SameContext(*impl_, texture)) return Fail(error, "The texture belongs to another device.");
    Retain(texture.shared_from_this());
    for (int level = 1; level < texture.MipLevels(); ++level) {
        impl_->Barrier();
        RecordBlit(impl_->commands.buffer, texture, level - 1, texture, level, VK_FILTER_LINEAR);
    }
    return true;
}

std::shared_ptr<Buffer> CommandBuffer::ReadBack(Texture& texture, int level, std::string* error) {
    if (level < 0 || level >= texture.MipLevels() || !SameContext(*impl_, texture)) {
        SetError(error, "The read-back needs a mip level of a texture of this device.");
        return nullptr;
    }
    auto buffer = Buffer::Create(impl_->context, texture.LevelBytes(level), error);
    if (!buffer) return nullptr;
    RecordReadBack(texture, level, *buffer, 0);
    return buffer;
}

bool CommandBuffer::CopyTextureToBuffer(Texture& texture, Buffer& buffer, int64_t rowBytes,
                                        std::string* error) {
    const int64_t pixelBytes = BytesPerPixel(texture.format());
    if (!SameContext(*impl_, texture) || &buffer.context() != impl_->context.get() || texture.Is3D() ||
        rowBytes < texture.Width() * pixelBytes || rowBytes % pixelBytes != 0 ||
        rowBytes * texture.Height() > buffer.Size()) {
        return Fail(error,
                    "A texture copy into a buffer needs a 2D texture and a buffer of this device that "
                    "holds its rows.");
    }
    RecordReadBack(texture, 0, buffer, rowBytes / pixelBytes);
    return true;
}

void CommandBuffer::RecordReadBack(Texture& texture, int level, Buffer& buffer, int64_t rowPixels) {
    Retain(buffer.shared_from_this());
    Retain(texture.shared_from_this());
    impl_->Barrier();
    VkBufferImageCopy region{};
    region.bufferRowLength = static_cast<uint32_t>(rowPixels);
    region.imageSubresource = Layers(level);
    region.imageExtent = LevelExtent(texture.desc(), level);
    vkCmdCopyImageToBuffer(impl_->commands.buffer, texture.impl().image, VK_IMAGE_LAYOUT_GENERAL,
                           buffer.impl().buffer, 1, &region);
    VkMemoryBarrier2 host{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
    host.srcStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
    host.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
    host.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
    host.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
    VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.memoryBarrierCount = 1;
    dependency.pMemoryBarriers = &host;
    vkCmdPipelineBarrier2(impl_->commands.buffer, &dependency);
}

bool CommandBuffer::CopyBuffer(Buffer& source, Buffer& destination, int64_t bytes, std::string* error) {
    if (bytes < 1 || bytes > source.Size() || bytes > destination.Size() ||
        &source.context() != impl_->context.get() || &destination.context() != impl_->context.get()) {
        return Fail(error, "A buffer copy needs two buffers of this device that hold the bytes.");
    }
    Retain(source.shared_from_this());
    Retain(destination.shared_from_this());
    impl_->Barrier();
    VkBufferCopy region{0, 0, static_cast<VkDeviceSize>(bytes)};
    vkCmdCopyBuffer(impl_->commands.buffer, source.impl().buffer, destination.impl().buffer, 1, &region);
    return true;
}

ComputeEncoder CommandBuffer::BeginCompute(ComputePipeline& pipeline) {
    return ComputeEncoder(impl_.get(), pipeline);
}

RenderEncoder CommandBuffer::BeginRender(Texture& target, const ClearColor* clear, RenderPipeline& pipeline) {
    return RenderEncoder(impl_.get(), target, clear, pipeline);
}

void Bindings::Keep(std::shared_ptr<const void> object) {
    std::lock_guard lock(commands_->mutex);
    commands_->retained.push_back(std::move(object));
}

void Bindings::SetBuffer(int index, Buffer& buffer, int64_t offset) {
    if (index < 0 || index >= 8 || offset < 0 || offset >= buffer.Size()) return;
    Keep(buffer.shared_from_this());
    slots_[index] =
        Slot{reinterpret_cast<void*>(buffer.impl().buffer), nullptr, offset, buffer.Size() - offset};
}

void Bindings::SetTexture(int index, Texture& texture) {
    if (index < 0 || index >= kMaxSampledTextures) return;
    Keep(texture.shared_from_this());
    if (index >= 10) {
        extra_[static_cast<size_t>(index - 10)] = reinterpret_cast<void*>(texture.impl().view);
        return;
    }
    slots_[index < 8 ? 8 + index : 24 + (index - 8)] =
        Slot{nullptr, reinterpret_cast<void*>(texture.impl().view), 0, 0};
}

void Bindings::SetStorageTexture(int index, Texture& texture) {
    if (index < 0 || index >= 8 || texture.impl().levelViews.empty()) return;
    Keep(texture.shared_from_this());
    slots_[16 + index] = Slot{nullptr, reinterpret_cast<void*>(texture.impl().levelViews[0]), 0, 0};
}

bool Bindings::SetBytes(int index, const void* data, int64_t size) {
    if (index < 0 || index >= 8 || !data || size < 1) return false;
    CommandBuffer::Impl& impl = *commands_;
    const int64_t align = static_cast<int64_t>(
        std::max<VkDeviceSize>(16, impl.core->properties.limits.minStorageBufferOffsetAlignment));
    int64_t offset = (impl.ringUsed + align - 1) / align * align;
    if (!impl.ring || offset + size > impl.ring->Size()) {
        auto block = Buffer::Create(impl.context, std::max(kRingBlockBytes, size), nullptr);
        if (!block) return false;
        {
            std::lock_guard lock(impl.mutex);
            impl.retained.push_back(block);
        }
        impl.ring = block;
        offset = 0;
    }
    std::memcpy(static_cast<uint8_t*>(impl.ring->Data()) + offset, data, static_cast<size_t>(size));
    impl.ringUsed = offset + size;
    slots_[index] = Slot{reinterpret_cast<void*>(impl.ring->impl().buffer), nullptr, offset, size};
    return true;
}

bool Bindings::SetPushConstants(const void* data, uint32_t size) {
    if (!data || size > push_.size()) return false;
    std::memcpy(push_.data(), data, size);
    pushSize_ = size;
    return true;
}

bool Bindings::FlushExtra(int bindPoint) {
    void* fill = nullptr;
    for (void* view : extra_) fill = fill ? fill : view;
    if (!fill) return true;
    CommandBuffer::Impl& impl = *commands_;
    constexpr uint32_t kSetsPerPool = 64;
    if (impl.setsLeft == 0) {
        VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, kSetsPerPool * kExtraTextureCount};
        VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
        info.maxSets = kSetsPerPool;
        info.poolSizeCount = 1;
        info.pPoolSizes = &size;
        VkDescriptorPool pool = VK_NULL_HANDLE;
        if (vkCreateDescriptorPool(impl.core->device, &info, nullptr, &pool) != VK_SUCCESS) {
            impl.recordingFailed = true;
            impl.recordingError = "Vulkan could not create a texture binding pool.";
            return false;
        }
        impl.pools.push_back(pool);
        impl.setsLeft = kSetsPerPool;
    }
    VkDescriptorSetAllocateInfo allocate{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    allocate.descriptorPool = impl.pools.back();
    allocate.descriptorSetCount = 1;
    allocate.pSetLayouts = &impl.core->extraSetLayout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (vkAllocateDescriptorSets(impl.core->device, &allocate, &set) != VK_SUCCESS) {
        impl.recordingFailed = true;
        impl.recordingError = "Vulkan could not allocate texture bindings.";
        return false;
    }
    --impl.setsLeft;
    // Every binding of the set must be valid, so unset ones repeat a bound texture.
    std::array<VkDescriptorImageInfo, kExtraTextureCount> images{};
    std::array<VkWriteDescriptorSet, kExtraTextureCount> writes{};
    for (uint32_t i = 0; i < kExtraTextureCount; ++i) {
        images[i] =
            VkDescriptorImageInfo{VK_NULL_HANDLE, reinterpret_cast<VkImageView>(extra_[i] ? extra_[i] : fill),
                                  VK_IMAGE_LAYOUT_GENERAL};
        writes[i] = VkWriteDescriptorSet{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        writes[i].dstSet = set;
        writes[i].dstBinding = i;
        writes[i].descriptorCount = 1;
        writes[i].descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
        writes[i].pImageInfo = &images[i];
    }
    vkUpdateDescriptorSets(impl.core->device, kExtraTextureCount, writes.data(), 0, nullptr);
    vkCmdBindDescriptorSets(impl.commands.buffer, static_cast<VkPipelineBindPoint>(bindPoint),
                            impl.core->pipelineLayout, 1, 1, &set, 0, nullptr);
    return true;
}

void Bindings::Flush(bool compute) {
    CommandBuffer::Impl& impl = *commands_;
    const VkPipelineBindPoint point =
        compute ? VK_PIPELINE_BIND_POINT_COMPUTE : VK_PIPELINE_BIND_POINT_GRAPHICS;
    std::vector<VkWriteDescriptorSet> writes;
    std::vector<VkDescriptorBufferInfo> buffers(8);
    std::vector<VkDescriptorImageInfo> images(slots_.size() - 8);
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        if (!slot.handle && !slot.view) continue;
        VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        // Past the 24 slots of bindings 0-23 come the two extra sampled textures at 28 and 29.
        write.dstBinding = i < 24 ? i : i + 4;
        write.descriptorCount = 1;
        if (i < 8) {
            buffers[i] = VkDescriptorBufferInfo{reinterpret_cast<VkBuffer>(slot.handle),
                                                static_cast<VkDeviceSize>(slot.offset),
                                                static_cast<VkDeviceSize>(slot.range)};
            write.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
            write.pBufferInfo = &buffers[i];
        } else {
            images[i - 8] = VkDescriptorImageInfo{VK_NULL_HANDLE, reinterpret_cast<VkImageView>(slot.view),
                                                  VK_IMAGE_LAYOUT_GENERAL};
            write.descriptorType =
                i < 16 || i >= 24 ? VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE : VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
            write.pImageInfo = &images[i - 8];
        }
        writes.push_back(write);
    }
    std::vector<VkDescriptorImageInfo> samplers(4);
    for (uint32_t i = 0; i < 4; ++i) {
        samplers[i] =
            VkDescriptorImageInfo{impl.core->samplers[i], VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
        VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        write.dstBinding = 24 + i;
        write.descriptorCount = 1;
        write.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER;
        write.pImageInfo = &samplers[i];
        writes.push_back(write);
    }
    if (!writes.empty()) {
        impl.core->pushDescriptorSet(impl.commands.buffer, point, impl.core->pipelineLayout, 0,
                                     static_cast<uint32_t>(writes.size()), writes.data());
    }
    if (!FlushExtra(point)) return;
    if (pushSize_ > 0) {
        vkCmdPushConstants(
            impl.commands.buffer, impl.core->pipelineLayout,
            VK_SHADER_STAGE_COMPUTE_BIT | VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
            pushSize_, push_.data());
    }
}

ComputeEncoder::ComputeEncoder(CommandBuffer::Impl* commands, ComputePipeline& pipeline)
    : Bindings(commands), pipeline_(&pipeline) {
    Keep(pipeline.shared_from_this());
}

void ComputeEncoder::Dispatch(int width, int height, int depth) {
    if (width < 1 || height < 1 || depth < 1) return;
    CommandBuffer::Impl& impl = *commands_;
    impl.Barrier();
    vkCmdBindPipeline(impl.commands.buffer, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline_->impl().pipeline);
    Flush(true);
    const int64_t lx = pipeline_->LocalSizeX();
    const int64_t ly = pipeline_->LocalSizeY();
    vkCmdDispatch(impl.commands.buffer, static_cast<uint32_t>((width + lx - 1) / lx),
                  static_cast<uint32_t>((height + ly - 1) / ly), static_cast<uint32_t>(depth));
}

RenderEncoder::RenderEncoder(CommandBuffer::Impl* commands, Texture& target, const ClearColor* clear,
                             RenderPipeline& pipeline)
    : Bindings(commands) {
    CommandBuffer::Impl& impl = *commands_;
    if (&target.context() != impl.context.get() || target.impl().levelViews.empty() ||
        !(target.desc().usage & kTextureRenderTarget) || target.format() != pipeline.colorFormat()) {
        impl.recordingFailed = true;
        impl.recordingError = "A render pass needs a render target of this device in the pipeline's format.";
        return;
    }
    Keep(target.shared_from_this());
    impl.Barrier();
    VkRenderingAttachmentInfo color{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    color.imageView = target.impl().levelViews[0];
    color.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
    color.loadOp = clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    color.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    if (clear) {
        for (int i = 0; i < 4; ++i) color.clearValue.color.float32[i] = clear->rgba[static_cast<size_t>(i)];
    }
    const VkExtent2D extent{static_cast<uint32_t>(target.Width()), static_cast<uint32_t>(target.Height())};
    VkRenderingInfo info{VK_STRUCTURE_TYPE_RENDERING_INFO};
    info.renderArea = VkRect2D{{0, 0}, extent};
    info.layerCount = 1;
    info.colorAttachmentCount = 1;
    info.pColorAttachments = &color;
    vkCmdBeginRendering(impl.commands.buffer, &info);
    open_ = true;
    VkViewport viewport{0, 0, static_cast<float>(extent.width), static_cast<float>(extent.height), 0, 1};
    VkRect2D scissor{{0, 0}, extent};
    vkCmdSetViewport(impl.commands.buffer, 0, 1, &viewport);
    vkCmdSetScissor(impl.commands.buffer, 0, 1, &scissor);
    SetPipeline(pipeline);
}

RenderEncoder::RenderEncoder(RenderEncoder&& other) noexcept : Bindings(other), open_(other.open_) {
    other.open_ = false;
}

RenderEncoder::~RenderEncoder() {
    End();
}

void RenderEncoder::SetPipeline(RenderPipeline& pipeline) {
    if (!open_) return;
    Keep(pipeline.shared_from_this());
    vkCmdBindPipeline(commands_->commands.buffer, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.impl().pipeline);
}

void RenderEncoder::Draw(int vertexCount, int instanceCount, int firstVertex) {
    if (!open_ || vertexCount < 1 || instanceCount < 1 || firstVertex < 0) return;
    Flush(false);
    vkCmdDraw(commands_->commands.buffer, static_cast<uint32_t>(vertexCount),
              static_cast<uint32_t>(instanceCount), static_cast<uint32_t>(firstVertex), 0);
}

void RenderEncoder::End() {
    if (!open_) return;
    open_ = false;
    vkCmdEndRendering(commands_->commands.buffer);
}

Queue::Queue(std::shared_ptr<Context> context) : context_(std::move(context)) {}

std::shared_ptr<CommandBuffer> Queue::MakeCommandBuffer(std::string* error) {
    if (!context_) {
        SetError(error, "The queue has no device.");
        return nullptr;
    }
    const std::shared_ptr<ContextCore>& core = context_->shared_core();
    if (core->lost) {
        SetError(error, "The Vulkan device was lost; restart the editor.");
        return nullptr;
    }
    auto impl = std::make_shared<CommandBuffer::Impl>();
    impl->core = core;
    impl->context = context_;
    impl->point = core->MakePoint(core, error);
    if (!impl->point || !core->TakeCommands(&impl->commands, error)) return nullptr;
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VkResult result = vkBeginCommandBuffer(impl->commands.buffer, &begin);
    if (result != VK_SUCCESS) {
        SetError(error, VkFailure("begin recording GPU work", result));
        return nullptr;
    }
    // Vulkan tracks no hazards: order everything before this command buffer against everything in it.
    impl->Barrier();
    return std::make_shared<CommandBuffer>(std::move(impl));
}

}  // namespace vy::gpu::vk
