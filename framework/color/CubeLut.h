#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vy::color {

// A colour lookup table: one-dimensional (a curve per channel) or a three-dimensional cube.
struct CubeLut {
    // 0 one-dimensional; any other value three-dimensional (1 is written for cubes).
    int32_t kind = 1;
    int32_t size = 0;
    std::array<float, 3> domainMin = {0, 0, 0};
    std::array<float, 3> domainMax = {1, 1, 1};
    // n entries for a curve; n^3 for a cube, red varying fastest, then green, then blue.
    std::vector<std::array<float, 3>> entries;

    bool Is3D() const { return kind != 0; }
    // Size 2 to 65, a finite domain with minimum below maximum per channel, the entry count the kind
    // needs and finite entries.
    bool IsValid() const;
};

}  // namespace vy::color
