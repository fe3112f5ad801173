#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "framework/core/Geometry.h"

namespace vy {

// Stored by token: "fit" (whole picture, letterboxed), "fill" (box covered, picture cut), "stretch".
enum class FramingFit : int32_t { Fit = 0, Fill = 1, Stretch = 2 };

// How a recorded source sits in the frame: its box as fractions of the target, the fit, and the fractions of
// the source cut away on each side.
struct SourceFraming {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    FramingFit fit = FramingFit::Fit;
    float cropLeft = 0.0f;
    float cropTop = 0.0f;
    float cropRight = 0.0f;
    float cropBottom = 0.0f;

    // The fit mode is not considered.
    bool IsFullFrame() const;
    bool HasCrop() const;

    bool operator==(const SourceFraming&) const = default;
};

std::string FramingFitKey(FramingFit fit);
// Exact, case-sensitive; anything else returns false and leaves *out alone.
bool ParseFramingFitKey(std::string_view text, FramingFit* out);

// Every framing read from a document goes through this: finite values, a box inside the frame at least 5%
// on each axis, crops of at most 90% per axis.
void NormalizeSourceFraming(SourceFraming& framing);
Rect SourceFramingBox(const SourceFraming& framing, const Rect& target);
// The kept part of the source in pixels, at least 1 pixel on each axis.
Rect SourceFramingSourceRect(const SourceFraming& framing, int sourceWidth, int sourceHeight);
// (scale x, scale y); (1, 1) when the target or the source has no area.
std::pair<double, double> EvaluateFramingScale(FramingFit fit, double targetWidth, double targetHeight,
                                               double sourceWidth, double sourceHeight);
// The cropped source scaled by the fit and centred in the target.
Rect SourceFramingImageRect(const SourceFraming& framing, const Rect& target, int sourceWidth,
                            int sourceHeight);

}  // namespace vy
