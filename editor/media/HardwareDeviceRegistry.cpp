#include "editor/media/HardwareDeviceRegistry.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/hwcontext.h>
}

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace kvr::media::detail {

namespace {

struct Entry {
    std::weak_ptr<const void> device;
    const void* key = nullptr;
    AVBufferRef* hardware = nullptr;  // null: creation failed
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
    std::atomic<std::size_t> count{0};
    std::atomic<std::uint64_t> attempts{0};
};

// Lives for the whole process, so decoders closing during exit never meet a destroyed registry.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

AVBufferRef* AcquireSharedHardwareDevice(const std::shared_ptr<const void>& graphicsDevice) {
    if (!graphicsDevice) return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.entries, [](Entry& entry) {
        if (!entry.device.expired()) return false;
        av_buffer_unref(&entry.hardware);
        return true;
    });
    registry.count = registry.entries.size();

    const void* key = graphicsDevice.get();
    auto found = std::find_if(registry.entries.begin(), registry.entries.end(),
                              [&](const Entry& entry) { return entry.key == key; });
    if (found != registry.entries.end()) return found->hardware ? av_buffer_ref(found->hardware) : nullptr;

    AVBufferRef* hardware = nullptr;
    ++registry.attempts;
    if (av_hwdevice_ctx_create(&hardware, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) < 0)
        hardware = nullptr;
    registry.entries.push_back({graphicsDevice, key, hardware});
    registry.count = registry.entries.size();
    return hardware ? av_buffer_ref(hardware) : nullptr;
}

std::size_t SharedHardwareDeviceCount() {
    return TheRegistry().count.load();
}

std::uint64_t SharedHardwareDeviceCreationAttempts() {
    return TheRegistry().attempts.load();
}

}  // namespace kvr::media::detail
