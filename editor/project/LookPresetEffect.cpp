#include "editor/project/LookPresetEffect.h"

#include <algorithm>
#include <array>
#include <utility>

#include "editor/project/MakeEffect.h"
#include "framework/base/Text.h"
#include "framework/look/LookParams.h"
#include "framework/look/LookPresets.h"

namespace kvr::project {
namespace {

// The value each table row holds under the preset: its default, or the first listed value clamped to range.
std::array<double, vy::look::kLookParamCount> ExpectedValues(const vy::look::LookPreset& preset) {
    std::array<double, vy::look::kLookParamCount> expected{};
    std::array<bool, vy::look::kLookParamCount> listed{};
    for (std::size_t j = 0; j < expected.size(); ++j) expected[j] = vy::look::kLookParams[j].defaultValue;
    for (const vy::look::LookPresetValue& value : preset.values) {
        const vy::look::LookParamDef* row = vy::look::FindLookParam(value.key);
        if (!row) continue;
        const auto j = static_cast<std::size_t>(row - vy::look::kLookParams.data());
        if (listed[j]) continue;
        listed[j] = true;
        expected[j] = std::clamp(value.value, row->minimum, row->maximum);
    }
    return expected;
}

}  // namespace

std::optional<Effect> MakeLookPresetEffect(std::wstring_view name, std::uint64_t id) {
    const std::int32_t index = vy::look::FindLookPreset(name);
    if (index < 0) return std::nullopt;
    Effect effect = MakeEffect(EffectType::Look, id);
    for (EffectParam& param : effect.params) param.value = vy::Curve{param.defaultValue, {}};
    for (const vy::look::LookPresetValue& value :
         vy::look::LookPresetCatalog()[static_cast<std::size_t>(index)].values) {
        EffectParam* param = effect.Find(value.key);
        if (!param) continue;
        param->value = vy::Curve{std::clamp(value.value, param->minimum, param->maximum), {}};
    }
    effect.enabled = true;
    effect.maskId = 0;
    effect.maskInverted = false;
    return effect;
}

std::string LookPresetKey(int index) {
    const auto& catalog = vy::look::LookPresetCatalog();
    if (index < 0 || static_cast<std::size_t>(index) >= catalog.size()) return {};
    std::string key = vy::ToUtf8(catalog[static_cast<std::size_t>(index)].name);
    for (char& c : key) {
        if (c == ' ')
            c = '_';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

int LookPresetIndexFromKey(std::string_view key) {
    if (key.empty()) return -1;
    const int count = static_cast<int>(vy::look::LookPresetCatalog().size());
    for (int i = 0; i < count; ++i) {
        if (LookPresetKey(i) == key) return i;
    }
    return -1;
}

void ReplaceClipLook(std::vector<Effect>& effects, Effect look) {
    const auto first = std::find_if(effects.begin(), effects.end(),
                                    [](const Effect& e) { return e.type == EffectType::Look; });
    if (first != effects.end()) {
        if (first->id != 0) look.id = first->id;
        look.maskId = first->maskId;
        look.maskInverted = first->maskInverted;
    }
    std::erase_if(effects, [](const Effect& e) { return e.type == EffectType::Look; });
    look.type = EffectType::Look;
    look.enabled = true;
    InsertEffectAtProgramUnitEnd(effects, std::move(look));
}

int MatchLookPreset(const Effect& effect) {
    if (effect.type != EffectType::Look || effect.params.size() != vy::look::kLookParamCount) return -1;
    for (std::size_t j = 0; j < vy::look::kLookParamCount; ++j) {
        const EffectParam& param = effect.params[j];
        if (param.name != vy::look::kLookParams[j].key || !param.value.keys.empty()) return -1;
    }
    const auto& catalog = vy::look::LookPresetCatalog();
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const auto expected = ExpectedValues(catalog[i]);
        bool matches = true;
        for (std::size_t j = 0; j < expected.size() && matches; ++j)
            matches = effect.params[j].value.constant == expected[j];
        if (matches) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace kvr::project
