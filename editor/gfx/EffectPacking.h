#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/gfx/CompositeRequest.h"
#include "editor/gfx/CompositorConstants.h"
#include "editor/gfx/CompositorSurfaces.h"

namespace kvr::gfx {

// A run of effects that one kernel invocation per pixel evaluates, and the pass that follows it.
struct EffectSegment {
    uint64_t offset = 0;
    uint32_t count = 0;
    bool needsLookPyramid = false;
    float opticalThreshold = -1;
    bool blur = false;
    float blurRadius = 0;
    bool blurRepeatEdges = true;
    float blurMix = 1;
    bool analogTv = false;
    bool filmEmulation = false;
    bool receiver = false;
    bool chromaticZoom = false;
    bool pictureTube = false;
    bool swirlBokeh = false;
    MetalAnalogTvConstants special;
    CompositorSurfaces::HeldEntry* heldEntry = nullptr;
    uint64_t backdropOffset = 0;
    uint32_t plateSize[2] = {0, 0};
    bool heldPlateDrawn = false;
    std::shared_ptr<vy::gpu::vk::Texture> plate;
    bool drawPlate = false;
    bool hasParticles = false;
    ParticleConstants particleConstants;
    uint32_t particleCount = 0;
    uint32_t particleBlendMode = 0;
};

// Packs every layer's stack and the output steps of one frame into MetalEffect records.
class EffectPacker {
public:
    // surfaces and slot give backdrop plates; without them a backdrop cannot be packed.
    EffectPacker(CompositorSurfaces* surfaces, CompositorSurfaces::Slot* slot, CompositeBlendSpace blendSpace)
        : surfaces_(surfaces), slot_(slot), blendSpace_(blendSpace) {}

    // Cuts and packs one layer's stack (Aperture effects left out); false when it cannot be packed, with
    // LimitHit() telling whether the 512-effect limit was the reason. aperture receives the last Aperture.
    bool PackLayer(const CompositeLayer& layer, std::vector<EffectSegment>* segments,
                   const CompositeEffect** aperture, std::string* error);
    // Tone mapping, output look and SDR conform, each a one-record segment when enabled.
    bool PackOutputSteps(const CompositeRequest& request, std::vector<EffectSegment>* segments);

    bool LimitHit() const { return limitHit_; }
    uint32_t PackedCount() const { return count_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    const MetalEffect& RecordAt(uint64_t offset) const;
    void Reset();

private:
    bool CountOne();
    bool PackRun(const CompositeEffect* const* run, size_t length, const CompositeLayer& layer,
                 EffectSegment* segment, std::string* error);
    MetalEffect& Record(uint64_t offset);
    uint64_t Append(size_t records);

    CompositorSurfaces* surfaces_;
    CompositorSurfaces::Slot* slot_;
    CompositeBlendSpace blendSpace_;
    std::vector<uint8_t> bytes_;
    uint32_t count_ = 0;
    bool limitHit_ = false;
};

// The divisor of a backdrop's plate (1, 2 or 4) for a layer of this size.
uint32_t BackdropPlateDivisor(const CompositeEffect& effect, int width, int height);
// A 0..1 mix from a percent slot: 0 when not above 0, 1 from 100.
float MixFromPercent(float percent);

}  // namespace kvr::gfx
