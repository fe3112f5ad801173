#include "editor/project/GraphicDefinition.h"

#include <algorithm>

#include "editor/project/Clip.h"

namespace kvr::project {

const GraphicParameterDefinition* FindGraphicParameter(const GraphicDefinition& definition,
                                                       std::string_view key) {
    const auto& list = definition.parameters;
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.id == key; });
    return it == list.end() ? nullptr : &*it;
}

const GraphicParameterOverride* FindGraphicOverride(const GraphicInstance& instance, std::string_view key) {
    const auto& list = instance.overrides;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.parameterId == key; });
    return it == list.end() ? nullptr : &*it;
}

bool LottieLoopEnabled(const GraphicDefinition& definition, const GraphicInstance& instance) {
    if (!definition.presetId.starts_with("lottie.")) return false;
    if (const GraphicParameterOverride* o = FindGraphicOverride(instance, "loop")) return o->value.toggle;
    if (const GraphicParameterDefinition* p = FindGraphicParameter(definition, "loop"))
        return p->defaultValue.toggle;
    return true;
}

}  // namespace kvr::project
