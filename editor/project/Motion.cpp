#include "editor/project/Motion.h"

#include <algorithm>
#include <cmath>

namespace kvr::project {

namespace {

bool IsConstantAt(const vy::Curve& curve, double value) {
    return curve.keys.empty() && curve.constant == value;
}

}  // namespace

bool UvTransform::IsDefault() const {
    return !enabled && wrap == UvWrap::Repeat && IsConstantAt(offsetU, 0) && IsConstantAt(offsetV, 0) &&
           IsConstantAt(velocityU, 0) && IsConstantAt(velocityV, 0) && IsConstantAt(tileU, 1) &&
           IsConstantAt(tileV, 1) && IsConstantAt(rotation, 0);
}

ScaleMode EffectiveScaleMode(const Motion& motion) {
    return motion.uv.enabled ? ScaleMode::Stretch : motion.scaleMode;
}

bool AudioLevels::SetChannelLevel(std::size_t index, double level) {
    if (index >= kMaxChannelLevels || !std::isfinite(level)) return false;
    level = std::clamp(level, 0.0, 1.0);
    if (index >= channelLevels.size()) {
        // Missing entries already play at 1.
        if (level == 1.0) return false;
        channelLevels.resize(index + 1, 1.0);
    } else if (channelLevels[index] == level) {
        return false;
    }
    channelLevels[index] = level;
    while (!channelLevels.empty() && channelLevels.back() == 1.0) channelLevels.pop_back();
    return true;
}

}  // namespace kvr::project
