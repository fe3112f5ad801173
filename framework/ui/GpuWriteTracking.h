#pragma once

#include <cstddef>
#include <memory>

namespace vy::ui {

// The last recorded GPU write of each texture, so that later readers are ordered after it. Textures and
// command buffers are passed as the native handles of the GPU layer (vy::gpu::vk::Texture* and
// vy::gpu::vk::CommandBuffer*). Every function may be called from any thread.

// Records that commandBuffer writes texture (no event, no owner); a null command buffer forgets the
// texture's record. Finished records whose owner is gone are pruned on every call.
void NoteMetalGpuWrite(void* texture, void* commandBuffer);
// Records the write so that GPU readers can wait for it, with a weak reference to the texture's owner.
// Call after encoding the write and before committing; false (nothing recorded) on null arguments.
bool PublishMetalGpuWrite(void* texture, void* commandBuffer, const std::shared_ptr<void>& owner);
// Makes commandBuffer wait on the GPU for the texture's published write, and keeps the writer's owner (or
// the given keepAlive) alive until commandBuffer completes. Call before encoding the reading work.
void EncodeMetalGpuRead(void* texture, void* commandBuffer, std::shared_ptr<void> keepAlive);
// Blocks until the command buffer of the texture's recorded write (published or noted) has finished.
void AwaitMetalGpuWrite(void* texture);

namespace detail {

// The owner of the texture's published write while it lives; empty without a record, an event or a live
// owner.
std::shared_ptr<void> LockPublishedWriteOwner(void* texture);

struct GpuWriteRecordForTests {
    bool present = false;
    bool published = false;
    const void* point = nullptr;  // identity of the writer's completion point
    bool ownerAlive = false;
};
GpuWriteRecordForTests GpuWriteRecordOfForTests(void* texture);
size_t GpuWriteRecordCountForTests();

}  // namespace detail

}  // namespace vy::ui
