#include "editor/project/MakeEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kvr::project::Effect;
using kvr::project::EffectParam;
using kvr::project::EffectParamKind;
using kvr::project::EffectType;

struct Expected {
    std::wstring name;
    double value, minimum, maximum, step;
    std::wstring unit;
    bool percent = false;
    std::vector<std::wstring> options = {};
};

TEST(MakeEffect, BuildsTheAudioAndRestorationListsInOrder) {
    struct Case {
        EffectType type;
        std::vector<Expected> params;
    };
    const Case cases[] = {
        {EffectType::Gain, {{L"Gain", 0, -60, 12, 0.15, L"dB"}}},
        {EffectType::HighPass,
         {{L"Cutoff", 80, 20, 20000, 0.004, L"Hz"}, {L"Resonance", 0.7, 0.1, 10, 0.01, L""}}},
        {EffectType::LowPass,
         {{L"Cutoff", 12000, 20, 20000, 0.004, L"Hz"}, {L"Resonance", 0.7, 0.1, 10, 0.01, L""}}},
        {EffectType::Compressor,
         {{L"Threshold", -18, -60, 0, 0.2, L"dB"},
          {L"Ratio", 4, 1, 20, 0.05, L":1"},
          {L"Attack", 10, 0.1, 500, 0.5, L"ms"},
          {L"Release", 100, 5, 2000, 2, L"ms"},
          {L"Makeup", 0, 0, 24, 0.1, L"dB"}}},
        {EffectType::Cutout,
         {{L"View", 0, 0, 2, 1, L"", false, {L"Result", L"Matte", L"Outline"}},
          {L"Threshold", 42, 0, 100, 0.3, L"", true},
          {L"Feather", 8, 0, 100, 0.3, L"", true},
          {L"Choke", 0, -100, 100, 0.3, L"", true},
          {L"Invert", 0, 0, 1, 0.01, L""},
          {L"Mix", 100, 0, 100, 0.4, L"", true},
          {L"Fill", 0, 0, 1, 1, L"", false, {L"Transparent", L"Color"}},
          {L"Fill Color", 0, 0, 1, 0.01, L""}}},
        {EffectType::Denoise,
         {{L"Model", 0, 0, 1, 1, L"", false, {L"Full Band", L"Light"}},
          {L"Strength", 100, 0, 100, 0.4, L"", true},
          {L"Material", 0, 0, 1, 1, L"", false, {L"Voice", L"Music"}}}},
        {EffectType::Follow,
         {{L"Zoom", 200, 100, 1000, 0.3, L"", true},
          {L"Smoothness", 50, 0, 100, 0.4, L"", true},
          {L"Deadzone", 10, 0, 50, 0.4, L"", true},
          {L"Offset X", 0, -50, 50, 0.4, L"", true},
          {L"Offset Y", 0, -50, 50, 0.4, L"", true},
          {L"Target", 0, 0, 1000000000, 1, L""}}},
    };
    for (const Case& c : cases) {
        const Effect effect = kvr::project::MakeEffect(c.type, 9);
        ASSERT_EQ(effect.params.size(), c.params.size()) << static_cast<int>(c.type);
        for (std::size_t i = 0; i < c.params.size(); ++i) {
            const EffectParam& p = effect.params[i];
            const Expected& e = c.params[i];
            SCOPED_TRACE(std::string(e.name.begin(), e.name.end()));
            EXPECT_EQ(p.name, e.name);
            EXPECT_EQ(p.value, (vy::Curve{e.value, {}})) << "no keys, the default as the static value";
            EXPECT_EQ(p.defaultValue, e.value);
            EXPECT_EQ(p.minimum, e.minimum);
            EXPECT_EQ(p.maximum, e.maximum);
            EXPECT_EQ(p.step, e.step);
            EXPECT_EQ(p.unit, e.unit);
            EXPECT_EQ(p.percent, e.percent);
            EXPECT_EQ(p.options, e.options);
            EXPECT_EQ(p.kind, e.name == L"Fill Color" ? EffectParamKind::Gradient
                              : e.options.empty()     ? EffectParamKind::Number
                                                      : EffectParamKind::Choice);
            EXPECT_EQ(p.frequencyControl, e.name == L"Cutoff") << "the cutoff alone is logarithmic";
            EXPECT_EQ(p.toggle, e.name == L"Invert");
            EXPECT_FALSE(p.degrees);
            EXPECT_FALSE(p.angleControl);
            EXPECT_FALSE(p.percent && p.toggle) << "one presentation per parameter";
        }
    }
}

TEST(MakeEffect, ACutoutShowsItsFillColourOnlyWhileFillIsColour) {
    Effect cutout = kvr::project::MakeEffect(EffectType::Cutout, 4);
    EXPECT_TRUE(cutout.Find(L"Fill")->extraFlag);
    EXPECT_EQ(cutout.Find(L"Fill Color")->extraValue, 2u);
    const std::vector<bool> transparent = kvr::project::EffectParamsApplyingAt(cutout, 0);
    EXPECT_FALSE(transparent.back());
    EXPECT_EQ(std::count(transparent.begin(), transparent.end(), false), 1);
    cutout.Find(L"Fill")->value = vy::Curve{1, {}};
    const std::vector<bool> colour = kvr::project::EffectParamsApplyingAt(cutout, 0);
    EXPECT_TRUE(colour.back());

    // An unflagged first choice gates nothing when no row asks for a mask.
    const Effect denoise = kvr::project::MakeEffect(EffectType::Denoise, 5);
    const std::vector<bool> rows = kvr::project::EffectParamsApplyingAt(denoise, 0);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), true), 3);
}

}  // namespace
