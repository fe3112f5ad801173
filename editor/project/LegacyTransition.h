#pragma once

#include <string_view>
#include <vector>

#include "editor/project/Clip.h"
#include "editor/project/TransitionPackage.h"

namespace kvr::project {

// An older transition type drawn by the smart-transition renderer: its package and one value per package
// parameter, in package order. No package means the type is drawn some other way.
struct LegacySmartTransition {
    const TransitionPackage* package = nullptr;
    std::vector<float> params;
};

// A catalogue package, else one of the two render-only packages ("builtinKinetic", "builtinSpatial"), else
// null. Pointers stay valid until the process ends.
const TransitionPackage* FindRenderTransitionPackage(std::string_view id);

// The transition's own values are read at the time; a null transition reads the type's defaults.
LegacySmartTransition SmartTransitionForLegacyType(TransitionType type, const Transition* transition,
                                                   long long time);

namespace detail {
// As above, with the catalogue packages taken from the given list.
LegacySmartTransition SmartTransitionForLegacyType(TransitionType type, const Transition* transition,
                                                   long long time,
                                                   const std::vector<TransitionPackage>& catalog);
}  // namespace detail

}  // namespace kvr::project
