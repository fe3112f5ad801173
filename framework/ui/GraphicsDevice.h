#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vy::ui {

enum class GraphicsTextureFormat : uint32_t {
    Bgra8 = 0,
    LinearHalf = 2,
};

// A texture made by a GraphicsDevice. The native handle is a vy::gpu::vk::Texture*.
class GraphicsTexture {
public:
    struct Impl;
    GraphicsTexture();
    ~GraphicsTexture();
    GraphicsTexture(const GraphicsTexture&) = delete;
    GraphicsTexture& operator=(const GraphicsTexture&) = delete;

    void* NativeTexture() const;
    Impl& impl() const { return *impl_; }

    int32_t width = 0;
    int32_t height = 0;
    GraphicsTextureFormat format = GraphicsTextureFormat::Bgra8;

private:
    std::unique_ptr<Impl> impl_;
};

struct GraphicsDeviceCapabilities {
    // 3 for an initialized Vulkan device; 0 before.
    uint32_t backend = 0;
    // False for a software device; callers read that as "software fallback".
    bool hardware = false;
    // No decoder surface reaches this device, so GPU decode counts as unavailable.
    bool gpuDecode = false;
    bool sharedTextures = false;
    bool computeKernels = false;
    uint32_t reserved = 0;
    std::wstring name;
    uint32_t reservedValues[4] = {};
    // 16384 when the device allows it, else 8192; 0 before initialization.
    uint32_t maxTextureDimension = 0;
};

struct GraphicsMemoryInfo {
    bool available = false;
    uint64_t usedBytes = 0;
    uint64_t budgetBytes = 0;
};

// The shared GPU device of media work: uploads, copies and read-backs of textures, memory figures and the
// submission lock that orders GPU submissions of the interface and of video work. The native device is a
// vy::gpu::vk::Context*; devices made by the factory share the process's context for their adapter, so
// their textures pass between them.
class GraphicsDevice {
public:
    struct Impl;
    GraphicsDevice();
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // The two switches and the list are accepted and not consulted on this platform.
    static std::shared_ptr<GraphicsDevice> CreateDefault(bool, bool, uint64_t preferredAdapter,
                                                         std::span<const uint32_t>);
    bool Initialize(bool, bool, uint64_t preferredAdapter, std::span<const uint32_t>);
    uint32_t RemovedReason() const;
    GraphicsMemoryInfo MemoryInfo() const;
    void* NativeDevice() const;
    void* NativeImmediateContext() const { return nullptr; }

    std::shared_ptr<GraphicsTexture> CreateUploadedTexture(const void* pixels, int width, int height,
                                                           GraphicsTextureFormat format);
    std::shared_ptr<GraphicsTexture> CreateBgra8Texture(const void* pixels, int width, int height);
    std::shared_ptr<GraphicsTexture> CreateLinearTextureHalf(const uint16_t* pixels, int width, int height);
    std::shared_ptr<GraphicsTexture> CopyBgra8Texture(void* texture, int width, int height);
    bool ReadBgra8(void* texture, int width, int height, std::vector<uint8_t>* out);
    bool ReadRgb10A2(void* texture, int width, int height, std::vector<uint8_t>* out);

    void LockSubmission();
    bool TryLockSubmission();
    bool TryLockSubmission(int timeout);
    void UnlockSubmission();
    bool UiSubmissionRecentlyActive() const;

    // Replaces the steady clock (microseconds) that stamps interface attempts.
    void SetSteadyClockForTests(std::function<int64_t()> clock);
    bool InterfaceContendedForTests() const;

    GraphicsDeviceCapabilities capabilities;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vy::ui
