#include "editor/project/Effect.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "editor/project/GraphicParameterValue.h"
#include "testing/ValueTesting.h"

namespace {

using kvr::project::DenoiseProfile;
using kvr::project::Effect;
using kvr::project::EffectAnimationValue;
using kvr::project::EffectParam;
using kvr::project::EffectParamKind;
using kvr::project::Gradient;
using kvr::project::GradientColorStop;
using kvr::project::GradientOpacityStop;
using kvr::project::TitleAnimation;
using kvr::testing::FieldChange;

constexpr int64_t kSecond = vy::kTicksPerSecond;

vy::Curve Keyed(double constant) {
    vy::Curve curve{constant, {}};
    curve.SetKey(0, 0, vy::Interpolation::Bezier);
    curve.SetKey(kSecond, 10, vy::Interpolation::Linear);
    return curve;
}

GradientColorStop ColorStop(uint64_t id, double offset) {
    GradientColorStop stop;
    stop.id = id;
    stop.offset = vy::Curve{offset, {}};
    stop.red = vy::Curve{1, {}};
    stop.midpoint = vy::Curve{50, {}};
    return stop;
}

Gradient SampleGradient() {
    Gradient g;
    g.colorStops = {ColorStop(1, 0), ColorStop(2, 100)};
    GradientOpacityStop opaque;
    opaque.id = 3;
    opaque.alpha = vy::Curve{100, {}};
    g.opacityStops = {opaque};
    return g;
}

EffectAnimationValue SharedAnimation(bool enabled) {
    auto animation = std::make_shared<TitleAnimation>();
    animation->enabled = enabled;
    return EffectAnimationValue(std::move(animation));
}

EffectParam SampleParam() {
    EffectParam p;
    p.name = L"Amount";
    p.kind = EffectParamKind::Number;
    p.value = Keyed(3);
    p.minimum = 0;
    p.maximum = 100;
    p.defaultValue = 50;
    p.step = 1;
    p.unit = L"Hz";
    p.options = {L"One", L"Two"};
    p.gradient = SampleGradient();
    p.text = L"label";
    p.animation = SharedAnimation(true);
    return p;
}

TEST(EffectParam, EqualityComparesEveryFieldAndTheCurveByItsKeys) {
    kvr::testing::ExpectEveryChangeBreaksEquality<EffectParam>(
        SampleParam(),
        {
            {"name", [](EffectParam& p) { p.name = L"Mix"; }},
            {"kind", [](EffectParam& p) { p.kind = EffectParamKind::Choice; }},
            {"value key handle", [](EffectParam& p) { p.value.keys[0].outHandleY = 0.1; }},
            {"value key count", [](EffectParam& p) { p.value.keys.pop_back(); }},
            {"minimum", [](EffectParam& p) { p.minimum = -1; }},
            {"maximum", [](EffectParam& p) { p.maximum = 99; }},
            {"default", [](EffectParam& p) { p.defaultValue = 49; }},
            {"extraValue", [](EffectParam& p) { p.extraValue = 1; }},
            {"extraFlag", [](EffectParam& p) { p.extraFlag = true; }},
            {"step", [](EffectParam& p) { p.step = 0.5; }},
            {"percent", [](EffectParam& p) { p.percent = true; }},
            {"degrees", [](EffectParam& p) { p.degrees = true; }},
            {"toggle", [](EffectParam& p) { p.toggle = true; }},
            {"unit", [](EffectParam& p) { p.unit = L"dB"; }},
            {"frequencyControl", [](EffectParam& p) { p.frequencyControl = true; }},
            {"angleControl", [](EffectParam& p) { p.angleControl = true; }},
            {"options", [](EffectParam& p) { p.options[1] = L"Three"; }},
            {"gradient", [](EffectParam& p) { p.gradient.dither = true; }},
            {"reference", [](EffectParam& p) { p.reference = 4; }},
            {"referenceScope", [](EffectParam& p) { p.referenceScope = 2; }},
            {"text", [](EffectParam& p) { p.text = L"other"; }},
            {"animation content", [](EffectParam& p) { p.animation = SharedAnimation(false); }},
            {"animation presence", [](EffectParam& p) { p.animation = EffectAnimationValue(); }},
        });
}

TEST(EffectParam, KeyedValuesWithDifferentConstantsAreEqual) {
    EffectParam a = SampleParam();
    EffectParam b = SampleParam();
    b.value.constant = 1234;
    EXPECT_TRUE(a == b);

    // Unkeyed values compare by their constants.
    a.value = vy::Curve{1, {}};
    b.value = vy::Curve{2, {}};
    EXPECT_FALSE(a == b);
}

TEST(EffectParam, AnimationsCompareByContentUnlessOneIsMissing) {
    EXPECT_TRUE(SharedAnimation(true) == SharedAnimation(true));
    EXPECT_FALSE(SharedAnimation(true) == SharedAnimation(false));
    EXPECT_FALSE(SharedAnimation(true) == EffectAnimationValue());
    EXPECT_FALSE(EffectAnimationValue() == SharedAnimation(true));
    EXPECT_TRUE(EffectAnimationValue() == EffectAnimationValue());
    const EffectAnimationValue one = SharedAnimation(false);
    const EffectAnimationValue same = one;
    EXPECT_EQ(same.get(), one.get());
    EXPECT_TRUE(same == one);
}

TEST(EffectParam, CopiesShareTheAnimationButNotTheRest) {
    const EffectParam first = SampleParam();
    EffectParam copy = first;
    EXPECT_EQ(copy.animation.get(), first.animation.get());
    copy.options.push_back(L"Extra");
    copy.value.keys[1].value = 20;
    copy.gradient.colorStops[0].red.constant = 0;
    EXPECT_EQ(first.options.size(), 2u);
    EXPECT_EQ(first.value.keys[1].value, 10);
    EXPECT_EQ(first.gradient.colorStops[0].red.constant, 1);

    EffectParam moved = std::move(copy);
    EXPECT_TRUE(copy.name.empty());
    EXPECT_TRUE(copy.options.empty());
    EXPECT_TRUE(copy.value.keys.empty());
    EXPECT_EQ(moved.options.size(), 3u);
}

TEST(Effect, CopiesShareTheDenoiseProfileUntilOneReplacesIt) {
    auto profile = std::make_shared<DenoiseProfile>();
    profile->sampleRate = 48000;
    profile->magnitude[256] = 0.25f;

    Effect first;
    first.id = 5;
    first.type = kvr::project::EffectType::Denoise;
    first.denoiseProfile = profile;
    first.params = {SampleParam()};

    Effect copy = first;
    EXPECT_EQ(copy.denoiseProfile.get(), first.denoiseProfile.get());

    auto replacement = std::make_shared<DenoiseProfile>(*copy.denoiseProfile);
    replacement->sampleRate = 44100;
    copy.denoiseProfile = replacement;
    EXPECT_EQ(first.denoiseProfile->sampleRate, 48000);
    EXPECT_EQ(copy.denoiseProfile->sampleRate, 44100);

    copy.params[0].name = L"Changed";
    EXPECT_EQ(first.params[0].name, L"Amount");
}

TEST(Effect, DefaultEffectIsAnEnabledTransformOverTheWholePicture) {
    const Effect e;
    EXPECT_EQ(e.id, 0u);
    EXPECT_EQ(e.type, kvr::project::EffectType::Transform);
    EXPECT_TRUE(e.enabled);
    EXPECT_TRUE(e.params.empty());
    EXPECT_EQ(e.denoiseProfile, nullptr);
    EXPECT_EQ(e.maskId, 0u);
    EXPECT_FALSE(e.maskInverted);
    EXPECT_EQ(static_cast<uint32_t>(kvr::project::EffectType::BackdropDrift), 46u);
}

TEST(Gradient, EqualityComparesGeometryAndStopsInOrder) {
    kvr::testing::ExpectEveryChangeBreaksEquality<Gradient>(
        SampleGradient(),
        {
            {"shape", [](Gradient& g) { g.shape = kvr::project::GradientShape::Diamond; }},
            {"repeat", [](Gradient& g) { g.repeat = kvr::project::GradientRepeat::Mirror; }},
            {"space", [](Gradient& g) { g.space = kvr::project::GradientSpace::Oklab; }},
            {"reverse", [](Gradient& g) { g.reverse = true; }},
            {"dither", [](Gradient& g) { g.dither = true; }},
            {"angle", [](Gradient& g) { g.angle.constant = 90; }},
            {"centerX", [](Gradient& g) { g.centerX.constant = 50; }},
            {"centerY", [](Gradient& g) { g.centerY.constant = 50; }},
            {"scale", [](Gradient& g) { g.scale.constant = 100; }},
            {"aspect", [](Gradient& g) { g.aspect.SetKey(0, 1, vy::Interpolation::Hold); }},
            {"stop order", [](Gradient& g) { std::swap(g.colorStops[0], g.colorStops[1]); }},
            {"color stop id", [](Gradient& g) { g.colorStops[0].id = 9; }},
            {"color stop offset", [](Gradient& g) { g.colorStops[0].offset.constant = 1; }},
            {"color stop red", [](Gradient& g) { g.colorStops[0].red.constant = 0.5; }},
            {"color stop green", [](Gradient& g) { g.colorStops[0].green.constant = 0.5; }},
            {"color stop blue", [](Gradient& g) { g.colorStops[0].blue.constant = 0.5; }},
            {"color stop midpoint", [](Gradient& g) { g.colorStops[0].midpoint.constant = 40; }},
            {"color stop interpolation",
             [](Gradient& g) {
                 g.colorStops[0].interpolation = kvr::project::GradientStopInterpolation::Hold;
             }},
            {"opacity stop id", [](Gradient& g) { g.opacityStops[0].id = 4; }},
            {"opacity stop offset", [](Gradient& g) { g.opacityStops[0].offset.constant = 5; }},
            {"opacity stop alpha", [](Gradient& g) { g.opacityStops[0].alpha.constant = 50; }},
            {"opacity stop midpoint", [](Gradient& g) { g.opacityStops[0].midpoint.constant = 5; }},
            {"opacity stop interpolation",
             [](Gradient& g) {
                 g.opacityStops[0].interpolation = kvr::project::GradientStopInterpolation::Smooth;
             }},
            {"opacity stop count", [](Gradient& g) { g.opacityStops.clear(); }},
        });
}

TEST(GraphicParameterValue, CopiesAreDeepAndMovesEmptyTheSource) {
    kvr::project::GraphicParameterValue first;
    first.type = kvr::project::GraphicParameterType::Color;
    first.text = L"A heading long enough to leave the small-string buffer";
    first.color.red = Keyed(1);
    first.sound = "whoosh-long-identifier-that-is-heap-allocated";

    kvr::project::GraphicParameterValue copy = first;
    copy.color.red.keys[0].value = 7;
    copy.text += L"!";
    EXPECT_EQ(first.color.red.keys[0].value, 0);
    EXPECT_EQ(first.text.back(), L'r');

    kvr::project::GraphicParameterValue moved = std::move(copy);
    EXPECT_TRUE(copy.text.empty());
    EXPECT_TRUE(copy.sound.empty());
    EXPECT_TRUE(copy.color.red.keys.empty());
    EXPECT_EQ(moved.color.red.keys.size(), 2u);
}

}  // namespace
