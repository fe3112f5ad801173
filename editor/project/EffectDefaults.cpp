#include "editor/project/Effect.h"

namespace kvr::project {

Effect MakeEffect(EffectType type, std::uint64_t id) {
    Effect effect;
    effect.id = id;
    effect.type = type;
    if (type == EffectType::MusicVisualization) {
        EffectParam style;
        style.name = L"Style";
        style.kind = EffectParamKind::Choice;
        effect.params.push_back(std::move(style));
    }
    return effect;
}

}  // namespace kvr::project
