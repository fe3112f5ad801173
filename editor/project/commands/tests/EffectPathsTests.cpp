#include <cwchar>
#include <string>

#include <gtest/gtest.h>

#include "editor/project/commands/EffectPaths.h"

namespace kvr::project::command_detail {
namespace {

EffectParam Param(std::wstring name, EffectParamKind kind, double minimum, double maximum,
                  double defaultValue) {
    EffectParam param;
    param.name = std::move(name);
    param.kind = kind;
    param.value = vy::Curve{defaultValue, {}};
    param.minimum = minimum;
    param.maximum = maximum;
    param.defaultValue = defaultValue;
    return param;
}

// Number, choice, text and gradient parameters, one named with a "/", one under a current name
// whose former name callers may still use.
Effect MakeTestEffect() {
    Effect effect;
    effect.params.push_back(Param(L"Radius", EffectParamKind::Number, 0, 500, 10));
    effect.params.push_back(Param(L"Mode", EffectParamKind::Choice, 0, 3, 1));
    effect.params.push_back(Param(L"Caption", EffectParamKind::Text, 0, 0, 0));
    effect.params.push_back(Param(L"In/Out", EffectParamKind::Number, -1, 1, 0));
    EffectParam gradient = Param(L"Gradient", EffectParamKind::Gradient, 0, 0, 0);
    gradient.gradient = MakeFlatGradient(1, 0, 0);
    gradient.gradient.colorStops[1].id = 3;  // ids 1 and 3 for colour, 3 and 4 for opacity
    effect.params.push_back(std::move(gradient));
    return effect;
}

TEST(EffectPathTest, PathsResolveToTheirCurveAndBounds) {
    struct Case {
        const wchar_t* path;
        const vy::Curve* (*curve)(const Effect&);  // null: the empty result
        double minimum;
        double maximum;
        double defaultValue;
    };
    const Case cases[] = {
        {L"Radius", [](const Effect& e) { return &e.params[0].value; }, 0, 500, 10},
        {L"Blurriness", [](const Effect& e) { return &e.params[0].value; }, 0, 500, 10},
        {L"Mode", [](const Effect& e) { return &e.params[1].value; }, 0, 3, 1},
        {L"In/Out", [](const Effect& e) { return &e.params[3].value; }, -1, 1, 0},
        {L"Caption", nullptr, 0, 0, 0},
        {L"Gradient", nullptr, 0, 0, 0},
        {L"radius", nullptr, 0, 0, 0},
        {L"Missing", nullptr, 0, 0, 0},
        {L"Gradient/Angle", [](const Effect& e) { return &e.params[4].gradient.angle; }, 0, 360, 0},
        {L"Gradient/Center Y", [](const Effect& e) { return &e.params[4].gradient.centerY; }, -200, 300, 50},
        {L"Gradient/Scale", [](const Effect& e) { return &e.params[4].gradient.scale; }, 1, 400, 100},
        {L"Gradient/Aspect", [](const Effect& e) { return &e.params[4].gradient.aspect; }, 10, 400, 100},
        {L"Gradient/Color Stop 3/Red",
         [](const Effect& e) { return &e.params[4].gradient.colorStops[1].red; }, 0, 1, 1},
        {L"Gradient/Color Stop 1/Offset",
         [](const Effect& e) { return &e.params[4].gradient.colorStops[0].offset; }, 0, 100, 0},
        {L"Gradient/Color Stop 1/Midpoint",
         [](const Effect& e) { return &e.params[4].gradient.colorStops[0].midpoint; }, 1, 99, 50},
        {L"Gradient/Opacity Stop 4/Opacity",
         [](const Effect& e) { return &e.params[4].gradient.opacityStops[1].alpha; }, 0, 100, 100},
        {L"Gradient/Color Stop 2/Red", nullptr, 0, 0, 0},
        {L"Gradient/Color Stop 03/Red", nullptr, 0, 0, 0},
        {L"Gradient/Color Stop 0/Red", nullptr, 0, 0, 0},
        {L"Gradient/Color Stop 3/Opacity", nullptr, 0, 0, 0},
        {L"Gradient/Opacity Stop 3/Red", nullptr, 0, 0, 0},
        {L"Gradient/Angle/", nullptr, 0, 0, 0},
        {L"Radius/Angle", nullptr, 0, 0, 0},
        {L"Caption/Angle", nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.path, c.path + std::wcslen(c.path)));
        Effect effect = MakeTestEffect();
        const ResolvedEffectPath resolved = ResolveEffectPath(effect, c.path);
        EXPECT_EQ(resolved.curve, c.curve ? c.curve(effect) : nullptr);
        EXPECT_EQ(resolved.minimum, c.minimum);
        EXPECT_EQ(resolved.maximum, c.maximum);
        EXPECT_EQ(resolved.defaultValue, c.defaultValue);
    }
}

TEST(EffectPathTest, OnlyAGradientParameterGivesAGradient) {
    Effect effect = MakeTestEffect();
    EXPECT_EQ(GradientForPath(effect, L"Gradient"), &effect.params[4].gradient);
    EXPECT_EQ(GradientForPath(effect, L"Radius"), nullptr);
    EXPECT_EQ(GradientForPath(effect, L"Gradient/Angle"), nullptr);
}

TEST(EffectPathTest, LabelsJoinTheFirstAndLastSegments) {
    struct Case {
        const wchar_t* path;
        const wchar_t* label;
    };
    const Case cases[] = {
        {L"Radius", L"Set Radius"},
        {L"", L"Set "},
        {L"Gradient/Angle", L"Set Gradient Angle"},
        {L"Gradient/Color Stop 3/Red", L"Set Gradient Red"},
        {L"/Angle", L"Set  Angle"},
        {L"Gradient/", L"Set Gradient "},
    };
    for (const Case& c : cases) EXPECT_EQ(ParameterEditLabel(c.path), c.label);
}

}  // namespace
}  // namespace kvr::project::command_detail
