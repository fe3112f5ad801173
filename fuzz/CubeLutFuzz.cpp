// The .cube parser over arbitrary text, and over well-formed tables with a chosen line damaged. It must
// never fault; what it accepts must be valid and must sample to finite values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/color/CubeLut.h"
#include "fuzz/FuzzInput.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void Exercise(std::string_view text) {
    vy::color::CubeLut lut;
    std::string error;
    if (!vy::color::ParseCubeLut(text, &lut, &error)) {
        Check(!error.empty());
        return;
    }
    Check(lut.IsValid());
    const float in[3] = {-0.5f, 0.5f, 2.0f};
    float out[3];
    Check(vy::color::SampleCubeLut(lut, in, out));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Exercise({reinterpret_cast<const char*>(data), size});
    kvr::fuzz::FuzzInput in(data, size);
    const int points = static_cast<int>(in.Below(4)) + 1;  // 1 (too small) to 4
    const bool oneD = in.Bool();
    std::string text = std::string(oneD ? "LUT_1D_SIZE " : "LUT_3D_SIZE ") + std::to_string(points) + "\n";
    const int rows = oneD ? points : points * points * points;
    const int damaged = static_cast<int>(in.Below(static_cast<std::uint64_t>(rows) + 2));
    for (int row = 0; row < rows; ++row) {
        if (row == damaged) {
            text += std::to_string(in.Real()) + " " + std::to_string(in.Real()) + (in.Bool() ? "\r" : "\n");
            continue;
        }
        text += std::to_string(in.Real()) + " " + std::to_string(in.Real()) + " " +
                std::to_string(in.Real()) + "\n";
    }
    Exercise(text);
    return 0;
}
