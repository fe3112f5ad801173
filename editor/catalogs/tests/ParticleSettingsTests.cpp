#include "editor/catalogs/ParticleSettings.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <limits>
#include <vector>

namespace {

using kvr::project::BlendMode;
using kvr::project::EffectParam;
using kvr::project::ParticleEmitter;
using kvr::project::ParticleSettings;

std::vector<EffectParam> WithValue(const wchar_t* name, double value) {
    std::vector<EffectParam> params = kvr::project::ParticleSystemParams();
    for (EffectParam& p : params) {
        if (p.name == name) p.value.constant = value;
    }
    return params;
}

TEST(ParticleSettings, TheDefaultListAndAnEmptyOneResolveToTheDefaults) {
    const ParticleSettings defaults;
    const ParticleSettings empty = kvr::project::ResolveParticleSettings(std::vector<EffectParam>{}, 0);
    const ParticleSettings listed =
        kvr::project::ResolveParticleSettings(kvr::project::ParticleSystemParams(), 0);
    EXPECT_TRUE(empty == listed);
    ParticleSettings expected = defaults;
    expected.color = listed.color;
    EXPECT_TRUE(listed == expected);
    EXPECT_EQ(listed.emitter, ParticleEmitter::Rectangle);
    ASSERT_EQ(listed.color.colorStops.size(), 2u);
    EXPECT_EQ(listed.color.colorStops[1].red, 1);
    EXPECT_EQ(listed.color.opacityStops[1].alpha, 100);
}

TEST(ParticleSettings, ValuesAreRoundedClampedOrKeptAsTheFieldAsks) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const wchar_t* name;
        double value;
        std::function<void(const ParticleSettings&)> check;
    };
    const Case cases[] = {
        {L"Particles", 0.4, [](const ParticleSettings& s) { EXPECT_EQ(s.count, 0); }},
        {L"Particles", 2.5, [](const ParticleSettings& s) { EXPECT_EQ(s.count, 3); }},
        {L"Particles", 5000, [](const ParticleSettings& s) { EXPECT_EQ(s.count, 4000); }},
        {L"Particles", -3, [](const ParticleSettings& s) { EXPECT_EQ(s.count, 0); }},
        {L"Particles", nan, [](const ParticleSettings& s) { EXPECT_EQ(s.count, 220); }},
        {L"Emit", 1.5, [](const ParticleSettings& s) { EXPECT_EQ(s.emitMode, 2); }},
        {L"Emit", 7, [](const ParticleSettings& s) { EXPECT_EQ(s.emitMode, 2); }},
        {L"Emit", -0.6, [](const ParticleSettings& s) { EXPECT_EQ(s.emitMode, 0); }},
        {L"Emitter", nan,
         [](const ParticleSettings& s) { EXPECT_EQ(s.emitter, ParticleEmitter::Rectangle); }},
        {L"Life", 0, [](const ParticleSettings& s) { EXPECT_EQ(s.life, 0.01); }},
        {L"Aspect", 0.5, [](const ParticleSettings& s) { EXPECT_EQ(s.aspect, 1); }},
        {L"Turbulence Scale", 0, [](const ParticleSettings& s) { EXPECT_EQ(s.turbulenceScale, 0.01); }},
        {L"Life Variation", 120, [](const ParticleSettings& s) { EXPECT_EQ(s.lifeVariation, 1); }},
        {L"Life Variation", -5, [](const ParticleSettings& s) { EXPECT_EQ(s.lifeVariation, 0); }},
        {L"Softness", 120, [](const ParticleSettings& s) { EXPECT_EQ(s.softness, 100); }},
        {L"Opacity", 120, [](const ParticleSettings& s) { EXPECT_EQ(s.opacity, 100); }},
        {L"Emitter Width", -20, [](const ParticleSettings& s) { EXPECT_EQ(s.emitterWidth, -20); }},
        {L"Seed", 4.7, [](const ParticleSettings& s) { EXPECT_EQ(s.seed, 4.7); }},
        {L"Align to Motion", 0.49, [](const ParticleSettings& s) { EXPECT_FALSE(s.alignToMotion); }},
        {L"Align to Motion", 0.5, [](const ParticleSettings& s) { EXPECT_TRUE(s.alignToMotion); }},
        {L"Blend Mode", 12, [](const ParticleSettings& s) { EXPECT_EQ(s.blendMode, BlendMode::Add); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)) + " " + std::to_string(c.value));
        c.check(kvr::project::ResolveParticleSettings(WithValue(c.name, c.value), 0));
    }
}

TEST(ParticleSettings, KeyframesAndTheColourGradientFollowTheTime) {
    kvr::project::Effect effect;
    effect.params = kvr::project::ParticleSystemParams();
    effect.params[0].value.SetKey(0, 100, vy::Interpolation::Linear);
    effect.params[0].value.SetKey(1000, 300, vy::Interpolation::Linear);
    effect.params[41].gradient.colorStops[0].red.SetKey(0, 1, vy::Interpolation::Linear);
    effect.params[41].gradient.colorStops[0].red.SetKey(1000, 0, vy::Interpolation::Linear);
    EXPECT_EQ(kvr::project::ResolveParticleSettings(effect, 0).count, 100);
    const ParticleSettings later = kvr::project::ResolveParticleSettings(effect, 500);
    EXPECT_EQ(later.count, 200);
    EXPECT_EQ(later.color.colorStops[0].red, 0.5);
    // A colour of another kind counts as missing.
    effect.params[41].kind = kvr::project::EffectParamKind::Number;
    EXPECT_EQ(kvr::project::ResolveParticleSettings(effect, 500).color.colorStops[0].red, 1);
}

TEST(ParticleSettings, TheInspectorHidesEmitterFieldsTheShapeDoesNotUse) {
    using E = ParticleEmitter;
    for (E e : {E::Point, E::Line, E::Rectangle, E::Ellipse, E::Ring}) {
        const bool area = e == E::Rectangle || e == E::Ellipse || e == E::Ring;
        EXPECT_EQ(kvr::project::ParticleInspectorShowsParam(L"Emitter Height", e), area);
        EXPECT_EQ(kvr::project::ParticleInspectorShowsParam(L"Emitter Width", e), e != E::Point);
        EXPECT_EQ(kvr::project::ParticleInspectorShowsParam(L"Emitter Angle", e), e != E::Point);
        EXPECT_TRUE(kvr::project::ParticleInspectorShowsParam(L"Speed", e));
    }
    for (std::uint32_t m = 0; m <= 15; ++m) {
        EXPECT_EQ(kvr::project::ParticlePlateIsAdditive(static_cast<BlendMode>(m)),
                  m == 2 || m == 6 || m == 12)
            << m;
    }
}

}  // namespace
