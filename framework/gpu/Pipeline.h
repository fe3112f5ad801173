#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/gpu/Context.h"
#include "framework/gpu/Texture.h"

namespace vy::gpu::vk {

class ShaderLibrary;

// Universal layout: storage buffers at 0-7, sampled textures at 8-15, storage textures at 16-23,
// the four samplers at 24-27 (bound with every dispatch and draw), sampled textures 8 and 9 at 28-29, up to
// 128 bytes of push constants.
enum SamplerBinding : uint32_t {
    kLinearClampSampler = 24,
    kNearestClampSampler = 25,
    kLinearRepeatSampler = 26,
    kLinearMirrorSampler = 27,
};

class ComputePipeline : public std::enable_shared_from_this<ComputePipeline> {
public:
    struct Impl;
    static std::shared_ptr<ComputePipeline> Create(std::shared_ptr<Context> context,
                                                   const ShaderLibrary& library, std::string_view entry,
                                                   int localSizeX, int localSizeY, std::string* error);
    ~ComputePipeline();
    int LocalSizeX() const;
    int LocalSizeY() const;
    Impl& impl() const { return *impl_; }

private:
    explicit ComputePipeline(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

enum class BlendFactor : uint32_t {
    Zero,
    One,
    SourceAlpha,
    OneMinusSourceAlpha,
    DestinationAlpha,
    OneMinusDestinationAlpha,
    SourceColor,
    OneMinusSourceColor,
    DestinationColor,
    OneMinusDestinationColor
};
enum class BlendOperation : uint32_t { Add, Subtract, ReverseSubtract, Min, Max };

struct BlendState {
    bool enabled = false;
    BlendFactor sourceColor = BlendFactor::One;
    BlendFactor destinationColor = BlendFactor::Zero;
    BlendOperation colorOperation = BlendOperation::Add;
    BlendFactor sourceAlpha = BlendFactor::One;
    BlendFactor destinationAlpha = BlendFactor::Zero;
    BlendOperation alphaOperation = BlendOperation::Add;
};

enum class Topology : uint32_t { Triangles = 0, TriangleStrip = 1 };

struct RenderPipelineDesc {
    const ShaderLibrary* vertexLibrary = nullptr;
    std::string vertexEntry;
    const ShaderLibrary* fragmentLibrary = nullptr;
    std::string fragmentEntry;
    Format colorFormat = Format::Bgra8;
    BlendState blend;
    Topology topology = Topology::Triangles;
};

// Dynamic rendering into one colour target, vertices pulled by the shader.
class RenderPipeline : public std::enable_shared_from_this<RenderPipeline> {
public:
    struct Impl;
    static std::shared_ptr<RenderPipeline> Create(std::shared_ptr<Context> context,
                                                  const RenderPipelineDesc& desc, std::string* error);
    ~RenderPipeline();
    Format colorFormat() const;
    Impl& impl() const { return *impl_; }

private:
    explicit RenderPipeline(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vy::gpu::vk
