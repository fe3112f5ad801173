#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/gfx/CompositeRequest.h"
#include "framework/gpu/Buffer.h"
#include "framework/gpu/CommandBuffer.h"
#include "framework/gpu/Context.h"
#include "framework/gpu/Texture.h"

namespace vy::color {
struct CubeLut;
}

namespace kvr::gfx {

// Everything the compositor allocates on the GPU: output slots, effect surface sets, backdrop plates,
// slow-shutter textures, the placement surface, the empty destination and the output lookup table.
// Used by the compositing thread only, except a slot's inUse flag, which a lease clears from any thread.
class CompositorSurfaces {
public:
    static constexpr int kSurfaceSets = 4;
    static constexpr int kHeldEntries = 4;
    static constexpr int kReducedLevels = 7;
    static constexpr uint64_t kSurfaceBudgetBytes = 402'653'184;  // 384 MiB
    static constexpr uint64_t kHeldBudgetBytes = 134'217'728;     // 128 MiB

    struct EffectSurfaces {
        uint32_t width = 0;
        uint32_t height = 0;
        uint64_t lastUse = 0;  // 0: empty
        std::shared_ptr<vy::gpu::vk::Texture> full0;
        std::shared_ptr<vy::gpu::vk::Texture> full1;
        std::array<std::shared_ptr<vy::gpu::vk::Texture>, kReducedLevels> levels{};
    };

    struct AnimatedPlate {
        std::shared_ptr<vy::gpu::vk::Texture> texture;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    struct Slot {
        std::shared_ptr<vy::gpu::vk::Texture> workingA;
        std::shared_ptr<vy::gpu::vk::Texture> workingB;
        std::shared_ptr<vy::gpu::vk::Texture> output;
        std::shared_ptr<vy::gpu::vk::Buffer> effectBuffer;
        std::shared_ptr<vy::gpu::vk::CommandBuffer> lastCommandBuffer;
        std::array<AnimatedPlate, 3> animatedPlates{};
        std::shared_ptr<vy::gpu::vk::Texture> particlePlate;
        uint64_t effectBufferCapacity = 0;
        std::array<EffectSurfaces, kSurfaceSets> surfaces{};
        uint64_t surfaceClock = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t depth = 0;
        uint64_t lastUse = 0;
        std::atomic<uint8_t> inUse{0};
    };

    struct HeldEntry {
        uint64_t key = 0;
        uint64_t lastUse = 0;
        uint64_t bytes = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        bool filled = false;
        std::shared_ptr<vy::gpu::vk::Texture> texture;
    };

    // Keeps its slot reserved; destroying it clears the slot's inUse flag.
    class Lease {
    public:
        explicit Lease(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        const std::shared_ptr<Slot>& slot() const { return slot_; }

    private:
        std::shared_ptr<Slot> slot_;
    };

    explicit CompositorSurfaces(std::shared_ptr<vy::gpu::vk::Context> context);

    // A free slot for the format, claimed (inUse set) and ready; null with the message on failure, the
    // slot released.
    std::shared_ptr<Slot> AcquireSlot(int width, int height, int depth, std::string* error);
    void ReleaseSlot(Slot& slot);
    void TrimIdleSlots(const Slot* keep);
    EffectSurfaces* AcquireEffectSurfaces(Slot& slot, int width, int height, std::string* error);
    bool EnsureEffectBuffer(Slot& slot, uint64_t bytes, std::string* error);
    HeldEntry* AcquireHeldBackdrop(const CompositeEffect& effect, uint32_t width, uint32_t height,
                                   CompositeBlendSpace blendSpace, bool* reused, std::string* error);
    std::shared_ptr<vy::gpu::vk::Texture> AcquireAnimatedBackdrop(Slot& slot, uint32_t width, uint32_t height,
                                                                  uint32_t divisor, std::string* error);
    bool EnsureShutterTextures(int width, int height, std::string* error);
    bool EnsurePlacementSurface(int width, int height, std::string* error);
    // The upload is recorded into commands, which must run before any reader.
    bool EnsureZeroDestination(vy::gpu::vk::CommandBuffer& commands, std::string* error);
    // Builds the 3D table texture on its own command buffer, published as a GPU write.
    bool EnsureLut(const std::shared_ptr<const vy::color::CubeLut>& lut, std::string* error);

    static uint64_t SlotBytes(const Slot& slot);
    static uint64_t SurfaceSetBytes(uint32_t width, uint32_t height);
    BackdropCacheTelemetryRecord Telemetry() const;

    const std::vector<std::shared_ptr<Slot>>& slots() const { return slots_; }
    std::array<HeldEntry, kHeldEntries>& held() { return held_; }
    const std::array<std::shared_ptr<vy::gpu::vk::Texture>, 3>& shutterTextures() const { return shutter_; }
    const std::shared_ptr<vy::gpu::vk::Texture>& placementSurface() const { return placement_; }
    const std::shared_ptr<vy::gpu::vk::Texture>& zeroDestination() const { return zero_; }
    const std::shared_ptr<vy::gpu::vk::Texture>& lutTexture() const { return lutTexture_; }
    const vy::color::CubeLut* lutTable() const { return lutSource_.get(); }

    void FailNextEffectResourceAllocation() { failNext_ = true; }
    // Replaces the device's recommended working set (0 restores it) and its unified-memory answer.
    void SetWorkingSetForTest(uint64_t bytes, bool unified) {
        workingSetOverride_ = bytes;
        unifiedOverride_ = unified;
    }
    uint64_t LutUploadCountForTest() const { return lutUploads_; }
    // Smaller budgets, so eviction can be seen without hundreds of megabytes.
    void SetBudgetsForTest(uint64_t surfaceBytes, uint64_t heldBytes) {
        surfaceBudget_ = surfaceBytes;
        heldBudget_ = heldBytes;
    }

private:
    std::shared_ptr<vy::gpu::vk::Texture> MakeTexture(vy::gpu::vk::Format format, int width, int height,
                                                      int mipLevels, uint32_t usage);
    bool OverWorkingSetThreshold() const;

    std::shared_ptr<vy::gpu::vk::Context> context_;
    std::vector<std::shared_ptr<Slot>> slots_;
    uint64_t slotClock_ = 1;
    std::array<HeldEntry, kHeldEntries> held_{};
    uint64_t heldClock_ = 0;
    uint64_t hits_ = 0;
    uint64_t misses_ = 0;
    std::array<std::shared_ptr<vy::gpu::vk::Texture>, 3> shutter_{};
    int shutterWidth_ = 0;
    int shutterHeight_ = 0;
    std::shared_ptr<vy::gpu::vk::Texture> placement_;
    std::shared_ptr<vy::gpu::vk::Texture> zero_;
    std::shared_ptr<vy::gpu::vk::Texture> lutTexture_;
    // Held beside the texture, so a freed table whose address returns as a new table is not taken for it.
    std::shared_ptr<const vy::color::CubeLut> lutSource_;
    uint64_t lutUploads_ = 0;
    bool failNext_ = false;
    uint64_t workingSetOverride_ = 0;
    bool unifiedOverride_ = false;
    uint64_t surfaceBudget_ = kSurfaceBudgetBytes;
    uint64_t heldBudget_ = kHeldBudgetBytes;
};

// 64-bit FNV-1a style key of what a held backdrop plate shows.
uint64_t BackdropPlateContentKey(const CompositeEffect& effect, uint32_t width, uint32_t height,
                                 CompositeBlendSpace blendSpace);

}  // namespace kvr::gfx
