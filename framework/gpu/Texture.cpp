#include "framework/gpu/Texture.h"

#include <algorithm>

#include "framework/gpu/VkInternal.h"

namespace vy::gpu::vk {

VkFormat ToVkFormat(Format format) {
    switch (format) {
        case Format::Bgra8:
            return VK_FORMAT_B8G8R8A8_UNORM;
        case Format::Rgb10A2:
            return VK_FORMAT_A2B10G10R10_UNORM_PACK32;
        case Format::RgbaHalf:
            return VK_FORMAT_R16G16B16A16_SFLOAT;
        case Format::Rgba8:
            return VK_FORMAT_R8G8B8A8_UNORM;
        case Format::R8:
            return VK_FORMAT_R8_UNORM;
        case Format::Rg8:
            return VK_FORMAT_R8G8_UNORM;
        case Format::R16:
            return VK_FORMAT_R16_UNORM;
        case Format::Rg16:
            return VK_FORMAT_R16G16_UNORM;
        case Format::Rgba32Float:
            return VK_FORMAT_R32G32B32A32_SFLOAT;
    }
    return VK_FORMAT_UNDEFINED;
}

int64_t BytesPerPixel(Format format) {
    switch (format) {
        case Format::Bgra8:
        case Format::Rgb10A2:
        case Format::Rgba8:
        case Format::Rg16:
            return 4;
        case Format::RgbaHalf:
            return 8;
        case Format::R8:
            return 1;
        case Format::Rg8:
        case Format::R16:
            return 2;
        case Format::Rgba32Float:
            return 16;
    }
    return 0;
}

int MipLevelCount(int width, int height) {
    int levels = 1;
    for (int size = std::max(width, height); size > 1; size /= 2) ++levels;
    return levels;
}

Texture::Impl::~Impl() {
    ContextCore& core = context->core();
    for (VkImageView v : levelViews) vkDestroyImageView(core.device, v, nullptr);
    if (view) vkDestroyImageView(core.device, view, nullptr);
    if (image) vkDestroyImage(core.device, image, nullptr);
    core.Free(memory, allocated);
}

Texture::Texture(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Texture::~Texture() = default;

const TextureDesc& Texture::desc() const {
    return impl_->desc;
}
Context& Texture::context() const {
    return *impl_->context;
}
const std::shared_ptr<Context>& Texture::shared_context() const {
    return impl_->context;
}

int64_t Texture::LevelBytes(int level) const {
    const TextureDesc& d = impl_->desc;
    const int64_t w = std::max(1, d.width >> level);
    const int64_t h = std::max(1, d.height >> level);
    const int64_t z = std::max(1, d.depth >> level);
    return w * h * z * BytesPerPixel(d.format);
}

namespace {

bool CreateView(ContextCore& core, const Texture::Impl& t, int baseLevel, int levels, VkImageView* out) {
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = t.image;
    info.viewType = t.desc.depth > 1 ? VK_IMAGE_VIEW_TYPE_3D : VK_IMAGE_VIEW_TYPE_2D;
    info.format = t.format;
    info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, static_cast<uint32_t>(baseLevel),
                             static_cast<uint32_t>(levels), 0, 1};
    return vkCreateImageView(core.device, &info, nullptr, out) == VK_SUCCESS;
}

// Moves the new image into the general layout it keeps for life; later command buffers are ordered after
// this one by the queue and their opening barrier.
bool EnterGeneralLayout(const std::shared_ptr<Texture>& texture, std::string* error) {
    Queue queue(texture->shared_context());
    auto commands = queue.MakeCommandBuffer(error);
    if (!commands) return false;
    VkImageMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    barrier.srcStageMask = VK_PIPELINE_STAGE_2_NONE;
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = texture->impl().image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, VK_REMAINING_MIP_LEVELS, 0, 1};
    VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(commands->impl().commands.buffer, &dependency);
    commands->Retain(texture);
    return commands->Commit(error);
}

}  // namespace

std::shared_ptr<Texture> Texture::Create(std::shared_ptr<Context> context, const TextureDesc& desc,
                                         std::string* error) {
    if (!context) {
        SetError(error, "A texture needs a device.");
        return nullptr;
    }
    ContextCore& core = context->core();
    const bool is3D = desc.depth > 1;
    const uint32_t limit =
        is3D ? core.properties.limits.maxImageDimension3D : core.properties.limits.maxImageDimension2D;
    if (desc.width < 1 || desc.height < 1 || desc.depth < 1 || static_cast<uint32_t>(desc.width) > limit ||
        static_cast<uint32_t>(desc.height) > limit || (is3D && static_cast<uint32_t>(desc.depth) > limit)) {
        SetError(error, "The texture size " + std::to_string(desc.width) + "x" + std::to_string(desc.height) +
                            " is outside what the device supports.");
        return nullptr;
    }
    const int maxLevels = MipLevelCount(std::max(desc.width, desc.depth), desc.height);
    if (desc.mipLevels < 1 || desc.mipLevels > maxLevels || BytesPerPixel(desc.format) == 0) {
        SetError(error, "The texture asks for a mip count or format that does not exist.");
        return nullptr;
    }
    const VkFormat format = ToVkFormat(desc.format);
    VkFormatProperties props{};
    vkGetPhysicalDeviceFormatProperties(core.physical, format, &props);
    VkFormatFeatureFlags needed = VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_TRANSFER_SRC_BIT |
                                  VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
    VkImageUsageFlags usage =
        VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (desc.usage & kTextureStorage) {
        needed |= VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT;
        usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    }
    if (desc.usage & kTextureRenderTarget) {
        needed |= VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT;
        usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    }
    if ((props.optimalTilingFeatures & needed) != needed) {
        SetError(error, "The device cannot use this texture format the way it was asked to.");
        return nullptr;
    }

    auto impl = std::make_unique<Impl>();
    impl->context = context;
    impl->desc = desc;
    impl->desc.usage |= kTextureSampled;
    impl->format = format;
    const VkFormat views[] = {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_B8G8R8A8_SRGB};
    VkImageFormatListCreateInfo list{VK_STRUCTURE_TYPE_IMAGE_FORMAT_LIST_CREATE_INFO};
    list.viewFormatCount = 2;
    list.pViewFormats = views;
    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    if (desc.format == Format::Bgra8) {
        // Drawing code may view it as sRGB, which has no storage support, hence the extended usage.
        info.pNext = &list;
        info.flags = VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT | VK_IMAGE_CREATE_EXTENDED_USAGE_BIT;
    }
    info.imageType = is3D ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {static_cast<uint32_t>(desc.width), static_cast<uint32_t>(desc.height),
                   static_cast<uint32_t>(desc.depth)};
    info.mipLevels = static_cast<uint32_t>(desc.mipLevels);
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkResult result = vkCreateImage(core.device, &info, nullptr, &impl->image);
    if (result != VK_SUCCESS) {
        SetError(error, VkFailure("create a texture", result));
        return nullptr;
    }
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(core.device, impl->image, &requirements);
    if (!core.Allocate(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &impl->memory, error))
        return nullptr;
    impl->allocated = requirements.size;
    result = vkBindImageMemory(core.device, impl->image, impl->memory, 0);
    if (result != VK_SUCCESS) {
        SetError(error, VkFailure("bind texture memory", result));
        return nullptr;
    }
    if (!CreateView(core, *impl, 0, desc.mipLevels, &impl->view)) {
        SetError(error, "Vulkan could not create a texture view.");
        return nullptr;
    }
    for (int level = 0; level < desc.mipLevels; ++level) {
        VkImageView view = VK_NULL_HANDLE;
        if (!CreateView(core, *impl, level, 1, &view)) {
            SetError(error, "Vulkan could not create a texture view.");
            return nullptr;
        }
        impl->levelViews.push_back(view);
    }
    auto texture = std::shared_ptr<Texture>(new Texture(std::move(impl)));
    if (!EnterGeneralLayout(texture, error)) return nullptr;
    return texture;
}

}  // namespace vy::gpu::vk
