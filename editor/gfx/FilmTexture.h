#pragma once

#include <cstdint>
#include <vector>

namespace kvr::gfx {

inline constexpr int kFilmTextureSize = 256;

// The film picture the tape and overlay effects read: 256 x 256 BGRA texels that tile seamlessly. Red
// and green hold fine grain, blue a smoother grain, alpha six vertical scratches on 0. Made once, the
// same on every run, by our own generator.
const std::vector<uint8_t>& FilmTextureBgra();

}  // namespace kvr::gfx
