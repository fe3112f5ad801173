#include "framework/ui/GpuWriteTracking.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "framework/gpu/CommandBuffer.h"

namespace vy::ui {

namespace {

// A published write carries its writer's completion point as its event: each command buffer has a point
// of its own, so "finished" always means this one write.
struct GpuWrite {
    gpu::vk::CompletionPoint point;
    bool published = false;
    std::weak_ptr<void> owner;
};

std::mutex& GpuWriteMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<void*, GpuWrite>& GpuWrites() {
    static std::unordered_map<void*, GpuWrite> writes;
    return writes;
}

bool HasOwner(const GpuWrite& write) {
    // A weak pointer that never had an owner and one whose owner expired both count as absent.
    return !write.owner.expired();
}

}  // namespace

void NoteMetalGpuWrite(void* texture, void* commandBuffer) {
    if (!texture) return;
    // Erased records are destroyed after the mutex is released: the last reference to a point may go.
    std::vector<GpuWrite> released;
    std::lock_guard lock(GpuWriteMutex());
    auto& writes = GpuWrites();
    for (auto it = writes.begin(); it != writes.end();) {
        if (it->second.point.Finished() && !HasOwner(it->second)) {
            released.push_back(std::move(it->second));
            it = writes.erase(it);
        } else {
            ++it;
        }
    }
    if (commandBuffer) {
        GpuWrite& record = writes[texture];
        released.push_back(std::move(record));
        record = GpuWrite{static_cast<gpu::vk::CommandBuffer*>(commandBuffer)->Point(), false, {}};
    } else if (auto it = writes.find(texture); it != writes.end()) {
        released.push_back(std::move(it->second));
        writes.erase(it);
    }
}

bool PublishMetalGpuWrite(void* texture, void* commandBuffer, const std::shared_ptr<void>& owner) {
    if (!texture || !commandBuffer) return false;
    // The completion point is signalled when the command buffer finishes; nothing else to encode.
    NoteMetalGpuWrite(texture, commandBuffer);
    std::lock_guard lock(GpuWriteMutex());
    GpuWrite& record = GpuWrites()[texture];
    record.published = true;
    record.owner = owner;
    return true;
}

void EncodeMetalGpuRead(void* texture, void* commandBuffer, std::shared_ptr<void> keepAlive) {
    if (!texture || !commandBuffer) return;
    gpu::vk::CompletionPoint wait;
    {
        std::lock_guard lock(GpuWriteMutex());
        auto& writes = GpuWrites();
        if (auto it = writes.find(texture); it != writes.end()) {
            if (it->second.published) wait = it->second.point;
            if (!keepAlive) keepAlive = it->second.owner.lock();
        }
    }
    auto* reader = static_cast<gpu::vk::CommandBuffer*>(commandBuffer);
    // The wait may name a writer not yet committed: the queue holds the reader back until it is.
    if (wait.Valid()) reader->AddWait(wait);
    if (keepAlive) reader->AddCompletedHandler([keepAlive] {});
}

void AwaitMetalGpuWrite(void* texture) {
    if (!texture) return;
    gpu::vk::CompletionPoint point;
    {
        std::lock_guard lock(GpuWriteMutex());
        auto& writes = GpuWrites();
        if (auto it = writes.find(texture); it != writes.end()) point = it->second.point;
    }
    point.Wait();
}

namespace detail {

std::shared_ptr<void> LockPublishedWriteOwner(void* texture) {
    if (!texture) return nullptr;
    std::lock_guard lock(GpuWriteMutex());
    auto& writes = GpuWrites();
    auto it = writes.find(texture);
    if (it == writes.end() || !it->second.published) return nullptr;
    return it->second.owner.lock();
}

GpuWriteRecordForTests GpuWriteRecordOfForTests(void* texture) {
    std::lock_guard lock(GpuWriteMutex());
    auto& writes = GpuWrites();
    auto it = writes.find(texture);
    if (it == writes.end()) return {};
    return {true, it->second.published, it->second.point.state().get(), HasOwner(it->second)};
}

size_t GpuWriteRecordCountForTests() {
    std::lock_guard lock(GpuWriteMutex());
    return GpuWrites().size();
}

}  // namespace detail

}  // namespace vy::ui
