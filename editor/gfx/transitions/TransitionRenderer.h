#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/gfx/CompositeRequest.h"
#include "editor/gfx/transitions/TransitionFramePlan.h"
#include "editor/gfx/transitions/TransitionPool.h"
#include "editor/project/MediaItem.h"

namespace vy::gpu::vk {
class Texture;
}
namespace vy::ui {
class GraphicsDevice;
}

namespace kvr::gfx {

// One supplied picture, identified by (side, moment, at) compared exactly.
struct TransitionInputFrame {
    TransitionInputSide side = TransitionInputSide::Outgoing;
    TransitionInputMoment moment = TransitionInputMoment::Now;
    double at = 0;
    std::shared_ptr<vy::gpu::vk::Texture> texture;
    std::shared_ptr<void> owner;  // of the texture's latest GPU write
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The renderer takes only linear Rec. 709.
    CompositeTransfer transfer = CompositeTransfer::Linear;
    CompositePrimaries primaries = CompositePrimaries::Rec709;
    bool premultiplied = true;
};

struct TransitionRenderRequest {
    const project::TransitionPackage* package = nullptr;
    std::vector<float> params;  // in the package's parameter order
    const project::Transition* transition = nullptr;
    std::int64_t time = 0;
    double progress = 0;
    std::uint64_t seed = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<TransitionInputFrame> frames;
};

// A premultiplied linear BT.709 RGBA16F picture of the output size. While anyone holds `owner` the renderer
// does not draw into the texture again.
struct TransitionSurface {
    std::shared_ptr<vy::gpu::vk::Texture> texture;
    std::shared_ptr<void> owner;
    std::int32_t width = 0;
    std::int32_t height = 0;
    project::ColorInfo color;
    std::uint8_t bitDepth = 16;
};

// What the driver hands the renderer: the checked plan, the recorded passes and the pool slot.
struct TransitionDispatch {
    const project::TransitionPackage* package = nullptr;
    TransitionFramePlan plan;
    std::vector<TransitionPass> passes;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t bytes = 0;
    std::uint32_t capabilities = 0;
    std::uint64_t slot = 0;
    bool created = false;
    std::vector<std::uint64_t> evicted;
};

// The CPU half of a render: program, plan, checks, recording and the pool slot.
class TransitionExcursionDriver {
public:
    bool Prepare(const TransitionRenderRequest& request, TransitionDispatch* dispatch, std::string* error);
    TransitionPool pool;
};

struct TransitionRendererResidency {
    std::uint64_t residentBytes = 0;
    std::uint64_t residentSlots = 0;
    std::uint32_t pipelines = 0;
    bool deviceReady = false;
};

// Draws transition frames on the shared graphics device. Owned and used by one thread; never waits for
// the GPU.
class TransitionRenderer {
public:
    TransitionRenderer();
    ~TransitionRenderer();
    TransitionRenderer(const TransitionRenderer&) = delete;
    TransitionRenderer& operator=(const TransitionRenderer&) = delete;

    // The same device (by pointer) keeps every cache; another one, or none, starts over.
    void Configure(std::shared_ptr<vy::ui::GraphicsDevice> device);
    // Empty with one sentence in LastError on failure.
    std::optional<TransitionSurface> Render(const TransitionRenderRequest& request);
    // Drops slots, pipelines and device state; the next Render rebuilds them.
    void Release();
    // Once per program frame: frees slots idle for more than 30 frames.
    void StepResidency();
    TransitionRendererResidency Residency() const;
    const std::string& LastError() const;
    std::uint32_t LastPassCount() const;
    std::uint32_t LastSurfaceCount() const;
    // Device-state set-ups, surface textures and pipelines made so far.
    std::uint64_t CreationCount() const;
    void SetTestFixtureShaderEnabled(bool enabled);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvr::gfx
