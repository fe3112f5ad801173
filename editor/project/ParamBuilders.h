#pragma once

#include <string>
#include <vector>

#include "editor/project/Effect.h"

namespace kvr::project::detail {

enum class ParamDisplay { Plain, Percent, Angle };

// A number parameter whose value starts at its default with no keys.
inline EffectParam NumberParam(std::wstring name, double minimum, double maximum, double defaultValue,
                               double step, ParamDisplay display) {
    EffectParam param;
    param.name = std::move(name);
    param.kind = EffectParamKind::Number;
    param.value = vy::Curve{defaultValue, {}};
    param.minimum = minimum;
    param.maximum = maximum;
    param.defaultValue = defaultValue;
    param.step = step;
    param.percent = display == ParamDisplay::Percent;
    param.degrees = display == ParamDisplay::Angle;
    return param;
}

// A choice over its options in index order; the value is the option's index.
inline EffectParam ChoiceParam(std::wstring name, std::vector<std::wstring> options, int defaultIndex,
                               double step) {
    EffectParam param;
    param.name = std::move(name);
    param.kind = EffectParamKind::Choice;
    param.value = vy::Curve{static_cast<double>(defaultIndex), {}};
    param.minimum = 0;
    param.maximum = options.empty() ? 0 : static_cast<double>(options.size() - 1);
    param.defaultValue = defaultIndex;
    param.step = step;
    param.options = std::move(options);
    return param;
}

}  // namespace kvr::project::detail
