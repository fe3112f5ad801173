#pragma once

#include <array>

namespace kvr::project {

// One Post FX effect (types 93 to 122, in type order): its name, the browser's hint, and whether it moves
// with the timeline when nothing is keyframed.
struct PostFxDescription {
    const wchar_t* name;
    const wchar_t* usageHint;
    bool animated;
};

// clang-format off
inline constexpr std::array<PostFxDescription, 30> kPostFxDescriptions{
    PostFxDescription{L"Bloom", L"Highlights spread light into a soft halo.", false},  // 93
    PostFxDescription{L"Posterize", L"Reduces the picture to a chosen number of color levels.", false},  // 94
    PostFxDescription{L"Vignette", L"Darkens the edges around an adjustable center.", false},  // 95
    PostFxDescription{L"Chromatic Aberration", L"Separates red and blue radially toward the frame edges.", false},  // 96
    PostFxDescription{L"Lens Distortion", L"Bends the picture with barrel or pincushion distortion.", false},  // 97
    PostFxDescription{L"Directional Blur", L"Smears the picture along a chosen direction.", false},  // 98
    PostFxDescription{L"Radial Blur", L"Blurs along arcs around an adjustable center.", false},  // 99
    PostFxDescription{L"Zoom Blur", L"Streaks the picture toward an adjustable vanishing point.", false},  // 100
    PostFxDescription{L"Pixelate", L"Samples a square pixel grid while preserving picture aspect.", false},  // 101
    PostFxDescription{L"Edge Detect", L"Extracts image edges with a luminance Sobel filter.", false},  // 102
    PostFxDescription{L"Emboss", L"Shades image differences as a directional relief.", false},  // 103
    PostFxDescription{L"Tone Map", L"Compresses bright linear-light values with a chosen curve.", false},  // 104
    PostFxDescription{L"Lens Flare", L"Adds streaks, aperture ghosts, and a halo from bright image features.", false},  // 105
    PostFxDescription{L"Light Shafts", L"Streaks bright image features away from a chosen light position.", false},  // 106
    PostFxDescription{L"Lens Dirt", L"Reveals a deterministic dirt pattern where the picture is bright.", false},  // 107
    PostFxDescription{L"Bleach Bypass", L"Combines reduced saturation with a silver-retention contrast treatment.", false},  // 108
    PostFxDescription{L"Duotone", L"Maps shadows and highlights onto two chosen hues.", false},  // 109
    PostFxDescription{L"Color Threshold", L"Separates light and dark values with an optional soft boundary.", false},  // 110
    PostFxDescription{L"Color Invert", L"Inverts display-space color for a photographic negative.", false},  // 111
    PostFxDescription{L"Solarize", L"Inverts values above an adjustable display-space threshold.", false},  // 112
    PostFxDescription{L"Channel Split", L"Offsets red and blue in a chosen direction.", false},  // 113
    PostFxDescription{L"Heat Distortion", L"Animates a smooth refractive wave across the picture.", true},  // 114
    PostFxDescription{L"Screen Shake", L"Moves the picture with deterministic camera shake and safety zoom.", true},  // 115
    PostFxDescription{L"Digital Glitch", L"Animates displaced bands and separated color channels.", true},  // 116
    PostFxDescription{L"Kaleidoscope", L"Mirrors the picture into radial sectors.", false},  // 117
    PostFxDescription{L"Edge Smoothing", L"Softens high-contrast pixel edges with a local directional filter.", false},  // 118
    PostFxDescription{L"Deband", L"Smooths small tonal steps and adds controlled dither.", false},  // 119
    PostFxDescription{L"Letterbox", L"Adds centered cinematic bars inside the picture.", false},  // 120
    PostFxDescription{L"Cross Process", L"Applies opposing channel curves for a cross-processed color treatment.", false},  // 121
    PostFxDescription{L"Color Isolation", L"Keeps a chosen hue while reducing saturation in other colors.", false},  // 122
};
// clang-format on

}  // namespace kvr::project
