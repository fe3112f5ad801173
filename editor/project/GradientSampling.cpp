#include "editor/project/GradientSampling.h"

namespace kvr::project {

vy::color::GradientRamp EvaluateGradient(const Gradient& gradient, std::int64_t time) {
    vy::color::GradientRamp ramp;
    ramp.shape = static_cast<vy::color::GradientShape>(gradient.shape);
    ramp.repeat = static_cast<vy::color::GradientRepeat>(gradient.repeat);
    ramp.space = static_cast<vy::color::GradientSpace>(gradient.space);
    ramp.reverse = gradient.reverse;
    ramp.dither = gradient.dither;
    ramp.angle = gradient.angle.Evaluate(time);
    ramp.centerX = gradient.centerX.Evaluate(time);
    ramp.centerY = gradient.centerY.Evaluate(time);
    ramp.scale = gradient.scale.Evaluate(time);
    ramp.aspect = gradient.aspect.Evaluate(time);
    ramp.colorStops.reserve(gradient.colorStops.size());
    for (const GradientColorStop& stop : gradient.colorStops) {
        ramp.colorStops.push_back({stop.offset.Evaluate(time), stop.red.Evaluate(time),
                                   stop.green.Evaluate(time), stop.blue.Evaluate(time),
                                   stop.midpoint.Evaluate(time),
                                   static_cast<vy::color::GradientStopInterpolation>(stop.interpolation)});
    }
    ramp.opacityStops.reserve(gradient.opacityStops.size());
    for (const GradientOpacityStop& stop : gradient.opacityStops) {
        ramp.opacityStops.push_back({stop.offset.Evaluate(time), stop.alpha.Evaluate(time),
                                     stop.midpoint.Evaluate(time),
                                     static_cast<vy::color::GradientStopInterpolation>(stop.interpolation)});
    }
    return ramp;
}

vy::Color GradientColorAt(const Gradient& gradient, std::int64_t time, double coordinate) {
    return vy::color::GradientRampColorAt(EvaluateGradient(gradient, time), coordinate);
}

}  // namespace kvr::project
