#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/gfx/CompositeRequest.h"

namespace vy::ui {
class GraphicsDevice;
}

namespace kvr::gfx {

// Turns one CompositeRequest into one finished picture on the shared GPU device. One thread at a time
// uses a compositor; several compositors share a device and order their submissions through its lock.
class VideoCompositor {
public:
    struct Impl;
    VideoCompositor();
    ~VideoCompositor();
    VideoCompositor(const VideoCompositor&) = delete;
    VideoCompositor& operator=(const VideoCompositor&) = delete;

    // Binding another device discards every pipeline, surface, cache and the last error.
    void Configure(std::shared_ptr<vy::ui::GraphicsDevice> device);
    // The GPU work is committed before returning; with waitUntilCompleted the call also waits for it and
    // reports a GPU failure itself. Nothing on failure, with LastError saying why.
    std::optional<CompositeSurface> Composite(const CompositeRequest& request, bool waitUntilCompleted);
    const std::string& LastError() const;

    BackdropCacheTelemetryRecord BackdropCacheTelemetry() const;
    double LastBackdropGpuNanoseconds() const { return -1.0; }
    void MeasureNextBackdropGpuTime() {}
    void MeasureNextBackdropCompositeGpuTime() {}

    void FailNextEffectResourceAllocationForTest();
    // The next frame's command buffer fails on the GPU side, once.
    void FailNextCommandForTest();
    size_t OutputSlotCountForTest() const;
    uint64_t OutputSlotBytesForTest() const;
    // Whether the pipeline of a kernel has been built.
    bool HasPipelineForTest(std::string_view kernel) const;
    // Treats the device as lacking read/write textures, so every layer takes the general path.
    void ForceGeneralPathForTest(bool force);
    // Rewrites the program text of compositors that compile from now on (an empty function restores it).
    static void SetSourceFilterForTesting(std::function<std::string(std::string)> filter);
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

bool CompositorRunsOnGpu();

}  // namespace kvr::gfx
