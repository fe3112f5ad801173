#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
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

// Parses the text of a .cube file; on failure *out is untouched and *error holds one sentence, prefixed
// with "Line N: " when one line is at fault.
bool ParseCubeLut(std::string_view text, CubeLut* out, std::string* error);
// Reads a regular file of at most 64 MB and parses it.
bool LoadCubeLut(const std::filesystem::path& path, CubeLut* out, std::string* error);
// Maps the RGB triple at `in` to `out`; false, writing nothing, for null pointers or an invalid table.
bool SampleCubeLut(const CubeLut& lut, const float* in, float* out);
// Applies the table in place to `count` pixels of three 16-bit values, mixed with the input by `amount`.
void ApplyCubeLutRgb16(const CubeLut& lut, std::uint16_t* pixels, std::size_t count, float amount);

}  // namespace vy::color
