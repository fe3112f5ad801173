#include "framework/gpu/Context.h"

#include <algorithm>
#include <cstring>

#include "framework/gpu/VkInternal.h"

namespace vy::gpu::vk {

namespace {

constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

// Formats every kernel path relies on: storage writes, blits and linear sampling.
constexpr VkFormat kRequiredFormats[] = {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_A2B10G10R10_UNORM_PACK32,
                                         VK_FORMAT_R16G16B16A16_SFLOAT};

VKAPI_ATTR VkBool32 VKAPI_CALL OnDebugMessage(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                              VkDebugUtilsMessageTypeFlagsEXT,
                                              const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
    auto* core = static_cast<ContextCore*>(user);
    if (core->onValidationMessage && data && data->pMessage) core->onValidationMessage(data->pMessage);
    return VK_FALSE;
}

std::vector<std::string> AvailableInstanceExtensions(const char* layer) {
    uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(layer, &count, nullptr);
    std::vector<VkExtensionProperties> properties(count);
    vkEnumerateInstanceExtensionProperties(layer, &count, properties.data());
    std::vector<std::string> names;
    for (const auto& p : properties) names.emplace_back(p.extensionName);
    return names;
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool LayerAvailable(const char* name) {
    uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    for (const auto& layer : layers) {
        if (std::strcmp(layer.layerName, name) == 0) return true;
    }
    return false;
}

DeviceKind KindOf(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
            return DeviceKind::Integrated;
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
            return DeviceKind::Discrete;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
            return DeviceKind::Virtual;
        case VK_PHYSICAL_DEVICE_TYPE_CPU:
            return DeviceKind::Cpu;
        default:
            return DeviceKind::Other;
    }
}

struct Candidate {
    VkPhysicalDevice device = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties properties{};
    uint64_t id = 0;
    uint32_t family = 0;
    std::vector<std::string> extensions;
};

// Vulkan 1.3 with the features and formats the kernels need and one graphics-and-compute queue.
bool Usable(VkPhysicalDevice device, Candidate* out) {
    VkPhysicalDeviceIDProperties ids{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ID_PROPERTIES};
    VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2, &ids};
    vkGetPhysicalDeviceProperties2(device, &properties);
    if (properties.properties.apiVersion < VK_API_VERSION_1_3) return false;

    VkPhysicalDeviceVulkan13Features v13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    VkPhysicalDeviceVulkan12Features v12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES, &v13};
    VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &v12};
    vkGetPhysicalDeviceFeatures2(device, &features);
    if (!v12.timelineSemaphore || !v13.synchronization2 || !v13.dynamicRendering || !v13.maintenance4 ||
        !features.features.shaderStorageImageWriteWithoutFormat) {
        return false;
    }

    uint32_t count = 0;
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, extensions.data());
    for (const auto& e : extensions) out->extensions.emplace_back(e.extensionName);
    if (!Contains(out->extensions, VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME)) return false;

    const VkFormatFeatureFlags needed = VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT | VK_FORMAT_FEATURE_BLIT_SRC_BIT |
                                        VK_FORMAT_FEATURE_BLIT_DST_BIT |
                                        VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    for (VkFormat format : kRequiredFormats) {
        VkFormatProperties props{};
        vkGetPhysicalDeviceFormatProperties(device, format, &props);
        if ((props.optimalTilingFeatures & needed) != needed) return false;
    }
    VkFormatProperties table{};
    vkGetPhysicalDeviceFormatProperties(device, VK_FORMAT_R32G32B32A32_SFLOAT, &table);
    if (!(table.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT)) return false;

    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
    const VkQueueFlags universal = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
    for (uint32_t i = 0; i < count; ++i) {
        if ((families[i].queueFlags & universal) == universal && families[i].queueCount > 0) {
            out->device = device;
            out->properties = properties.properties;
            out->family = i;
            std::memcpy(&out->id, ids.deviceUUID, sizeof(out->id));
            return true;
        }
    }
    return false;
}

// The preferred id among non-CPU devices, else the first discrete, integrated, virtual, then CPU device.
const Candidate* Choose(const std::vector<Candidate>& candidates, uint64_t preferred) {
    if (preferred != 0) {
        for (const auto& c : candidates) {
            if (c.id == preferred && KindOf(c.properties.deviceType) != DeviceKind::Cpu) return &c;
        }
    }
    for (DeviceKind kind : {DeviceKind::Discrete, DeviceKind::Integrated, DeviceKind::Virtual,
                            DeviceKind::Cpu, DeviceKind::Other}) {
        for (const auto& c : candidates) {
            if (KindOf(c.properties.deviceType) == kind) return &c;
        }
    }
    return nullptr;
}

bool CreateInstance(ContextCore& core, const ContextOptions& options, std::string* error) {
    const std::vector<std::string> offered = AvailableInstanceExtensions(nullptr);
    std::vector<std::string> wanted;
    // Windows made later share this instance, so surface support is switched on whenever it exists.
    for (const char* name : {VK_KHR_SURFACE_EXTENSION_NAME, "VK_KHR_xlib_surface", "VK_KHR_xcb_surface"}) {
        if (Contains(offered, name)) wanted.emplace_back(name);
    }
    std::vector<const char*> layers;
    VkValidationFeatureEnableEXT enables[] = {VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT};
    VkValidationFeaturesEXT features{VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT};
    features.enabledValidationFeatureCount = 1;
    features.pEnabledValidationFeatures = enables;
    const void* next = nullptr;
    if (options.validation) {
        if (!LayerAvailable(kValidationLayer)) {
            SetError(error, "The Vulkan validation layer is not installed; install vulkan-validationlayers.");
            return false;
        }
        layers.push_back(kValidationLayer);
        const std::vector<std::string> layerExtensions = AvailableInstanceExtensions(kValidationLayer);
        if (Contains(layerExtensions, VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME)) {
            wanted.emplace_back(VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME);
            next = &features;
        }
        wanted.emplace_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    }
    std::vector<const char*> names;
    for (const auto& name : wanted) names.push_back(name.c_str());

    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "kvr";
    app.apiVersion = VK_API_VERSION_1_3;
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO, next};
    info.pApplicationInfo = &app;
    info.enabledLayerCount = static_cast<uint32_t>(layers.size());
    info.ppEnabledLayerNames = layers.data();
    info.enabledExtensionCount = static_cast<uint32_t>(names.size());
    info.ppEnabledExtensionNames = names.data();
    VkResult result = vkCreateInstance(&info, nullptr, &core.instance);
    if (result != VK_SUCCESS) {
        SetError(error, VkFailure("create a Vulkan instance", result));
        return false;
    }
    core.instanceExtensions = wanted;

    if (options.validation) {
        core.onValidationMessage = options.onValidationMessage;
        auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(core.instance, "vkCreateDebugUtilsMessengerEXT"));
        VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
        messenger.messageSeverity =
            VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        messenger.messageType =
            VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
        messenger.pfnUserCallback = OnDebugMessage;
        messenger.pUserData = &core;
        if (!create || create(core.instance, &messenger, nullptr, &core.messenger) != VK_SUCCESS) {
            SetError(error, "Vulkan could not report validation messages.");
            return false;
        }
    }
    return true;
}

bool CreateDevice(ContextCore& core, uint64_t preferred, std::string* error) {
    uint32_t count = 0;
    vkEnumeratePhysicalDevices(core.instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(core.instance, &count, devices.data());
    std::vector<Candidate> candidates;
    for (VkPhysicalDevice device : devices) {
        Candidate c;
        if (Usable(device, &c)) candidates.push_back(std::move(c));
    }
    const Candidate* chosen = Choose(candidates, preferred);
    if (!chosen) {
        SetError(error, "No Vulkan 1.3 device with the features the editor needs was found.");
        return false;
    }
    core.physical = chosen->device;
    core.properties = chosen->properties;
    core.name = chosen->properties.deviceName;
    core.kind = KindOf(chosen->properties.deviceType);
    core.adapterId = chosen->id;
    core.queueFamily = chosen->family;
    vkGetPhysicalDeviceMemoryProperties(core.physical, &core.memory);

    std::vector<std::string> wanted = {VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME};
    if (Contains(chosen->extensions, VK_KHR_SWAPCHAIN_EXTENSION_NAME)) {
        wanted.emplace_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    }
    std::vector<const char*> names;
    for (const auto& name : wanted) names.push_back(name.c_str());

    float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue.queueFamilyIndex = core.queueFamily;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;

    VkPhysicalDeviceVulkan13Features v13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    v13.synchronization2 = VK_TRUE;
    v13.dynamicRendering = VK_TRUE;
    // Kernels take their local size from specialisation constants (LocalSizeId).
    v13.maintenance4 = VK_TRUE;
    VkPhysicalDeviceVulkan12Features v12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES, &v13};
    v12.timelineSemaphore = VK_TRUE;
    VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &v12};
    features.features.shaderStorageImageWriteWithoutFormat = VK_TRUE;

    VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO, &features};
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    info.enabledExtensionCount = static_cast<uint32_t>(names.size());
    info.ppEnabledExtensionNames = names.data();
    VkResult result = vkCreateDevice(core.physical, &info, nullptr, &core.device);
    if (result != VK_SUCCESS) {
        SetError(error, VkFailure("create a Vulkan device", result));
        return false;
    }
    core.deviceExtensions = wanted;
    vkGetDeviceQueue(core.device, core.queueFamily, 0, &core.queue);
    core.pushDescriptorSet = reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(
        vkGetDeviceProcAddr(core.device, "vkCmdPushDescriptorSetKHR"));
    return core.pushDescriptorSet != nullptr;
}

bool CreateLayout(ContextCore& core, std::string* error) {
    struct SamplerSpec {
        VkFilter filter;
        VkSamplerAddressMode mode;
    };
    const SamplerSpec specs[4] = {{VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE},
                                  {VK_FILTER_NEAREST, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE},
                                  {VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT},
                                  {VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT}};
    for (int i = 0; i < 4; ++i) {
        VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
        info.magFilter = info.minFilter = specs[i].filter;
        info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
        info.addressModeU = info.addressModeV = info.addressModeW = specs[i].mode;
        info.maxLod = VK_LOD_CLAMP_NONE;
        if (vkCreateSampler(core.device, &info, nullptr, &core.samplers[i]) != VK_SUCCESS) {
            SetError(error, "Vulkan could not create the texture samplers.");
            return false;
        }
    }
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    const VkShaderStageFlags stages =
        VK_SHADER_STAGE_COMPUTE_BIT | VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT;
    for (uint32_t i = 0; i < 30; ++i) {
        VkDescriptorSetLayoutBinding b{};
        b.binding = i;
        b.descriptorCount = 1;
        b.stageFlags = stages;
        if (i < 8) {
            b.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        } else if (i < 16) {
            b.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
        } else if (i < 24) {
            b.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
        } else if (i < 28) {
            // Not immutable: lavapipe (Mesa 22.3) ignores immutable samplers of push-descriptor layouts,
            // so the four are pushed with every dispatch and draw instead.
            b.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER;
        } else {
            // Textures 8 and 9 read: the transition passes bind up to ten textures.
            b.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
        }
        bindings.push_back(b);
    }
    VkDescriptorSetLayoutCreateInfo set{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    set.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
    set.bindingCount = static_cast<uint32_t>(bindings.size());
    set.pBindings = bindings.data();
    if (vkCreateDescriptorSetLayout(core.device, &set, nullptr, &core.setLayout) != VK_SUCCESS) {
        SetError(error, "Vulkan could not create the universal binding layout.");
        return false;
    }
    // Push descriptors stop at 32 on lavapipe, so further sampled textures live in an ordinary set 1.
    std::vector<VkDescriptorSetLayoutBinding> extra;
    for (uint32_t i = 0; i < kExtraTextureCount; ++i) {
        VkDescriptorSetLayoutBinding b{};
        b.binding = i;
        b.descriptorCount = 1;
        b.stageFlags = stages;
        b.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
        extra.push_back(b);
    }
    VkDescriptorSetLayoutCreateInfo extraSet{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    extraSet.bindingCount = static_cast<uint32_t>(extra.size());
    extraSet.pBindings = extra.data();
    if (vkCreateDescriptorSetLayout(core.device, &extraSet, nullptr, &core.extraSetLayout) != VK_SUCCESS) {
        SetError(error, "Vulkan could not create the universal binding layout.");
        return false;
    }
    const VkDescriptorSetLayout sets[2] = {core.setLayout, core.extraSetLayout};
    VkPushConstantRange push{stages, 0, 128};
    VkPipelineLayoutCreateInfo layout{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    layout.setLayoutCount = 2;
    layout.pSetLayouts = sets;
    layout.pushConstantRangeCount = 1;
    layout.pPushConstantRanges = &push;
    if (vkCreatePipelineLayout(core.device, &layout, nullptr, &core.pipelineLayout) != VK_SUCCESS) {
        SetError(error, "Vulkan could not create the universal pipeline layout.");
        return false;
    }
    return true;
}

}  // namespace

std::string VkFailure(std::string_view what, VkResult result) {
    return "Vulkan could not " + std::string(what) + " (error " + std::to_string(static_cast<int>(result)) +
           ").";
}

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

ContextCore::~ContextCore() {
    if (device) {
        vkDeviceWaitIdle(device);
        for (auto& c : freeCommands) vkDestroyCommandPool(device, c.pool, nullptr);
        for (auto& s : freeSemaphores) vkDestroySemaphore(device, s.first, nullptr);
        if (pipelineLayout) vkDestroyPipelineLayout(device, pipelineLayout, nullptr);
        if (setLayout) vkDestroyDescriptorSetLayout(device, setLayout, nullptr);
        if (extraSetLayout) vkDestroyDescriptorSetLayout(device, extraSetLayout, nullptr);
        for (VkSampler s : samplers) {
            if (s) vkDestroySampler(device, s, nullptr);
        }
        vkDestroyDevice(device, nullptr);
    }
    if (messenger) {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy) destroy(instance, messenger, nullptr);
    }
    if (instance) vkDestroyInstance(instance, nullptr);
}

bool ContextCore::FindMemoryType(uint32_t bits, VkMemoryPropertyFlags want, uint32_t* index) const {
    for (uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
        if ((bits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & want) == want) {
            *index = i;
            return true;
        }
    }
    return false;
}

bool ContextCore::Allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags want,
                           VkDeviceMemory* out, std::string* error) {
    uint32_t type = 0;
    if (!FindMemoryType(requirements.memoryTypeBits, want, &type) &&
        !FindMemoryType(requirements.memoryTypeBits, want & ~VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &type)) {
        SetError(error, "Vulkan offers no suitable memory type for this resource.");
        return false;
    }
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = requirements.size;
    info.memoryTypeIndex = type;
    VkResult result = vkAllocateMemory(device, &info, nullptr, out);
    if (result != VK_SUCCESS) {
        SetError(error,
                 VkFailure("allocate " + std::to_string(requirements.size) + " bytes of memory", result));
        return false;
    }
    allocatedBytes += requirements.size;
    return true;
}

void ContextCore::Free(VkDeviceMemory block, VkDeviceSize size) {
    if (!block) return;
    vkFreeMemory(device, block, nullptr);
    allocatedBytes -= size;
}

std::shared_ptr<PointState> ContextCore::MakePoint(std::shared_ptr<ContextCore> self, std::string* error) {
    auto point = std::make_shared<PointState>();
    {
        std::lock_guard lock(poolMutex);
        if (!freeSemaphores.empty()) {
            point->semaphore = freeSemaphores.back().first;
            point->value = freeSemaphores.back().second + 1;
            freeSemaphores.pop_back();
        }
    }
    if (!point->semaphore) {
        VkSemaphoreTypeCreateInfo type{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
        type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
        VkSemaphoreCreateInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, &type};
        VkResult result = vkCreateSemaphore(device, &info, nullptr, &point->semaphore);
        if (result != VK_SUCCESS) {
            SetError(error, VkFailure("create a completion point", result));
            return nullptr;
        }
        point->value = 1;
    }
    point->core = std::move(self);
    return point;
}

void ContextCore::ReturnSemaphore(VkSemaphore semaphore, uint64_t value) {
    std::lock_guard lock(poolMutex);
    freeSemaphores.emplace_back(semaphore, value);
}

PointState::~PointState() {
    if (!core || !semaphore) return;
    if (!submitted) core->FailPoint(*this);
    core->ReturnSemaphore(semaphore, value);
}

bool ContextCore::TakeCommands(Commands* out, std::string* error) {
    {
        std::lock_guard lock(poolMutex);
        if (!freeCommands.empty()) {
            *out = freeCommands.back();
            freeCommands.pop_back();
            return true;
        }
    }
    VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    pool.queueFamilyIndex = queueFamily;
    VkResult result = vkCreateCommandPool(device, &pool, nullptr, &out->pool);
    if (result != VK_SUCCESS) {
        SetError(error, VkFailure("create a command pool", result));
        return false;
    }
    VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    info.commandPool = out->pool;
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    result = vkAllocateCommandBuffers(device, &info, &out->buffer);
    if (result != VK_SUCCESS) {
        vkDestroyCommandPool(device, out->pool, nullptr);
        SetError(error, VkFailure("allocate a command buffer", result));
        return false;
    }
    return true;
}

void ContextCore::ReturnCommands(Commands commands) {
    if (!commands.pool) return;
    vkResetCommandPool(device, commands.pool, 0);
    std::lock_guard lock(poolMutex);
    freeCommands.push_back(commands);
}

bool ContextCore::Submit(const std::shared_ptr<CommandBuffer::Impl>& commands, std::string* error) {
    AddInFlight(commands);
    std::lock_guard lock(queueMutex);
    bool ready = true;
    {
        std::lock_guard waits(commands->mutex);
        for (const auto& w : commands->waits) ready = ready && w->submitted;
    }
    if (!ready) {
        // A reader committed before its writer: the one queue runs submits in order, so submitting now
        // would stall everything behind it. It goes out right after the writer's submit instead.
        parked.push_back(commands);
        return true;
    }
    const bool ok = SubmitLocked(*commands, error);
    FlushParkedLocked();
    return ok;
}

bool ContextCore::SubmitLocked(CommandBuffer::Impl& commands, std::string* error) {
    std::vector<VkSemaphoreSubmitInfo> waitInfos;
    {
        std::lock_guard lock(commands.mutex);
        for (const auto& w : commands.waits) {
            VkSemaphoreSubmitInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO};
            info.semaphore = w->semaphore;
            info.value = w->value;
            info.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
            waitInfos.push_back(info);
        }
    }
    VkSemaphoreSubmitInfo signal{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO};
    signal.semaphore = commands.point->semaphore;
    signal.value = commands.point->value;
    signal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    VkCommandBufferSubmitInfo buffer{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
    buffer.commandBuffer = commands.commands.buffer;
    VkSubmitInfo2 submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
    submit.waitSemaphoreInfoCount = static_cast<uint32_t>(waitInfos.size());
    submit.pWaitSemaphoreInfos = waitInfos.data();
    submit.commandBufferInfoCount = 1;
    submit.pCommandBufferInfos = &buffer;
    submit.signalSemaphoreInfoCount = 1;
    submit.pSignalSemaphoreInfos = &signal;
    VkResult result = vkQueueSubmit2(queue, 1, &submit, VK_NULL_HANDLE);
    if (result != VK_SUCCESS) {
        if (result == VK_ERROR_DEVICE_LOST) lost = true;
        SetError(error, VkFailure("submit GPU work", result));
        FailPointLocked(*commands.point);
        return false;
    }
    commands.point->submitted = true;
    WakeCompletion();
    return true;
}

void ContextCore::FlushParkedLocked() {
    bool progress = true;
    while (progress) {
        progress = false;
        for (size_t i = 0; i < parked.size(); ++i) {
            bool ready = true;
            {
                std::lock_guard lock(parked[i]->mutex);
                for (const auto& w : parked[i]->waits) ready = ready && w->submitted;
            }
            if (!ready) continue;
            std::shared_ptr<CommandBuffer::Impl> next = std::move(parked[i]);
            parked.erase(parked.begin() + static_cast<std::ptrdiff_t>(i));
            SubmitLocked(*next, nullptr);
            progress = true;
            break;
        }
    }
}

void ContextCore::FailPointLocked(PointState& point) {
    if (point.submitted) return;
    point.failed = true;
    VkSemaphoreSignalInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_SIGNAL_INFO};
    info.semaphore = point.semaphore;
    info.value = point.value;
    vkSignalSemaphore(device, &info);
    point.submitted = true;
    WakeCompletion();
}

void ContextCore::FailPoint(PointState& point) {
    std::lock_guard lock(queueMutex);
    FailPointLocked(point);
    FlushParkedLocked();
}

void ContextCore::AddInFlight(std::shared_ptr<CommandBuffer::Impl> commands) {
    {
        std::lock_guard lock(flightMutex);
        inFlight.push_back(std::move(commands));
    }
    WakeCompletion();
}

void ContextCore::WakeCompletion() {
    // Taking the mutex orders this wake after the thread's last look at the points.
    { std::lock_guard lock(flightMutex); }
    flightChanged.notify_all();
}

void ContextCore::CompletionLoop() {
    for (;;) {
        std::shared_ptr<PointState> next;
        {
            std::unique_lock lock(flightMutex);
            flightChanged.wait(lock, [&] {
                if (stopping && inFlight.empty()) return true;
                for (const auto& c : inFlight) {
                    if (c->point->submitted) return true;
                }
                return false;
            });
            if (stopping && inFlight.empty()) return;
            for (const auto& c : inFlight) {
                if (c->point->submitted) {
                    next = c->point;
                    break;
                }
            }
        }
        // One point at a time: the queue finishes its submits in order, and parked ones are not waited for
        // until they go out.
        VkSemaphoreWaitInfo wait{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
        wait.semaphoreCount = 1;
        wait.pSemaphores = &next->semaphore;
        wait.pValues = &next->value;
        if (vkWaitSemaphores(device, &wait, UINT64_MAX) == VK_ERROR_DEVICE_LOST) lost = true;

        std::vector<std::shared_ptr<CommandBuffer::Impl>> done;
        {
            std::lock_guard lock(flightMutex);
            for (auto it = inFlight.begin(); it != inFlight.end();) {
                uint64_t reached = 0;
                vkGetSemaphoreCounterValue(device, (*it)->point->semaphore, &reached);
                if (reached >= (*it)->point->value || lost) {
                    done.push_back(std::move(*it));
                    it = inFlight.erase(it);
                } else {
                    ++it;
                }
            }
            finishing = !done.empty();
        }
        for (auto& c : done) {
            if (lost && c->Status() != CommandStatus::Completed) c->point->failed = true;
            c->RunHandlers();
        }
        // Released here, outside every lock: the last holder of the context may be among them.
        done.clear();
        next.reset();
        {
            std::lock_guard lock(flightMutex);
            finishing = false;
        }
        flightChanged.notify_all();
    }
}

Context::Context(std::shared_ptr<ContextCore> core) : core_(std::move(core)) {}

std::shared_ptr<Context> Context::Create(uint64_t preferredAdapter, const ContextOptions& options,
                                         std::string* error) {
    auto core = std::make_shared<ContextCore>();
    if (!CreateInstance(*core, options, error) || !CreateDevice(*core, preferredAdapter, error) ||
        !CreateLayout(*core, error)) {
        return nullptr;
    }
    // The thread holds the core, so a context released on the completion thread itself stays valid until
    // the loop returns.
    core->completion = std::thread([core] { core->CompletionLoop(); });
    return std::shared_ptr<Context>(new Context(std::move(core)));
}

Context::~Context() {
    {
        std::lock_guard lock(core_->flightMutex);
        core_->stopping = true;
    }
    core_->WakeCompletion();
    if (core_->completion.get_id() == std::this_thread::get_id()) {
        core_->completion.detach();
    } else if (core_->completion.joinable()) {
        core_->completion.join();
    }
}

void Context::WaitIdle() const {
    std::unique_lock lock(core_->flightMutex);
    core_->flightChanged.wait(lock, [&] { return core_->inFlight.empty() && !core_->finishing; });
}

const std::string& Context::DeviceName() const {
    return core_->name;
}
DeviceKind Context::Kind() const {
    return core_->kind;
}
uint64_t Context::AdapterId() const {
    return core_->adapterId;
}
uint32_t Context::MaxImageDimension2D() const {
    return core_->properties.limits.maxImageDimension2D;
}
uint64_t Context::AllocatedBytes() const {
    return core_->allocatedBytes;
}
bool Context::Lost() const {
    return core_->lost;
}

uint64_t Context::DeviceLocalHeapBytes() const {
    uint64_t largest = 0;
    for (uint32_t i = 0; i < core_->memory.memoryHeapCount; ++i) {
        if (core_->memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) {
            largest = std::max<uint64_t>(largest, core_->memory.memoryHeaps[i].size);
        }
    }
    return largest;
}

bool Context::InstanceExtensionEnabled(std::string_view name) const {
    return Contains(core_->instanceExtensions, name);
}

bool Context::DeviceExtensionEnabled(std::string_view name) const {
    return Contains(core_->deviceExtensions, name);
}

namespace {

struct SharedContexts {
    std::mutex mutex;
    ContextOptions options;
    std::vector<std::weak_ptr<Context>> live;
};

SharedContexts& Shared() {
    static SharedContexts shared;
    return shared;
}

}  // namespace

std::shared_ptr<Context> AcquireSharedContext(uint64_t preferredAdapter, std::string* error) {
    SharedContexts& shared = Shared();
    std::lock_guard lock(shared.mutex);
    std::erase_if(shared.live, [](const std::weak_ptr<Context>& c) { return c.expired(); });
    for (const auto& weak : shared.live) {
        auto context = weak.lock();
        if (context && (preferredAdapter == 0 || context->AdapterId() == preferredAdapter)) return context;
    }
    auto made = Context::Create(preferredAdapter, shared.options, error);
    if (!made) return nullptr;
    // A preferred adapter that is gone falls back to a device that may already have its context.
    for (const auto& weak : shared.live) {
        auto context = weak.lock();
        if (context && context->AdapterId() == made->AdapterId()) return context;
    }
    shared.live.push_back(made);
    return made;
}

void SetSharedContextOptionsForTesting(ContextOptions options) {
    SharedContexts& shared = Shared();
    std::lock_guard lock(shared.mutex);
    shared.options = std::move(options);
}

}  // namespace vy::gpu::vk
