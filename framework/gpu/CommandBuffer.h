#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/gpu/Context.h"

namespace vy::gpu::vk {

class Buffer;
class Texture;
class ComputePipeline;
class RenderPipeline;
struct PointState;

enum class CommandStatus : uint32_t { NotCommitted = 0, Committed = 1, Completed = 2, Error = 3 };

// The moment one command buffer finishes. Waiting on it before its command buffer is committed is allowed.
class CompletionPoint {
public:
    CompletionPoint() = default;
    explicit CompletionPoint(std::shared_ptr<PointState> state) : state_(std::move(state)) {}

    bool Valid() const { return state_ != nullptr; }
    // Completed or ended in error.
    bool Finished() const;
    bool Failed() const;
    // Blocks until Finished(); returns at once for an invalid point.
    void Wait() const;
    const std::shared_ptr<PointState>& state() const { return state_; }

private:
    std::shared_ptr<PointState> state_;
};

class ComputeEncoder;
class RenderEncoder;

struct ClearColor {
    std::array<float, 4> rgba = {0, 0, 0, 0};
};

// Recorded GPU work with its own completion point and handlers. Textures and buffers it uses are kept
// alive until it finished. Recording is not thread-safe; Commit,
// the status, waits and handlers are. Dropping a command buffer that was never committed finishes its
// point with an error, so nothing waits on it forever.
class CommandBuffer {
public:
    struct Impl;
    explicit CommandBuffer(std::shared_ptr<Impl> impl);
    ~CommandBuffer();
    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

    Context& context() const;
    CompletionPoint Point() const;
    CommandStatus Status() const;
    // Makes the submission wait on the GPU for another point; a point whose command buffer is not yet
    // submitted holds this one back (without blocking a thread) until it is.
    void AddWait(const CompletionPoint& point);
    // Runs once on the completion thread after the work finished (or at once when dropped uncommitted).
    void AddCompletedHandler(std::function<void()> handler);
    // Keeps an object alive until the work finished.
    void Retain(std::shared_ptr<const void> object);
    // Ends recording and submits; false when recording failed or the device refused the work, in which
    // case the point finishes with an error.
    bool Commit(std::string* error);
    void WaitUntilCompleted() const;

    // Copies tightly packed pixels into one mip level through a staging buffer the command buffer owns.
    bool Upload(Texture& texture, const void* pixels, int level, std::string* error);
    // Copies rows rowBytes apart (a whole number of pixels) from the buffer into one mip level; the
    // caller keeps the buffer unchanged until the work finished.
    bool CopyBufferToTexture(Buffer& source, int64_t rowBytes, Texture& texture, int level,
                             std::string* error);
    // Copies mip level 0 of equally sized textures of one format.
    bool CopyTexture(Texture& source, Texture& destination, std::string* error);
    // Scales mip level 0 of source onto the whole of destination's level 0 (linear or nearest).
    bool BlitTexture(Texture& source, Texture& destination, bool linear, std::string* error);
    // Fills levels 1.. of a texture from level 0 by a chain of halving blits.
    bool GenerateMipmaps(Texture& texture, std::string* error);
    // Copies one mip level into a new CPU-visible buffer, readable once the command buffer completed.
    std::shared_ptr<Buffer> ReadBack(Texture& texture, int level, std::string* error);
    // Copies mip level 0 of a 2D texture into an existing buffer from offset 0, rowBytes apart (a whole
    // number of pixels); readable once the command buffer completed.
    bool CopyTextureToBuffer(Texture& texture, Buffer& buffer, int64_t rowBytes, std::string* error);
    bool CopyBuffer(Buffer& source, Buffer& destination, int64_t bytes, std::string* error);

    ComputeEncoder BeginCompute(ComputePipeline& pipeline);
    RenderEncoder BeginRender(Texture& target, const ClearColor* clear, RenderPipeline& pipeline);

    Impl& impl() const { return *impl_; }

    size_t WaitCountForTesting() const;
    size_t HandlerCountForTesting() const;
    // Makes Commit fail with this message, as a recording error would.
    void FailRecordingForTesting(std::string message);

private:
    void RecordReadBack(Texture& texture, int level, Buffer& buffer, int64_t rowPixels);
    std::shared_ptr<Impl> impl_;
};

// Sampled textures 10 and up are set 1, binding i - 10.
inline constexpr int kMaxSampledTextures = 26;

// Binding state shared by compute and render encoders: buffer(i) is binding i (0-7), texture(i) read is
// binding 8+i (textures 8 and 9: bindings 28 and 29; from 10 on set 1), written 16+i; larger constant
// blocks go to the command buffer's constant ring.
class Bindings {
public:
    void SetBuffer(int index, Buffer& buffer, int64_t offset = 0);
    void SetTexture(int index, Texture& texture);
    void SetStorageTexture(int index, Texture& texture);
    // Copies bytes into the command buffer's constant ring and binds them as buffer(index).
    bool SetBytes(int index, const void* data, int64_t size);
    // At most 128 bytes.
    bool SetPushConstants(const void* data, uint32_t size);

protected:
    explicit Bindings(CommandBuffer::Impl* commands) : commands_(commands) {}
    void Flush(bool compute);
    bool FlushExtra(int bindPoint);
    void Keep(std::shared_ptr<const void> object);
    CommandBuffer::Impl* commands_;
    struct Slot {
        void* handle = nullptr;
        void* view = nullptr;
        int64_t offset = 0;
        int64_t range = 0;
    };
    // Bindings 0-23, then textures 8 and 9 read (bindings 28 and 29).
    std::array<Slot, 26> slots_{};
    std::array<void*, kMaxSampledTextures - 10> extra_{};
    std::array<uint8_t, 128> push_{};
    uint32_t pushSize_ = 0;
    void* layout_ = nullptr;
};

class ComputeEncoder : public Bindings {
public:
    // W x H threads; the groups of the pipeline's local size round up, so kernels check their bounds.
    void Dispatch(int width, int height, int depth = 1);

private:
    friend class CommandBuffer;
    ComputeEncoder(CommandBuffer::Impl* commands, ComputePipeline& pipeline);
    ComputePipeline* pipeline_;
};

class RenderEncoder : public Bindings {
public:
    void SetPipeline(RenderPipeline& pipeline);
    // Vertex pulling: no vertex buffers, gl_VertexIndex and gl_InstanceIndex drive the shader.
    void Draw(int vertexCount, int instanceCount = 1, int firstVertex = 0);
    void End();
    ~RenderEncoder();
    RenderEncoder(RenderEncoder&& other) noexcept;
    RenderEncoder& operator=(RenderEncoder&&) = delete;

private:
    friend class CommandBuffer;
    RenderEncoder(CommandBuffer::Impl* commands, Texture& target, const ClearColor* clear,
                  RenderPipeline& pipeline);
    bool open_ = false;
};

// Hands out command buffers on the context's one queue (the stand-in for a Metal command queue).
class Queue {
public:
    explicit Queue(std::shared_ptr<Context> context);
    std::shared_ptr<CommandBuffer> MakeCommandBuffer(std::string* error);
    Context& context() const { return *context_; }
    const std::shared_ptr<Context>& shared_context() const { return context_; }

private:
    std::shared_ptr<Context> context_;
};

}  // namespace vy::gpu::vk
