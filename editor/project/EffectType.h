#pragma once

#include <cstdint>

namespace kvr::project {

// Every effect kind, stored by key. The effect catalogue names the rest of the 177 values; the
// records only need the ones they default to.
enum class EffectType : std::uint32_t {
    Transform = 0,
    StepRate = 10,
    FrameHold = 11,
    ParticleSystem = 39,
    MusicVisualization = 40,
    BackdropDrift = 46,  // the first backdrop kind
    Denoise = 71,
};

}  // namespace kvr::project
