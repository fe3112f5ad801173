#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/gpu/Context.h"

namespace vy::gpu::vk {

enum class Format : uint32_t {
    Bgra8 = 0,     // B8G8R8A8 unorm, viewable as sRGB
    Rgb10A2 = 1,   // A2B10G10R10 unorm: red in bits 0-9 of each 32-bit word
    RgbaHalf = 2,  // R16G16B16A16 float
    Rgba8 = 3,     // R8G8B8A8 unorm
    R8 = 4,        // YUV planes and masks
    Rg8 = 5,
    R16 = 6,
    Rg16 = 7,
    Rgba32Float = 8,  // 3D tables
};

int64_t BytesPerPixel(Format format);

enum TextureUsage : uint32_t {
    kTextureSampled = 1,       // always set
    kTextureStorage = 2,       // written by kernels
    kTextureRenderTarget = 4,  // colour attachment of render passes
};

struct TextureDesc {
    Format format = Format::Bgra8;
    int width = 0;
    int height = 0;
    // Above 1 makes a 3D texture.
    int depth = 1;
    int mipLevels = 1;
    uint32_t usage = kTextureSampled | kTextureStorage;
};

// An image in device memory, kept in the general layout for its whole life.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    struct Impl;
    // Refuses sizes below 1 or above the device's limits, mip counts the size cannot hold, and usages the
    // format does not support.
    static std::shared_ptr<Texture> Create(std::shared_ptr<Context> context, const TextureDesc& desc,
                                           std::string* error);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const TextureDesc& desc() const;
    Format format() const { return desc().format; }
    int Width() const { return desc().width; }
    int Height() const { return desc().height; }
    int Depth() const { return desc().depth; }
    int MipLevels() const { return desc().mipLevels; }
    bool Is3D() const { return desc().depth > 1; }
    // Tightly packed bytes of one mip level.
    int64_t LevelBytes(int level) const;
    Context& context() const;
    const std::shared_ptr<Context>& shared_context() const;
    Impl& impl() const { return *impl_; }

private:
    explicit Texture(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

int MipLevelCount(int width, int height);

}  // namespace vy::gpu::vk
