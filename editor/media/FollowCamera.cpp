#include "editor/media/FollowCamera.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kvr::media {
namespace {

void SmoothAxis(const std::vector<double>& values, double smoothing, std::vector<double>& out) {
    const double s = std::clamp(smoothing, 0.0, 1.0);
    const int radius = static_cast<int>(std::lround(45.0 * s * s));
    if (radius == 0 || values.empty()) {
        out = values;
        return;
    }
    const double sigma = std::max(radius / 2.5, 0.5);
    std::vector<double> weights(static_cast<std::size_t>(radius) + 1);
    for (int k = 0; k <= radius; ++k)
        weights[static_cast<std::size_t>(k)] = std::exp(-(k * k) / (2 * sigma * sigma));
    const auto last = static_cast<std::ptrdiff_t>(values.size()) - 1;
    out.assign(values.size(), 0.0);
    for (std::ptrdiff_t j = 0; j <= last; ++j) {
        double sum = 0;
        double weightSum = 0;
        for (int k = -radius; k <= radius; ++k) {
            const double w = weights[static_cast<std::size_t>(std::abs(k))];
            sum += w * values[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(j + k, 0, last))];
            weightSum += w;
        }
        out[static_cast<std::size_t>(j)] = sum / weightSum;
    }
}

// The aim trails the subject at the edge of a window of +-d around it.
void ApplyDeadZone(std::vector<double>& axis, double d) {
    if (axis.empty()) return;
    double aim = axis.front();
    for (double& p : axis) {
        if (p - aim > d) {
            aim = p - d;
        } else if (p - aim < -d) {
            aim = p + d;
        }
        p = aim;
    }
}

double HalfCrop(double zoom) {
    return 0.5 / std::max(zoom, 1.0);
}

}  // namespace

void BuildFollowAim(const std::vector<FollowInputSample>& inputs, double deadZone, double smoothing,
                    std::vector<FollowAimSample>& out) {
    out.clear();
    if (inputs.empty()) return;
    const auto firstValid =
        std::find_if(inputs.begin(), inputs.end(), [](const FollowInputSample& s) { return s.valid; });
    if (firstValid == inputs.end()) {
        out.assign(inputs.size(), FollowAimSample{0.5, 0.5});
        return;
    }
    std::vector<double> xs(inputs.size());
    std::vector<double> ys(inputs.size());
    // Samples before the first valid one hold its position; later gaps hold the last valid one.
    double heldX = firstValid->x;
    double heldY = firstValid->y;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i].valid) {
            heldX = inputs[i].x;
            heldY = inputs[i].y;
        }
        xs[i] = heldX;
        ys[i] = heldY;
    }
    const double d = std::max(deadZone, 0.0);
    ApplyDeadZone(xs, d);
    ApplyDeadZone(ys, d);
    std::vector<double> smoothX;
    std::vector<double> smoothY;
    SmoothAxis(xs, smoothing, smoothX);
    SmoothAxis(ys, smoothing, smoothY);
    out.resize(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) out[i] = FollowAimSample{smoothX[i], smoothY[i]};
}

FollowCameraSample FinishFollowCamera(const FollowAimSample& aim, double zoom, double offsetX,
                                      double offsetY) {
    const double h = HalfCrop(zoom);
    if (h > 1 - h) return FollowCameraSample{0.5, 0.5};
    const auto axis = [h](double value, double offset) {
        const double f = -2.0 * std::clamp(offset, -0.5, 0.5);
        return std::clamp(value + f * h, h, 1 - h);
    };
    return FollowCameraSample{axis(aim.x, offsetX), axis(aim.y, offsetY)};
}

void BuildFollowCamera(const std::vector<FollowInputSample>& inputs, const FollowCameraSettings& settings,
                       std::vector<FollowCameraSample>& out) {
    out.clear();
    if (inputs.empty()) return;
    const double h = HalfCrop(settings.zoom);
    std::vector<FollowAimSample> aim;
    BuildFollowAim(inputs, h * std::clamp(settings.deadZone, 0.0, 0.5), settings.smoothing, aim);
    out.reserve(aim.size());
    for (const FollowAimSample& a : aim)
        out.push_back(FinishFollowCamera(a, settings.zoom, settings.offsetX, settings.offsetY));
}

}  // namespace kvr::media
