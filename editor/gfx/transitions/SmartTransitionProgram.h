#pragma once

#include <string_view>
#include <vector>

#include "editor/gfx/transitions/TransitionFramePlan.h"

namespace kvr::gfx {

// The GPU program of one smart-transition package: a constant object without state. For one output frame
// Plan states the input frames and passes it needs; Render records those passes with their constants.
class SmartTransitionProgram {
public:
    virtual ~SmartTransitionProgram() = default;
    virtual std::string_view PackageId() const = 0;
    // Adds to a value-initialised plan; the same context always gives the same plan.
    virtual void Plan(const TransitionPlanContext& context, TransitionFramePlan* plan) const = 0;
    // Records one pass per planned pass through the recorder's Add; the recorder keeps any refusal.
    virtual void Render(const TransitionRenderContext& context, TransitionRecorder* recorder) const = 0;
};

// The program drawing the package, the two render-only packages included; null for an unknown or empty id.
const SmartTransitionProgram* FindSmartTransitionProgram(std::string_view packageId);
// One program per catalogue package, in catalogue order; built once, on first use.
const std::vector<const SmartTransitionProgram*>& SmartTransitionPrograms();

}  // namespace kvr::gfx
