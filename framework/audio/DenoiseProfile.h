#pragma once

#include <array>
#include <cstdint>

namespace vy::dsp {

// A learned noise floor, independent of any file: one magnitude per bin of a 512-point spectrum, bin k
// at k × sampleRate ÷ 512 Hz. Stored with a Denoise effect; the project aliases this one type.
struct DenoiseProfile {
    std::int32_t sampleRate = 0;
    std::array<float, 257> magnitude{};

    bool operator==(const DenoiseProfile&) const = default;
};

}  // namespace vy::dsp
