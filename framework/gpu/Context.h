#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vy::gpu::vk {

struct ContextCore;

enum class DeviceKind : uint32_t { Other = 0, Integrated = 1, Discrete = 2, Virtual = 3, Cpu = 4 };

struct ContextOptions {
    // Loads the Khronos validation layer with synchronisation checks; its warnings and errors go to
    // onValidationMessage (which may run on any thread).
    bool validation = false;
    std::function<void(std::string_view)> onValidationMessage;
};

// One logical device on one physical device, with its universal queue, completion thread, universal
// pipeline layout and samplers. Queues, command buffers, textures and pipelines hold it alive.
class Context {
public:
    // preferredAdapter is an adapter id (AdapterId()); 0, or an id no usable device has, takes the first
    // discrete, integrated, virtual, then CPU device.
    static std::shared_ptr<Context> Create(uint64_t preferredAdapter, const ContextOptions& options,
                                           std::string* error);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Blocks until every committed command buffer finished and its handlers ran; work parked behind a
    // writer that is never committed keeps it waiting.
    void WaitIdle() const;

    const std::string& DeviceName() const;
    DeviceKind Kind() const;
    // The first eight bytes of the device's UUID.
    uint64_t AdapterId() const;
    uint32_t MaxImageDimension2D() const;
    // Bytes of device memory this context holds now, and the size of the device-local heap.
    uint64_t AllocatedBytes() const;
    uint64_t DeviceLocalHeapBytes() const;
    // True once the device reported itself lost.
    bool Lost() const;
    bool InstanceExtensionEnabled(std::string_view name) const;
    bool DeviceExtensionEnabled(std::string_view name) const;

    ContextCore& core() const { return *core_; }
    const std::shared_ptr<ContextCore>& shared_core() const { return core_; }

private:
    explicit Context(std::shared_ptr<ContextCore> core);
    std::shared_ptr<ContextCore> core_;
};

// The process's context for an adapter, shared by every caller that asks for the same adapter (so
// textures pass between them); created on first use, released with its last holder.
std::shared_ptr<Context> AcquireSharedContext(uint64_t preferredAdapter, std::string* error);
// Options of contexts that AcquireSharedContext creates from now on.
void SetSharedContextOptionsForTesting(ContextOptions options);

}  // namespace vy::gpu::vk
