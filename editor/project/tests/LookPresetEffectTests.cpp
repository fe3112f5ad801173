#include "editor/project/LookPresetEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/project/MakeEffect.h"
#include "framework/look/LookParams.h"
#include "framework/look/LookPresets.h"

namespace {

using kvr::project::Effect;
using kvr::project::EffectType;

Effect Make(EffectType type, std::uint64_t id) {
    return kvr::project::MakeEffect(type, id);
}

std::vector<std::pair<EffectType, std::uint64_t>> Shape(const std::vector<Effect>& effects) {
    std::vector<std::pair<EffectType, std::uint64_t>> out;
    for (const Effect& e : effects) out.emplace_back(e.type, e.id);
    return out;
}

TEST(LookPresetEffect, APresetBecomesALookEffectWithItsValuesAndDefaultsElsewhere) {
    const std::optional<Effect> effect = kvr::project::MakeLookPresetEffect(L"Teal and Orange", 77);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->id, 77u);
    EXPECT_EQ(effect->type, EffectType::Look);
    EXPECT_TRUE(effect->enabled);
    EXPECT_EQ(effect->maskId, 0u);
    ASSERT_EQ(effect->params.size(), vy::look::kLookParamCount);
    EXPECT_EQ(effect->Find(L"Shadow Hue")->value.constant, 190);
    EXPECT_EQ(effect->Find(L"Print Grain")->value.constant, 100);
    EXPECT_EQ(effect->Find(L"Exposure")->value.constant, 0);
    EXPECT_EQ(effect->Find(L"Pivot")->value.constant, 43.5);
    for (const wchar_t* name : {L"teal and orange", L"", L"Teal and Orange "})
        EXPECT_FALSE(kvr::project::MakeLookPresetEffect(name, 1)) << std::wstring(name).size();
}

TEST(LookPresetEffect, EveryPresetIsRecognisedAgainFromItsEffectAndTheSmallestEditBreaksIt) {
    const auto& catalog = vy::look::LookPresetCatalog();
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const std::optional<Effect> effect = kvr::project::MakeLookPresetEffect(catalog[i].name, i + 1);
        ASSERT_TRUE(effect) << i;
        const int match = kvr::project::MatchLookPreset(*effect);
        ASSERT_GE(match, 0) << i;
        ASSERT_LE(match, static_cast<int>(i)) << i;
        if (match != static_cast<int>(i)) {
            EXPECT_EQ(vy::look::ResolveLookPreset(catalog[static_cast<std::size_t>(match)]),
                      vy::look::ResolveLookPreset(catalog[i]))
                << i;
        }
        // Nudge the first value the preset names: the match must move off this preset.
        Effect nudged = *effect;
        kvr::project::EffectParam* param = nudged.Find(catalog[i].values.front().key);
        param->value.constant += 1e-9;
        EXPECT_NE(kvr::project::MatchLookPreset(nudged), match) << i;
    }
}

TEST(LookPresetEffect, MatchingRefusesOtherEffectsWrongListsAndKeys) {
    const Effect mono = *kvr::project::MakeLookPresetEffect(L"Mono", 1);
    EXPECT_EQ(kvr::project::MatchLookPreset(mono), 103);
    Effect other = mono;
    other.type = EffectType::Transform;
    Effect shorter = mono;
    shorter.params.pop_back();
    Effect longer = mono;
    longer.params.push_back(longer.params.back());
    Effect keyed = mono;
    keyed.params[40].value.keys.push_back({});
    Effect renamed = mono;
    renamed.params[3].name = L"tint";
    for (const Effect* e : {&other, &shorter, &longer, &keyed, &renamed})
        EXPECT_EQ(kvr::project::MatchLookPreset(*e), -1);
    // A look at its defaults is no preset.
    EXPECT_EQ(kvr::project::MatchLookPreset(Make(EffectType::Look, 1)), -1);
}

TEST(LookPresetEffect, KeysRoundTripAndCompareExactly) {
    EXPECT_EQ(kvr::project::LookPresetKey(0), "teal_and_orange");
    EXPECT_EQ(kvr::project::LookPresetKey(165), "after_hours_1984");
    const int count = static_cast<int>(vy::look::LookPresetCatalog().size());
    EXPECT_EQ(kvr::project::LookPresetKey(-1), "");
    EXPECT_EQ(kvr::project::LookPresetKey(count), "");
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(kvr::project::LookPresetIndexFromKey(kvr::project::LookPresetKey(i)), i);
    for (const char* key : {"", "Teal_and_Orange", "teal and orange", "teal_and_orange_"})
        EXPECT_EQ(kvr::project::LookPresetIndexFromKey(key), -1) << key;
}

TEST(LookPresetEffect, ReplacingAClipLookKeepsThePlaceIdAndMaskOfTheFirstLook) {
    Effect lookA = Make(EffectType::Look, 11);
    lookA.maskId = 55;
    lookA.maskInverted = true;
    Effect newLook = *kvr::project::MakeLookPresetEffect(L"Mono", 99);
    newLook.enabled = false;
    newLook.maskId = 7;

    struct Case {
        const char* label;
        std::vector<Effect> before;
        std::vector<std::pair<EffectType, std::uint64_t>> after;
        std::uint64_t maskId;
        bool maskInverted;
    };
    Effect unnumbered = lookA;
    unnumbered.id = 0;
    const Case cases[] = {
        {"the first look gives its id and mask",
         {Make(EffectType::Transform, 1), Make(EffectType::SlowShutter, 2), lookA,
          Make(EffectType::FilmGrain, 3), Make(EffectType::Look, 12), Make(EffectType::Gain, 4)},
         {{EffectType::Transform, 1},
          {EffectType::SlowShutter, 2},
          {EffectType::FilmGrain, 3},
          {EffectType::Look, 11},
          {EffectType::Gain, 4}},
         55,
         true},
        {"no look before placement and audio",
         {Make(EffectType::SlowShutter, 2), Make(EffectType::Aperture, 5), Make(EffectType::Gain, 4)},
         {{EffectType::SlowShutter, 2},
          {EffectType::Look, 99},
          {EffectType::Aperture, 5},
          {EffectType::Gain, 4}},
         7,
         false},
        {"no look and nothing after pixels",
         {Make(EffectType::FilmGrain, 3)},
         {{EffectType::FilmGrain, 3}, {EffectType::Look, 99}},
         7,
         false},
        {"a first look numbered 0", {unnumbered}, {{EffectType::Look, 99}}, 55, true},
    };
    for (const Case& c : cases) {
        std::vector<Effect> effects = c.before;
        kvr::project::ReplaceClipLook(effects, newLook);
        EXPECT_EQ(Shape(effects), c.after) << c.label;
        for (const Effect& e : effects) {
            if (e.type != EffectType::Look) continue;
            EXPECT_TRUE(e.enabled) << c.label;
            EXPECT_EQ(e.maskId, c.maskId) << c.label;
            EXPECT_EQ(e.maskInverted, c.maskInverted) << c.label;
            EXPECT_EQ(e.params, newLook.params) << c.label;
        }
    }
}

}  // namespace
