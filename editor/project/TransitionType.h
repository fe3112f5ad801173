#pragma once

#include <cstdint>

namespace kvr::project {

// The transition kinds (0 to 57), stored by key; the transition model names the rest.
enum class TransitionType : std::uint32_t {
    CrossDissolve = 0,
    SmartTransition = 57,
};

}  // namespace kvr::project
