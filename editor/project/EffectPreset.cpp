#include "editor/project/EffectPreset.h"

#include <algorithm>

#include "editor/project/MakeEffect.h"

namespace kvr::project {

Effect MakeEffectPresetEffect(const EffectPreset& preset, std::uint64_t id) {
    Effect effect = MakeEffect(preset.type, id);
    for (const auto& [name, value] : preset.values) {
        EffectParam* param = effect.Find(name);
        if (!param || param->kind == EffectParamKind::Gradient) continue;
        // A range written the wrong way round must not reach std::clamp.
        param->value.constant =
            std::min(std::max(value, param->minimum), std::max(param->minimum, param->maximum));
    }
    if (preset.gradient) {
        EffectParam* param = effect.Find(L"Gradient");
        if (param && param->kind == EffectParamKind::Gradient) param->gradient = preset.gradient();
    }
    return effect;
}

}  // namespace kvr::project
