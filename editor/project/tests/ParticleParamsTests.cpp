#include "editor/project/ParticleParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/project/MakeEffect.h"

namespace {

using kvr::project::EffectParam;
using kvr::project::EffectParamKind;

TEST(ParticleParams, TheListHoldsItsFortyTwoRowsInOrder) {
    enum Display { Plain, Percent, Degrees, Toggle };
    const auto N = EffectParamKind::Number;
    const auto C = EffectParamKind::Choice;
    struct Case {
        const wchar_t* name;
        EffectParamKind kind;
        double defaultValue;
        double minimum;
        double maximum;
        double step;
        Display display = Plain;
        const wchar_t* unit = L"";
    };
    const Case rows[] = {
        {L"Particles", N, 220, 1, 4000, 1},
        {L"Emit", C, 0, 0, 2, 1},
        {L"Life", N, 2.5, 0.05, 60, 0.02, Plain, L"s"},
        {L"Life Variation", N, 30, 0, 100, 0.3, Percent},
        {L"Seed", N, 0, 0, 999, 1},
        {L"Emitter", C, 2, 0, 4, 1},
        {L"Emitter X", N, 50, -100, 200, 0.3, Percent},
        {L"Emitter Y", N, 50, -100, 200, 0.3, Percent},
        {L"Emitter Width", N, 40, 0, 400, 0.3, Percent},
        {L"Emitter Height", N, 40, 0, 400, 0.3, Percent},
        {L"Emitter Angle", N, 0, -360, 360, 0.5, Degrees},
        {L"Direction", N, 90, 0, 360, 0.5, Degrees},
        {L"Spread", N, 30, 0, 360, 0.5, Degrees},
        {L"Speed", N, 25, -400, 400, 0.3, Percent},
        {L"Speed Variation", N, 30, 0, 100, 0.3, Percent},
        {L"Radial", N, 0, 0, 100, 0.3, Percent},
        {L"Gravity", N, 0, -400, 400, 0.3, Percent},
        {L"Gravity Angle", N, 270, 0, 360, 0.5, Degrees},
        {L"Wind X", N, 0, -400, 400, 0.3, Percent},
        {L"Wind Y", N, 0, -400, 400, 0.3, Percent},
        {L"Drag", N, 0, 0, 20, 0.02, Plain, L"/s"},
        {L"Turbulence", N, 0, 0, 200, 0.3, Percent},
        {L"Turbulence Scale", N, 30, 1, 400, 0.3, Percent},
        {L"Turbulence Speed", N, 40, -400, 400, 0.3, Percent},
        {L"Orbit", N, 0, -720, 720, 0.5, Plain, L"deg/s"},
        {L"Shape", C, 0, 0, 5, 1},
        {L"Size", N, 1.2, 0.01, 50, 0.05, Percent},
        {L"Size Variation", N, 40, 0, 100, 0.3, Percent},
        {L"Grow", N, 100, 0, 800, 0.4, Percent},
        {L"Softness", N, 70, 0, 100, 0.3, Percent},
        {L"Aspect", N, 100, 5, 800, 0.4, Percent},
        {L"Rotation", N, 0, -360, 360, 0.5, Degrees},
        {L"Spin", N, 0, -1440, 1440, 0.5, Plain, L"deg/s"},
        {L"Spin Variation", N, 0, 0, 100, 0.3, Percent},
        {L"Align to Motion", N, 0, 0, 1, 0.01, Toggle},
        {L"Stretch", N, 0, 0, 400, 0.3, Percent},
        {L"Blend Mode", C, 0, 0, 13, 1},
        {L"Opacity", N, 100, 0, 100, 0.4, Percent},
        {L"Fade In", N, 10, 0, 100, 0.3, Percent},
        {L"Fade Out", N, 25, 0, 100, 0.3, Percent},
        {L"Color Variation", N, 0, 0, 100, 0.3, Percent},
        {L"Color", EffectParamKind::Gradient, 0, 0, 1, 0.01},
    };
    const std::vector<EffectParam> params = kvr::project::ParticleSystemParams();
    ASSERT_EQ(params.size(), std::size(rows));
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Case& c = rows[i];
        const EffectParam& p = params[i];
        const std::string label(p.name.begin(), p.name.end());
        EXPECT_EQ(p.name, c.name) << i;
        EXPECT_EQ(p.kind, c.kind) << label;
        EXPECT_EQ(p.defaultValue, c.defaultValue) << label;
        EXPECT_EQ(p.value.constant, c.defaultValue) << label;
        EXPECT_TRUE(p.value.keys.empty()) << label;
        EXPECT_EQ(p.minimum, c.minimum) << label;
        EXPECT_EQ(p.maximum, c.maximum) << label;
        EXPECT_EQ(p.step, c.step) << label;
        EXPECT_EQ(p.percent, c.display == Percent) << label;
        EXPECT_EQ(p.degrees, c.display == Degrees) << label;
        EXPECT_EQ(p.toggle, c.display == Toggle) << label;
        EXPECT_EQ(p.unit, c.unit) << label;
        EXPECT_EQ(p.extraValue, 0u) << label;
        EXPECT_FALSE(p.extraFlag || p.frequencyControl) << label;
        if (c.kind == C) {
            EXPECT_EQ(p.options.size(), static_cast<std::size_t>(c.maximum) + 1) << label;
        }
    }
    EXPECT_EQ(params[5].options[2], L"Rectangle");
    EXPECT_EQ(params[36].options[6], L"Color Dodge");
    EXPECT_EQ(params[36].options[13], L"Subtract");
    EXPECT_EQ(kvr::project::GradientStopIds(params[41].gradient), (std::vector<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_TRUE(params[41].gradient == kvr::project::DefaultParticleGradient());

    // A new list every call, sharing nothing, and the one the factory gives a particle system.
    std::vector<EffectParam> again = kvr::project::ParticleSystemParams();
    EXPECT_TRUE(again == params);
    again[41].gradient.colorStops[0].red.constant = 0;
    EXPECT_EQ(params[41].gradient.colorStops[0].red.constant, 1);
    EXPECT_TRUE(kvr::project::MakeEffect(kvr::project::EffectType::ParticleSystem, 1).params == params);
}

TEST(ParticleParams, BuiltGradientsNumberColourStopsBeforeOpacityStops) {
    const auto g = kvr::project::BuildGradient({{0, 1, 0, 0}, {50, 0, 1, 0}, {100, 0, 0, 1}}, {{20, 80}},
                                               kvr::project::GradientSpace::Oklab);
    EXPECT_EQ(kvr::project::GradientStopIds(g), (std::vector<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(g.colorStops[1].offset.constant, 50);
    EXPECT_EQ(g.colorStops[1].green.constant, 1);
    EXPECT_EQ(g.colorStops[2].midpoint.constant, 50);
    EXPECT_EQ(g.opacityStops[0].alpha.constant, 80);
    EXPECT_TRUE(g.dither);
    EXPECT_EQ(g.scale.constant, 100);
}

}  // namespace
