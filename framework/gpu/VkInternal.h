#pragma once

// Vulkan types shared by this library's sources; never included by headers other folders see.

#include <vulkan/vulkan.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Context.h"
#include "framework/gpu/Pipeline.h"
#include "framework/gpu/Texture.h"

namespace vy::gpu::vk {

inline constexpr uint32_t kExtraTextureCount = kMaxSampledTextures - 10;

std::string VkFailure(std::string_view what, VkResult result);
void SetError(std::string* error, std::string message);

// A point is a (timeline semaphore, value) pair; semaphores are pooled and reused with a higher value
// once their last point has finished.
struct PointState {
    std::shared_ptr<ContextCore> core;
    VkSemaphore semaphore = VK_NULL_HANDLE;
    uint64_t value = 0;
    // The signal is on the queue (or was made from the host).
    std::atomic<bool> submitted{false};
    std::atomic<bool> failed{false};
    ~PointState();
};

struct ContextCore {
    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    uint32_t queueFamily = 0;
    VkPhysicalDeviceProperties properties{};
    VkPhysicalDeviceMemoryProperties memory{};
    std::string name;
    DeviceKind kind = DeviceKind::Other;
    uint64_t adapterId = 0;
    std::vector<std::string> instanceExtensions;
    std::vector<std::string> deviceExtensions;
    std::function<void(std::string_view)> onValidationMessage;
    PFN_vkCmdPushDescriptorSetKHR pushDescriptorSet = nullptr;

    VkSampler samplers[4] = {};
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    // Set 1: sampled textures 10 and up, written into sets from each command buffer's own pools.
    VkDescriptorSetLayout extraSetLayout = VK_NULL_HANDLE;
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;

    std::atomic<uint64_t> allocatedBytes{0};
    std::atomic<bool> lost{false};

    // Submission: held only around vkQueueSubmit2, parking and host signals, never while waiting.
    std::mutex queueMutex;
    std::vector<std::shared_ptr<CommandBuffer::Impl>> parked;

    std::mutex poolMutex;
    std::vector<std::pair<VkSemaphore, uint64_t>> freeSemaphores;
    struct Commands {
        VkCommandPool pool = VK_NULL_HANDLE;
        VkCommandBuffer buffer = VK_NULL_HANDLE;
    };
    std::vector<Commands> freeCommands;

    // Completion thread: waits for any in-flight point, then runs its handlers and releases its resources.
    std::mutex flightMutex;
    std::vector<std::shared_ptr<CommandBuffer::Impl>> inFlight;
    std::condition_variable flightChanged;
    bool stopping = false;
    // The completion thread is running handlers and releasing finished work.
    bool finishing = false;
    std::thread completion;

    ~ContextCore();

    bool FindMemoryType(uint32_t bits, VkMemoryPropertyFlags want, uint32_t* index) const;
    bool Allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags want, VkDeviceMemory* out,
                  std::string* error);
    void Free(VkDeviceMemory memory, VkDeviceSize size);

    std::shared_ptr<PointState> MakePoint(std::shared_ptr<ContextCore> self, std::string* error);
    void ReturnSemaphore(VkSemaphore semaphore, uint64_t value);
    bool TakeCommands(Commands* out, std::string* error);
    void ReturnCommands(Commands commands);

    // Submits or parks; finishes the point with an error when the device refuses.
    bool Submit(const std::shared_ptr<CommandBuffer::Impl>& commands, std::string* error);
    // Finishes a point from the host with an error (a dropped or refused command buffer).
    void FailPoint(PointState& point);
    void AddInFlight(std::shared_ptr<CommandBuffer::Impl> commands);
    void WakeCompletion();
    void CompletionLoop();

private:
    bool SubmitLocked(CommandBuffer::Impl& commands, std::string* error);
    void FlushParkedLocked();
    void FailPointLocked(PointState& point);
};

struct CommandBuffer::Impl {
    std::shared_ptr<ContextCore> core;
    std::shared_ptr<Context> context;
    ContextCore::Commands commands;
    std::shared_ptr<PointState> point;
    std::atomic<bool> committed{false};
    bool ended = false;
    bool recordingFailed = false;
    std::string recordingError;

    std::mutex mutex;  // guards waits, handlers, retained
    std::vector<std::shared_ptr<PointState>> waits;
    std::vector<std::function<void()>> handlers;
    std::vector<std::shared_ptr<const void>> retained;

    // Constant ring: CPU-visible blocks, a new one when the current is full.
    std::shared_ptr<Buffer> ring;
    int64_t ringUsed = 0;

    // Pools of set-1 descriptor sets; the last has `setsLeft` sets free.
    std::vector<VkDescriptorPool> pools;
    uint32_t setsLeft = 0;

    std::atomic<bool> handlersRan{false};

    ~Impl();
    void Barrier();
    void RunHandlers();
    CommandStatus Status() const;
};

struct Buffer::Impl {
    std::shared_ptr<Context> context;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize allocated = 0;
    int64_t size = 0;
    void* mapped = nullptr;
    ~Impl();
};

struct Texture::Impl {
    std::shared_ptr<Context> context;
    TextureDesc desc;
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize allocated = 0;
    VkImageView view = VK_NULL_HANDLE;    // all levels, for sampling
    std::vector<VkImageView> levelViews;  // one per level, for storage writes and rendering
    ~Impl();
};

struct ComputePipeline::Impl {
    std::shared_ptr<Context> context;
    VkPipeline pipeline = VK_NULL_HANDLE;
    int localX = 8;
    int localY = 8;
    ~Impl();
};

struct RenderPipeline::Impl {
    std::shared_ptr<Context> context;
    VkPipeline pipeline = VK_NULL_HANDLE;
    Format colorFormat = Format::Bgra8;
    ~Impl();
};

VkFormat ToVkFormat(Format format);
bool CreateShaderModule(ContextCore& core, const std::vector<uint32_t>& spirv, VkShaderModule* out,
                        std::string* error);

}  // namespace vy::gpu::vk
