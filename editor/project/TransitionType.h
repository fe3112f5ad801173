#pragma once

#include <cstdint>

namespace kvr::project {

// The transition kinds (0 to 57), stored by key; the transition model names the rest.
enum class TransitionType : std::uint32_t {
    CrossDissolve = 0,
    ConstantPower = 55,  // audio crossfade
    ConstantGain = 56,   // audio crossfade
    SmartTransition = 57,
};

// The two audio crossfades belong on audio tracks; every other type on video tracks.
inline bool IsAudioCrossfade(TransitionType type) {
    return type == TransitionType::ConstantPower || type == TransitionType::ConstantGain;
}

}  // namespace kvr::project
