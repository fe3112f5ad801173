#include "editor/gfx/FilmTexture.h"

#include <algorithm>
#include <cmath>

namespace kvr::gfx {

namespace {

constexpr int kSize = kFilmTextureSize;

// A small deterministic generator, so the picture is identical everywhere.
struct Random {
    uint64_t state;
    double Uniform() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>((state >> 11) + 1) / 9007199254740993.0;
    }
    double Gaussian() {
        const double u = Uniform(), v = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }
};

// White noise blurred on the torus by a separable kernel, scaled to mean 127.5 and the given spread.
std::vector<double> Grain(Random& random, const std::vector<double>& kernel, double spread) {
    const int radius = static_cast<int>(kernel.size() / 2);
    std::vector<double> noise(kSize * kSize), pass(kSize * kSize), out(kSize * kSize);
    for (double& n : noise) n = random.Gaussian();
    auto at = [](int x, int y) { return ((y + kSize) % kSize) * kSize + (x + kSize) % kSize; };
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            double sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += kernel[static_cast<size_t>(k + radius)] * noise[at(x + k, y)];
            pass[at(x, y)] = sum;
        }
    }
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            double sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += kernel[static_cast<size_t>(k + radius)] * pass[at(x, y + k)];
            out[at(x, y)] = sum;
        }
    }
    double mean = 0, square = 0;
    for (double v : out) mean += v;
    mean /= out.size();
    for (double v : out) square += (v - mean) * (v - mean);
    const double scale = spread / std::sqrt(square / out.size());
    for (double& v : out) v = 127.5 + (v - mean) * scale;
    return out;
}

uint8_t Byte(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

std::vector<uint8_t> Generate() {
    Random random{0x5eed0f11f11dull};
    // Fine grain: neighbours correlate at about 0.37 and texels four apart not at all.
    const std::vector<double> fine = {0.1997, 1.0, 0.1997};
    // Smooth grain: a narrow and a wide bell, about 0.82 for neighbours and 0.36 four apart.
    std::vector<double> smooth;
    for (int x = -12; x <= 12; ++x) smooth.push_back(std::exp(-x * x / 0.5) + 0.8 * std::exp(-x * x / 12.5));
    const auto red = Grain(random, fine, 38);
    const auto green = Grain(random, fine, 38);
    const auto blue = Grain(random, smooth, 37);
    std::vector<uint8_t> bgra(static_cast<size_t>(kSize * kSize * 4));
    for (size_t i = 0; i < red.size(); ++i) {
        bgra[i * 4] = Byte(blue[i]);
        bgra[i * 4 + 1] = Byte(green[i]);
        bgra[i * 4 + 2] = Byte(red[i]);
    }
    // Six vertical scratches, one in each sixth of the width, brightest along their middle; a scratch
    // that runs past the bottom continues at the top.
    for (int s = 0; s < 6; ++s) {
        const int width = 4 + static_cast<int>(random.Uniform() * 2);
        const int left = s * kSize / 6 + 4 + static_cast<int>(random.Uniform() * 28);
        const int top = static_cast<int>(random.Uniform() * kSize);
        const int length = 110 + static_cast<int>(random.Uniform() * 111);
        const double phase = random.Uniform() * 6.283185307179586;
        for (int t = 0; t < length; ++t) {
            const double along = 0.6 + 0.4 * std::sin(phase + t * 0.07) * std::sin(t * 3.14159265 / length);
            for (int k = 0; k < width; ++k) {
                const double across = 1.0 - std::fabs((k + 0.5) / width * 2.0 - 1.0) * 0.5;
                const int y = (top + t) % kSize;
                bgra[static_cast<size_t>((y * kSize + left + k) * 4 + 3)] = Byte(190 * along * across);
            }
        }
    }
    return bgra;
}

}  // namespace

const std::vector<uint8_t>& FilmTextureBgra() {
    static const std::vector<uint8_t> picture = Generate();
    return picture;
}

}  // namespace kvr::gfx
