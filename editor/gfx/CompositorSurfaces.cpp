#include "editor/gfx/CompositorSurfaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/color/CubeLut.h"
#include "framework/ui/GpuWriteTracking.h"

namespace kvr::gfx {

namespace vk = vy::gpu::vk;

namespace {

constexpr uint64_t kFnvPrime = 0x100000001b3ull;
constexpr uint32_t kReadWrite = vk::kTextureSampled | vk::kTextureStorage;
constexpr uint32_t kReadWriteRender = kReadWrite | vk::kTextureRenderTarget;

void Fail(std::string* error, const char* message) {
    if (error) *error = message;
}

void MixKey(uint64_t* h, uint64_t value) {
    *h = (*h ^ value) * kFnvPrime;
}

uint64_t Unsigned32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

uint64_t Signed32(int32_t v) {
    return static_cast<uint64_t>(static_cast<int64_t>(v));
}

// Level k of a reduction pyramid: size >> k while the size is at least 2^(k+1), else 1.
int ReducedSide(int side, int k) {
    return side >= (1 << (k + 1)) ? side >> k : 1;
}

uint64_t TextureBytes(const std::shared_ptr<vk::Texture>& t) {
    if (!t) return 0;
    const uint64_t bytes = static_cast<uint64_t>(t->Width()) * static_cast<uint64_t>(t->Height()) *
                           (t->format() == vk::Format::RgbaHalf ? 8u : 4u);
    return t->MipLevels() > 1 ? bytes + bytes / 3 : bytes;
}

}  // namespace

uint64_t BackdropPlateContentKey(const CompositeEffect& effect, uint32_t width, uint32_t height,
                                 CompositeBlendSpace blendSpace) {
    uint64_t h = 0x14650fb0739d0383ull;
    MixKey(&h, width);
    MixKey(&h, height);
    MixKey(&h, Signed32(static_cast<int32_t>(blendSpace)));
    for (float v : effect.parameters) MixKey(&h, Unsigned32(v));
    const CompositeGradient& g = effect.gradient;
    MixKey(&h, Signed32(g.shape));
    MixKey(&h, Signed32(g.repeat));
    MixKey(&h, Signed32(g.interpolationSpace));
    MixKey(&h, g.reverse ? 1u : 0u);
    MixKey(&h, g.dither ? 1u : 0u);
    for (float v : {g.angle, g.centerX, g.centerY, g.scale, g.aspect}) MixKey(&h, Unsigned32(v));
    MixKey(&h, static_cast<uint32_t>(g.colorStopCount));
    MixKey(&h, static_cast<uint32_t>(g.opacityStopCount));
    for (const auto& s : g.colorStops) {
        for (float v : {s.offset, s.color[0], s.color[1], s.color[2], s.midpoint}) MixKey(&h, Unsigned32(v));
        MixKey(&h, static_cast<uint32_t>(s.interpolation));
    }
    for (const auto& s : g.opacityStops) {
        for (float v : {s.offset, s.alpha, s.midpoint}) MixKey(&h, Unsigned32(v));
        MixKey(&h, static_cast<uint32_t>(s.interpolation));
    }
    return h;
}

CompositorSurfaces::Lease::~Lease() {
    if (slot_) slot_->inUse.store(0, std::memory_order_release);
}

CompositorSurfaces::CompositorSurfaces(std::shared_ptr<vk::Context> context) : context_(std::move(context)) {}

std::shared_ptr<vk::Texture> CompositorSurfaces::MakeTexture(vk::Format format, int width, int height,
                                                             int mipLevels, uint32_t usage) {
    vk::TextureDesc desc;
    desc.format = format;
    desc.width = width;
    desc.height = height;
    desc.mipLevels = mipLevels;
    desc.usage = usage;
    return vk::Texture::Create(context_, desc, nullptr);
}

bool CompositorSurfaces::OverWorkingSetThreshold() const {
    const uint64_t workingSet = workingSetOverride_ ? workingSetOverride_ : context_->DeviceLocalHeapBytes();
    if (workingSet == 0) return false;
    const bool unified = workingSetOverride_ ? unifiedOverride_
                                             : context_->Kind() == vk::DeviceKind::Cpu ||
                                                   context_->Kind() == vk::DeviceKind::Integrated;
    const uint64_t allocated = context_->AllocatedBytes();
    return unified ? allocated > workingSet / 2 : allocated > workingSet / 5 * 4;
}

void CompositorSurfaces::TrimIdleSlots(const Slot* keep) {
    while (slots_.size() > 4 && OverWorkingSetThreshold()) {
        auto oldest = slots_.end();
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            Slot& s = **it;
            if (&s == keep || s.inUse.load(std::memory_order_acquire) != 0) continue;
            if (s.lastCommandBuffer && s.lastCommandBuffer->Status() != vk::CommandStatus::Completed &&
                s.lastCommandBuffer->Status() != vk::CommandStatus::Error) {
                continue;
            }
            if (oldest == slots_.end() || s.lastUse < (*oldest)->lastUse) oldest = it;
        }
        if (oldest == slots_.end()) return;
        slots_.erase(oldest);
    }
}

void CompositorSurfaces::ReleaseSlot(Slot& slot) {
    slot.inUse.store(0, std::memory_order_release);
}

std::shared_ptr<CompositorSurfaces::Slot> CompositorSurfaces::AcquireSlot(int width, int height, int depth,
                                                                          std::string* error) {
    std::shared_ptr<Slot> slot;
    auto claim = [](Slot& s) {
        uint8_t expected = 0;
        return s.inUse.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
    };
    for (const auto& s : slots_) {
        if (s->width == width && s->height == height && s->depth == depth && claim(*s)) {
            slot = s;
            break;
        }
    }
    if (!slot) {
        for (const auto& s : slots_) {
            if (claim(*s)) {
                slot = s;
                break;
            }
        }
    }
    if (!slot) {
        slot = std::make_shared<Slot>();
        slot->inUse.store(1);
        slots_.push_back(slot);
    }
    slot->lastUse = slotClock_++;
    TrimIdleSlots(slot.get());
    if (slot->lastCommandBuffer) {
        auto last = std::move(slot->lastCommandBuffer);
        last->WaitUntilCompleted();
        if (last->Status() != vk::CommandStatus::Completed) {
            ReleaseSlot(*slot);
            if (error) *error = "The previous Vulkan compositor command failed: unknown error";
            return nullptr;
        }
    }
    if (slot->width == width && slot->height == height && slot->depth == depth && slot->workingA &&
        slot->workingB && slot->output) {
        return slot;
    }
    slot->animatedPlates = {};
    const vk::Format outputFormat = depth < 10   ? vk::Format::Bgra8
                                    : depth < 16 ? vk::Format::Rgb10A2
                                                 : vk::Format::RgbaHalf;
    slot->workingA = MakeTexture(vk::Format::RgbaHalf, width, height, 1, kReadWriteRender);
    slot->workingB = MakeTexture(vk::Format::RgbaHalf, width, height, 1, kReadWriteRender);
    slot->particlePlate = MakeTexture(vk::Format::RgbaHalf, width, height, 1, kReadWriteRender);
    slot->output = MakeTexture(outputFormat, width, height, 1, kReadWriteRender);
    if (!slot->workingA || !slot->workingB || !slot->particlePlate || !slot->output) {
        slot->width = slot->height = slot->depth = 0;
        ReleaseSlot(*slot);
        Fail(error, "Vulkan could not allocate compositor surfaces.");
        return nullptr;
    }
    slot->width = width;
    slot->height = height;
    slot->depth = depth;
    return slot;
}

uint64_t CompositorSurfaces::SurfaceSetBytes(uint32_t width, uint32_t height) {
    const uint64_t area = uint64_t{width} * height;
    return area * 32 / 3 * 2 + area * 8 / 3;
}

CompositorSurfaces::EffectSurfaces* CompositorSurfaces::AcquireEffectSurfaces(Slot& slot, int width,
                                                                              int height,
                                                                              std::string* error) {
    EffectSurfaces* chosen = nullptr;
    for (auto& set : slot.surfaces) {
        if (set.lastUse != 0 && set.width == static_cast<uint32_t>(width) &&
            set.height == static_cast<uint32_t>(height)) {
            chosen = &set;
            break;
        }
    }
    if (!chosen) {
        for (auto& set : slot.surfaces) {
            if (set.lastUse == 0) {
                chosen = &set;
                break;
            }
        }
        if (!chosen) {
            chosen = &*std::min_element(slot.surfaces.begin(), slot.surfaces.end(),
                                        [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
        }
        *chosen = EffectSurfaces{};
        bool ok = width >= 1 && height >= 1;
        if (ok) {
            const int mips = vk::MipLevelCount(width, height);
            chosen->full0 = MakeTexture(vk::Format::RgbaHalf, width, height, mips, kReadWriteRender);
            chosen->full1 = MakeTexture(vk::Format::RgbaHalf, width, height, mips, kReadWriteRender);
            ok = chosen->full0 && chosen->full1;
            for (int k = 0; ok && k < kReducedLevels; ++k) {
                chosen->levels[static_cast<size_t>(k)] =
                    MakeTexture(vk::Format::RgbaHalf, ReducedSide(width, k + 1), ReducedSide(height, k + 1),
                                1, kReadWrite);
                ok = chosen->levels[static_cast<size_t>(k)] != nullptr;
            }
        }
        if (!ok) {
            *chosen = EffectSurfaces{};
            Fail(error, "Vulkan could not allocate ordered blur surfaces.");
            return nullptr;
        }
        chosen->width = static_cast<uint32_t>(width);
        chosen->height = static_cast<uint32_t>(height);
    }
    if (++slot.surfaceClock == 0) ++slot.surfaceClock;
    chosen->lastUse = slot.surfaceClock;
    for (;;) {
        uint64_t total = 0;
        EffectSurfaces* oldest = nullptr;
        for (auto& set : slot.surfaces) {
            if (set.lastUse == 0) continue;
            total += SurfaceSetBytes(set.width, set.height);
            if (&set != chosen && (!oldest || set.lastUse < oldest->lastUse)) oldest = &set;
        }
        if (total <= surfaceBudget_ || !oldest) break;
        *oldest = EffectSurfaces{};
    }
    return chosen;
}

bool CompositorSurfaces::EnsureEffectBuffer(Slot& slot, uint64_t bytes, std::string* error) {
    const uint64_t needed = std::max<uint64_t>(bytes, 256);
    if (slot.effectBuffer && slot.effectBufferCapacity >= needed) return true;
    const uint64_t capacity = (needed + 4095) / 4096 * 4096;
    slot.effectBuffer = vk::Buffer::Create(context_, static_cast<int64_t>(capacity), nullptr);
    if (!slot.effectBuffer) {
        slot.effectBufferCapacity = 0;
        Fail(error, "Vulkan could not allocate the bounded compositor effect buffer.");
        return false;
    }
    slot.effectBufferCapacity = capacity;
    return true;
}

CompositorSurfaces::HeldEntry* CompositorSurfaces::AcquireHeldBackdrop(const CompositeEffect& effect,
                                                                       uint32_t width, uint32_t height,
                                                                       CompositeBlendSpace blendSpace,
                                                                       bool* reused, std::string* error) {
    if (failNext_) {
        failNext_ = false;
        Fail(error, "Vulkan could not allocate the held Backdrop cache.");
        return nullptr;
    }
    const uint64_t key = BackdropPlateContentKey(effect, width, height, blendSpace);
    for (auto& entry : held_) {
        if (entry.filled && entry.key == key && entry.width == width && entry.height == height) {
            entry.lastUse = ++heldClock_;
            ++hits_;
            if (reused) *reused = true;
            return &entry;
        }
    }
    ++misses_;
    if (reused) *reused = false;
    HeldEntry* chosen = nullptr;
    for (auto& entry : held_) {
        if (!entry.texture) {
            chosen = &entry;
            break;
        }
    }
    if (!chosen) {
        chosen = &*std::min_element(held_.begin(), held_.end(),
                                    [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
    }
    if (!chosen->texture || chosen->texture->Width() != static_cast<int>(width) ||
        chosen->texture->Height() != static_cast<int>(height)) {
        chosen->texture = nullptr;
        chosen->texture = MakeTexture(vk::Format::RgbaHalf, static_cast<int>(width), static_cast<int>(height),
                                      1, kReadWrite);
        if (!chosen->texture) {
            *chosen = HeldEntry{};
            Fail(error, "Vulkan could not allocate the held Backdrop cache.");
            return nullptr;
        }
    }
    chosen->key = key;
    chosen->width = width;
    chosen->height = height;
    chosen->lastUse = ++heldClock_;
    chosen->bytes = uint64_t{width} * height * 8;
    chosen->filled = false;
    for (;;) {
        uint64_t total = 0;
        HeldEntry* oldest = nullptr;
        for (auto& entry : held_) {
            total += entry.bytes;
            if (&entry != chosen && entry.texture && (!oldest || entry.lastUse < oldest->lastUse))
                oldest = &entry;
        }
        if (total <= heldBudget_ || !oldest) break;
        *oldest = HeldEntry{};
    }
    return chosen;
}

std::shared_ptr<vk::Texture> CompositorSurfaces::AcquireAnimatedBackdrop(Slot& slot, uint32_t width,
                                                                         uint32_t height, uint32_t divisor,
                                                                         std::string* error) {
    const char* message = "Vulkan could not allocate the animated Backdrop plate.";
    if (failNext_) {
        failNext_ = false;
        Fail(error, message);
        return nullptr;
    }
    AnimatedPlate& plate = slot.animatedPlates[divisor < 2 ? 0 : divisor < 4 ? 1 : 2];
    if (plate.texture && plate.width == width && plate.height == height) return plate.texture;
    plate = AnimatedPlate{};
    auto texture =
        MakeTexture(vk::Format::RgbaHalf, static_cast<int>(width), static_cast<int>(height), 1, kReadWrite);
    if (!texture) {
        Fail(error, message);
        return nullptr;
    }
    plate = AnimatedPlate{texture, width, height};
    return texture;
}

bool CompositorSurfaces::EnsureShutterTextures(int width, int height, std::string* error) {
    if (shutter_[0] && shutter_[1] && shutter_[2] && shutterWidth_ == width && shutterHeight_ == height)
        return true;
    if (!context_) {
        Fail(error, "No shared Vulkan device is configured.");
        return false;
    }
    for (auto& t : shutter_) t = MakeTexture(vk::Format::RgbaHalf, width, height, 1, kReadWrite);
    if (!shutter_[0] || !shutter_[1] || !shutter_[2]) {
        shutter_ = {};
        shutterWidth_ = shutterHeight_ = 0;
        Fail(error, "Vulkan could not allocate Slow Shutter surfaces.");
        return false;
    }
    shutterWidth_ = width;
    shutterHeight_ = height;
    return true;
}

bool CompositorSurfaces::EnsurePlacementSurface(int width, int height, std::string* error) {
    if (placement_ && placement_->Width() == width && placement_->Height() == height) return true;
    placement_ = MakeTexture(vk::Format::RgbaHalf, width, height, 1, kReadWrite);
    if (!placement_) {
        Fail(error, "The shared GPU could not allocate a placement surface.");
        return false;
    }
    return true;
}

bool CompositorSurfaces::EnsureZeroDestination(vk::CommandBuffer& commands, std::string* error) {
    if (zero_) return true;
    auto texture = MakeTexture(vk::Format::RgbaHalf, 1, 1, 1, vk::kTextureSampled);
    const uint8_t zeros[8] = {};
    if (!texture || !commands.Upload(*texture, zeros, 0, nullptr)) {
        Fail(error, "The shared GPU could not allocate the placement stage's empty destination.");
        return false;
    }
    zero_ = std::move(texture);
    return true;
}

bool CompositorSurfaces::EnsureLut(const std::shared_ptr<const vy::color::CubeLut>& lut, std::string* error) {
    if (!lut || !lut->IsValid()) {
        Fail(error, "The output LUT request is invalid.");
        return false;
    }
    if (lutTexture_ && lutSource_ == lut) return true;
    const vy::color::CubeLut& table = *lut;
    const size_t n = static_cast<size_t>(table.size);
    std::vector<float> texels(n * n * n * 4);
    for (size_t z = 0; z < n; ++z) {
        for (size_t y = 0; y < n; ++y) {
            for (size_t x = 0; x < n; ++x) {
                float* t = &texels[((z * n + y) * n + x) * 4];
                if (table.Is3D()) {
                    const auto& e = table.entries[x + n * y + n * n * z];
                    t[0] = e[0];
                    t[1] = e[1];
                    t[2] = e[2];
                } else {
                    t[0] = table.entries[x][0];
                    t[1] = table.entries[y][1];
                    t[2] = table.entries[z][2];
                }
                t[3] = 1.0f;
            }
        }
    }
    vk::TextureDesc desc;
    desc.format = vk::Format::Rgba32Float;
    desc.width = desc.height = desc.depth = table.size;
    desc.usage = vk::kTextureSampled;
    auto texture = vk::Texture::Create(context_, desc, nullptr);
    vk::Queue queue(context_);
    auto commands = texture ? queue.MakeCommandBuffer(nullptr) : nullptr;
    if (!commands || !commands->Upload(*texture, texels.data(), 0, nullptr)) {
        Fail(error, "Vulkan could not allocate the output LUT texture.");
        return false;
    }
    commands->Retain(texture);
    vy::ui::PublishMetalGpuWrite(texture.get(), commands.get(), texture);
    if (!commands->Commit(nullptr)) {
        Fail(error, "Vulkan could not allocate the output LUT texture.");
        return false;
    }
    lutTexture_ = std::move(texture);
    lutSource_ = lut;
    ++lutUploads_;
    return true;
}

uint64_t CompositorSurfaces::SlotBytes(const Slot& slot) {
    uint64_t bytes = TextureBytes(slot.workingA) + TextureBytes(slot.workingB) + TextureBytes(slot.output) +
                     TextureBytes(slot.particlePlate);
    for (const auto& plate : slot.animatedPlates) bytes += TextureBytes(plate.texture);
    for (const auto& set : slot.surfaces) {
        bytes += TextureBytes(set.full0) + TextureBytes(set.full1);
        for (const auto& level : set.levels) bytes += TextureBytes(level);
    }
    return bytes;
}

BackdropCacheTelemetryRecord CompositorSurfaces::Telemetry() const {
    BackdropCacheTelemetryRecord t{hits_, misses_, 0, 0};
    for (const auto& entry : held_) {
        if (!entry.texture) continue;
        t.bytes += entry.bytes;
        ++t.entries;
    }
    return t;
}

}  // namespace kvr::gfx
