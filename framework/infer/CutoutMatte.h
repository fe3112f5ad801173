#pragma once

#include <cstdint>
#include <span>

namespace vy::infer {

// The leading fields of the media library's cutout settings, in the same order, so those settings are
// passed here as a base reference.
struct CutoutRefine {
    float threshold = 0.5f;  // 0..1
    float feather = 0;       // 0..1
    float choke = 0;         // -1..1: shrinks or grows the subject by up to 24 pixels
    bool invert = false;
};

// Thickness of the border band the background colour is estimated from.
std::int32_t CutoutBorderBand(std::int32_t width, std::int32_t height);

// Per pixel: 1.15 x colour distance from the background plus a slight bias towards the centre, clamped
// to 0..1. Writes nothing unless the sizes fit.
void ComputeCutoutScores(std::span<const std::uint8_t> rgba, std::int32_t width, std::int32_t height,
                         std::span<float> scores);

// An 8-bit alpha matte (255 = subject) of a tightly packed RGBA picture: border median as background,
// scored, choked and soft-thresholded. Writes nothing when a side is not positive or a span is short.
void ComputeCutoutMatte(std::span<const std::uint8_t> rgba, std::int32_t width, std::int32_t height,
                        std::span<std::uint8_t> matte, const CutoutRefine& refine);

}  // namespace vy::infer
