#include "framework/core/SourceFraming.h"

#include <algorithm>
#include <cmath>

namespace vy {
namespace {

constexpr float kCropEpsilon = 1e-4f;

void ClampCropPair(float& a, float& b) {
    constexpr float kMaxCrop = 0.9f;
    a = std::clamp(a, 0.0f, kMaxCrop);
    b = std::clamp(b, 0.0f, kMaxCrop);
    const float sum = a + b;
    if (sum > kMaxCrop) {
        a *= kMaxCrop / sum;
        b *= kMaxCrop / sum;
    }
}

float FiniteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

bool SourceFraming::IsFullFrame() const {
    return x <= kCropEpsilon && y <= kCropEpsilon && width >= 0.999f && height >= 0.999f && !HasCrop();
}

bool SourceFraming::HasCrop() const {
    return cropLeft > kCropEpsilon || cropTop > kCropEpsilon || cropRight > kCropEpsilon ||
           cropBottom > kCropEpsilon;
}

std::string FramingFitKey(FramingFit fit) {
    switch (fit) {
        case FramingFit::Fill:
            return "fill";
        case FramingFit::Stretch:
            return "stretch";
        default:
            return "fit";
    }
}

bool ParseFramingFitKey(std::string_view text, FramingFit* out) {
    if (out == nullptr) return false;
    for (FramingFit fit : {FramingFit::Fit, FramingFit::Fill, FramingFit::Stretch}) {
        if (text == FramingFitKey(fit)) {
            *out = fit;
            return true;
        }
    }
    return false;
}

void NormalizeSourceFraming(SourceFraming& f) {
    if (f.fit != FramingFit::Fill && f.fit != FramingFit::Stretch) f.fit = FramingFit::Fit;
    f.x = FiniteOr(f.x, 0.0f);
    f.y = FiniteOr(f.y, 0.0f);
    f.width = std::clamp(FiniteOr(f.width, 1.0f), 0.05f, 1.0f);
    f.height = std::clamp(FiniteOr(f.height, 1.0f), 0.05f, 1.0f);
    f.x = std::clamp(f.x, 0.0f, 1.0f - f.width);
    f.y = std::clamp(f.y, 0.0f, 1.0f - f.height);
    f.cropLeft = FiniteOr(f.cropLeft, 0.0f);
    f.cropTop = FiniteOr(f.cropTop, 0.0f);
    f.cropRight = FiniteOr(f.cropRight, 0.0f);
    f.cropBottom = FiniteOr(f.cropBottom, 0.0f);
    ClampCropPair(f.cropLeft, f.cropRight);
    ClampCropPair(f.cropTop, f.cropBottom);
}

Rect SourceFramingBox(const SourceFraming& f, const Rect& target) {
    return {target.x + f.x * target.width, target.y + f.y * target.height, target.width * f.width,
            target.height * f.height};
}

Rect SourceFramingSourceRect(const SourceFraming& f, int sourceWidth, int sourceHeight) {
    const float w = static_cast<float>(std::max(sourceWidth, 0));
    const float h = static_cast<float>(std::max(sourceHeight, 0));
    return {f.cropLeft * w, f.cropTop * h, std::max((1.0f - f.cropLeft - f.cropRight) * w, 1.0f),
            std::max((1.0f - f.cropTop - f.cropBottom) * h, 1.0f)};
}

std::pair<double, double> EvaluateFramingScale(FramingFit fit, double targetWidth, double targetHeight,
                                               double sourceWidth, double sourceHeight) {
    if (targetWidth <= 0.0 || targetHeight <= 0.0 || sourceWidth <= 0.0 || sourceHeight <= 0.0)
        return {1.0, 1.0};
    const double sx = targetWidth / sourceWidth;
    const double sy = targetHeight / sourceHeight;
    switch (fit) {
        case FramingFit::Stretch:
            return {sx, sy};
        case FramingFit::Fill: {
            const double s = std::max(sx, sy);
            return {s, s};
        }
        default: {
            const double s = std::min(sx, sy);
            return {s, s};
        }
    }
}

Rect SourceFramingImageRect(const SourceFraming& f, const Rect& target, int sourceWidth, int sourceHeight) {
    const Rect source = SourceFramingSourceRect(f, sourceWidth, sourceHeight);
    const auto [sx, sy] =
        EvaluateFramingScale(f.fit, target.width, target.height, source.width, source.height);
    const double width = source.width * sx;
    const double height = source.height * sy;
    return {static_cast<float>(target.x + (target.width - width) / 2.0),
            static_cast<float>(target.y + (target.height - height) / 2.0), static_cast<float>(width),
            static_cast<float>(height)};
}

}  // namespace vy
