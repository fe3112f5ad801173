#include "editor/project/EffectPreset.h"
#include "editor/project/MakeEffect.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "framework/look/LookParams.h"

namespace {

using kvr::project::Effect;
using kvr::project::EffectParam;
using kvr::project::EffectParamKind;
using kvr::project::EffectParamSource;
using kvr::project::EffectType;

constexpr std::uint64_t kBit63 = std::uint64_t{1} << 63;

TEST(MakeEffect, BuildsAnEnabledUnmaskedEffectOfTheTypeAndId) {
    for (std::uint32_t n : {0u, 42u, 71u, 125u, 176u, 177u, 5000u}) {
        const Effect e = kvr::project::MakeEffect(static_cast<EffectType>(n), 1000 + n);
        EXPECT_EQ(e.id, 1000u + n);
        EXPECT_EQ(static_cast<std::uint32_t>(e.type), n);
        EXPECT_TRUE(e.enabled) << n;
        EXPECT_EQ(e.maskId, 0u) << n;
        EXPECT_FALSE(e.maskInverted) << n;
        EXPECT_EQ(e.denoiseProfile, nullptr) << n;
    }
    EXPECT_TRUE(kvr::project::MakeEffect(static_cast<EffectType>(177), 1).params.empty());
}

TEST(MakeEffect, AVisualizationStartsWithItsStyleChoiceOverEveryStyle) {
    const Effect effect = kvr::project::MakeEffect(kvr::project::EffectType::MusicVisualization, 5);
    const EffectParam* style = effect.Find(L"Style");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style, &effect.params.front());
    EXPECT_EQ(style->kind, EffectParamKind::Choice);
    ASSERT_EQ(style->options.size(), 71u);
    EXPECT_EQ(style->options.front(), L"Bars");
    EXPECT_EQ(style->options[8], L"Drift");
    EXPECT_EQ(style->options.back(), L"Lunar Ink");
    EXPECT_EQ(style->maximum, 70);
    EXPECT_EQ(style->value.Evaluate(0), 0);
    EXPECT_TRUE(style->extraFlag);
}

TEST(MakeEffect, ChoosesTheListInTheFixedOrder) {
    for (std::uint32_t n = 0; n <= 178; ++n) {
        const auto type = static_cast<EffectType>(n);
        EffectParamSource expected = EffectParamSource::OwnList;
        if (n >= 177)
            expected = EffectParamSource::None;
        else if (n == 125)
            expected = EffectParamSource::Captions;
        else if (n >= 93 && n <= 122)
            expected = EffectParamSource::PostFx;
        else if (n == 172)
            expected = EffectParamSource::AnalogFinish;
        else if ((n >= 31 && n <= 38) || n == 84 || n == 85)
            expected = EffectParamSource::Overlay;
        else if (kvr::project::IsBackdropEffect(type))
            expected = EffectParamSource::Backdrop;
        EXPECT_EQ(kvr::project::EffectParamSourceOf(type), expected) << n;
    }
}

// Holds for every list a family adds: the inspector, automation and the file reader rely on it.
TEST(MakeEffect, EveryBuiltParameterFollowsTheListConventions) {
    for (std::uint32_t n = 0; n < kvr::project::kEffectTypeCount; ++n) {
        const Effect e = kvr::project::MakeEffect(static_cast<EffectType>(n), 1);
        std::set<std::wstring> names;
        for (const EffectParam& p : e.params) {
            const std::string label = std::to_string(n) + " " + std::string(p.name.begin(), p.name.end());
            EXPECT_TRUE(names.insert(p.name).second) << label;
            EXPECT_EQ(p.value.constant, p.defaultValue) << label;
            EXPECT_TRUE(p.value.keys.empty()) << label;
            if (p.kind == EffectParamKind::Choice) {
                EXPECT_EQ(p.minimum, 0) << label;
                EXPECT_EQ(p.maximum + 1, static_cast<double>(p.options.size())) << label;
                // The captions rows follow their own rules: a choice there has no step.
                EXPECT_EQ(p.step, n == 125 ? 0 : 1) << label;
            }
            if (p.toggle) {
                EXPECT_EQ(p.minimum, 0) << label;
                EXPECT_EQ(p.maximum, 1) << label;
                EXPECT_EQ(p.step, 0.01) << label;
            }
            if (p.kind == EffectParamKind::Gradient) {
                EXPECT_EQ(p.maximum, 1) << label;
                EXPECT_EQ(p.step, 0.01) << label;
            }
            EXPECT_LE(int{p.percent} + int{p.degrees} + int{p.toggle} + int{p.frequencyControl}, 1) << label;
            EXPECT_TRUE(!p.frequencyControl || p.unit == L"Hz") << label;
        }
        EXPECT_EQ(kvr::project::EffectHasMix(e.type) && !e.params.empty(), e.Find(L"Mix") != nullptr) << n;
    }
}

TEST(MakeEffect, ParametersStartFromANeutralNumberWithAStoplessGradient) {
    const EffectParam p = kvr::project::DefaultEffectParam(L"Amount");
    EffectParam expected;
    expected.name = L"Amount";
    expected.gradient.space = kvr::project::GradientSpace::Oklab;
    expected.gradient.dither = true;
    expected.gradient.centerX.constant = 50;
    expected.gradient.centerY.constant = 50;
    expected.gradient.scale.constant = 100;
    expected.gradient.aspect.constant = 100;
    EXPECT_TRUE(p == expected);
    EXPECT_EQ(p.kind, EffectParamKind::Number);
    EXPECT_EQ(p.gradient.shape, kvr::project::GradientShape::Linear);
    EXPECT_EQ(p.gradient.repeat, kvr::project::GradientRepeat::Clamp);

    const auto flat = kvr::project::MakeFlatGradient(1, 1, 1);
    const EffectParam g = kvr::project::GradientOf(L"Color", flat);
    EXPECT_EQ(g.name, L"Color");
    EXPECT_EQ(g.kind, EffectParamKind::Gradient);
    EXPECT_EQ(g.value.Evaluate(0), 0);
    EXPECT_TRUE(g.value.keys.empty());
    EXPECT_EQ(g.minimum, 0);
    EXPECT_EQ(g.maximum, 1);
    EXPECT_EQ(g.defaultValue, 0);
    EXPECT_EQ(g.step, 0.01);
    EXPECT_FALSE(g.percent || g.degrees || g.toggle || g.frequencyControl || g.angleControl);
    EXPECT_TRUE(g.gradient == flat);
}

EffectParam Choice(const wchar_t* name, double index, bool gates = false) {
    EffectParam p = kvr::project::DefaultEffectParam(name);
    p.kind = EffectParamKind::Choice;
    p.value.constant = index;
    p.extraFlag = gates;
    return p;
}

EffectParam Masked(const wchar_t* name, std::uint64_t mask) {
    EffectParam p = kvr::project::DefaultEffectParam(name);
    p.extraValue = mask;
    return p;
}

EffectParam Number(const wchar_t* name) {
    return kvr::project::DefaultEffectParam(name);
}

TEST(EffectRows, TheGatingChoiceDecidesWhichMaskedParametersApply) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        std::vector<EffectParam> params;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"white point under reinhard",
         {Number(L"Amount"), Choice(L"Curve", 0), Masked(L"White Point", 5), Number(L"Mix")},
         {true, true, true, true}},
        {"white point under filmic",
         {Number(L"Amount"), Choice(L"Curve", 1), Masked(L"White Point", 5), Number(L"Mix")},
         {true, true, false, true}},
        {"choice read to the nearest option",
         {Choice(L"Curve", 1.6), Masked(L"White Point", 5)},
         {true, true}},
        {"masked before any choice", {Masked(L"Early", 1), Choice(L"Curve", 0)}, {false, true}},
        {"only the first choice gates",
         {Choice(L"Blend", 0), Choice(L"Fill", 2), Masked(L"Fill Color", 4)},
         {true, true, false}},
        {"a flagged choice gates over an earlier one",
         {Choice(L"Blend", 0), Choice(L"Fill", 2, true), Masked(L"Fill Color", 4)},
         {true, true, true}},
        {"a flagged choice at another option",
         {Choice(L"Blend", 2), Choice(L"Fill", 1, true), Masked(L"Fill Color", 4)},
         {true, true, false}},
        {"a choice named Mix gates nothing",
         {Choice(L"Mix", 2), Choice(L"Shape", 0), Masked(L"Aspect", 1)},
         {true, true, true}},
        {"a negative option leaves the mask",
         {Choice(L"Style", -3), Choice(L"Shape", 0), Masked(L"Aspect", 1)},
         {true, true, true}},
        {"not a number leaves the mask", {Choice(L"Style", kNaN), Masked(L"Aspect", 1)}, {true, false}},
        {"option 58 is its own bit",
         {Choice(L"Style", 58), Masked(L"Knob", std::uint64_t{1} << 58)},
         {true, true}},
        {"option 59 sets the last bit", {Choice(L"Style", 59), Masked(L"Knob", kBit63)}, {true, true}},
        {"option 70 sets the last bit", {Choice(L"Style", 70), Masked(L"Knob", kBit63)}, {true, true}},
        {"huge options set the last bit", {Choice(L"Style", 1e300), Masked(L"Knob", kBit63)}, {true, true}},
        {"option 59 is not bit 59",
         {Choice(L"Style", 59), Masked(L"Knob", std::uint64_t{1} << 59)},
         {true, false}},
    };
    for (const Case& c : cases) {
        Effect e;
        e.params = c.params;
        EXPECT_EQ(kvr::project::EffectParamsApplyingAt(e, 0), c.expected) << c.label;
    }
}

TEST(EffectRows, TheChoiceIsReadAtTheGivenTime) {
    Effect e;
    e.params = {Choice(L"Curve", 0), Masked(L"White Point", 5)};
    e.params[0].value.SetKey(0, 0, vy::Interpolation::Hold);
    e.params[0].value.SetKey(vy::kTicksPerSecond, 1, vy::Interpolation::Hold);
    EXPECT_EQ(kvr::project::EffectParamsApplyingAt(e, 0), (std::vector<bool>{true, true}));
    EXPECT_EQ(kvr::project::EffectParamsApplyingAt(e, vy::kTicksPerSecond), (std::vector<bool>{true, false}));
}

TEST(MakeEffect, ALookHoldsOneNumberPerLookRowInRowOrder) {
    const Effect effect = kvr::project::MakeEffect(EffectType::Look, 9);
    ASSERT_EQ(effect.params.size(), vy::look::kLookParamCount);
    for (std::size_t i = 0; i < effect.params.size(); ++i) {
        const EffectParam& p = effect.params[i];
        const vy::look::LookParamDef& row = vy::look::kLookParams[i];
        EXPECT_EQ(p.name, row.key) << i;
        EXPECT_EQ(p.kind, EffectParamKind::Number) << i;
        EXPECT_TRUE(p.value.keys.empty()) << i;
        EXPECT_EQ(p.value.Evaluate(0), row.defaultValue) << i;
        EXPECT_EQ(p.defaultValue, row.defaultValue) << i;
        EXPECT_EQ(p.minimum, row.minimum) << i;
        EXPECT_EQ(p.maximum, row.maximum) << i;
        EXPECT_EQ(p.step, row.dragStep) << i;
        EXPECT_EQ(p.percent, row.isPercent) << i;
        EXPECT_EQ(p.degrees, row.isAngle) << i;
        EXPECT_EQ(p.toggle, row.isToggle) << i;
        EXPECT_EQ(p.angleControl, row.isHue) << i;
        EXPECT_TRUE(p.options.empty() && p.unit.empty() && !p.frequencyControl) << i;
    }
    EXPECT_EQ(effect.Find(L"Print Grain"), &effect.params[116]);
}

TEST(EffectPreset, NamedValuesAreClampedAndUnknownOrGradientNamesPassedOver) {
    const Effect plain = kvr::project::MakeEffect(EffectType::MusicVisualization, 0);
    const EffectParam& style = plain.params.at(0);
    struct Case {
        double value;
        double stored;
    };
    for (const Case c : {Case{2, 2}, Case{-5, style.minimum}, Case{1e9, style.maximum}}) {
        const kvr::project::EffectPreset preset{
            L"Bars", EffectType::MusicVisualization, {{L"Style", c.value}, {L"Nothing", 7}}, {}};
        const Effect effect = kvr::project::MakeEffectPresetEffect(preset, 31);
        EXPECT_EQ(effect.id, 31u);
        ASSERT_EQ(effect.params.size(), plain.params.size());
        EXPECT_EQ(effect.params[0].value.constant, c.stored);
    }
    // A gradient builder reaches only a "Gradient" parameter of the gradient kind.
    const kvr::project::EffectPreset washed{
        L"Wash", EffectType::GradientWash, {{L"Gradient", 1}}, [] { return kvr::project::Gradient{}; }};
    EXPECT_EQ(kvr::project::MakeEffectPresetEffect(washed, 4),
              kvr::project::MakeEffect(EffectType::GradientWash, 4));
}

}  // namespace
