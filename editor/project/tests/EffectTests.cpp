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
            {"gradient", [](EffectParam& p) { p.gradient.dither = false; }},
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

TEST(Effect, EqualityComparesEveryFieldAndProfilesByContent) {
    Effect base;
    base.id = 3;
    base.params = {SampleParam()};
    base.denoiseProfile = std::make_shared<DenoiseProfile>();
    kvr::testing::ExpectEveryChangeBreaksEquality<Effect>(
        base, {
                  {"id", [](Effect& e) { e.id = 4; }},
                  {"type", [](Effect& e) { e.type = kvr::project::EffectType::Denoise; }},
                  {"enabled", [](Effect& e) { e.enabled = false; }},
                  {"params", [](Effect& e) { e.params[0].name = L"Other"; }},
                  {"profile content",
                   [](Effect& e) {
                       auto other = std::make_shared<DenoiseProfile>();
                       other->magnitude[3] = 1;
                       e.denoiseProfile = other;
                   }},
                  {"profile presence", [](Effect& e) { e.denoiseProfile.reset(); }},
                  {"maskId", [](Effect& e) { e.maskId = 7; }},
                  {"maskInverted", [](Effect& e) { e.maskInverted = true; }},
              });
    Effect sameProfile = base;
    sameProfile.denoiseProfile = std::make_shared<DenoiseProfile>();
    EXPECT_TRUE(sameProfile == base);
}

TEST(Gradient, EqualityComparesGeometryAndStopsInOrder) {
    kvr::testing::ExpectEveryChangeBreaksEquality<Gradient>(
        SampleGradient(),
        {
            {"shape", [](Gradient& g) { g.shape = kvr::project::GradientShape::Diamond; }},
            {"repeat", [](Gradient& g) { g.repeat = kvr::project::GradientRepeat::Mirror; }},
            {"space", [](Gradient& g) { g.space = kvr::project::GradientSpace::Srgb; }},
            {"reverse", [](Gradient& g) { g.reverse = true; }},
            {"dither", [](Gradient& g) { g.dither = false; }},
            {"angle", [](Gradient& g) { g.angle.constant = 90; }},
            {"centerX", [](Gradient& g) { g.centerX.constant = 40; }},
            {"centerY", [](Gradient& g) { g.centerY.constant = 40; }},
            {"scale", [](Gradient& g) { g.scale.constant = 90; }},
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

namespace {

using kvr::project::EffectType;

EffectParam Named(const wchar_t* name, double value, EffectParamKind kind = EffectParamKind::Number) {
    EffectParam p;
    p.name = name;
    p.kind = kind;
    p.value = vy::Curve{value, {}};
    return p;
}

Effect WithParams(std::vector<EffectParam> params, EffectType type = EffectType::GaussianBlur) {
    Effect e;
    e.type = type;
    e.params = std::move(params);
    return e;
}

TEST(EffectFind, FormerNamesFindTheCurrentParameterAndExactNamesComeFirst) {
    const Effect renamed = WithParams({Named(L"Radius", 7), Named(L"Extend Edges", 1)});
    const Effect old = WithParams({Named(L"Blurriness", 3), Named(L"Radius", 7)});
    const Effect empty = WithParams({Named(L"", 2)});
    struct Case {
        const char* label;
        const Effect* effect;
        const wchar_t* name;
        const EffectParam* expected;
    };
    const Case cases[] = {
        {"former name", &renamed, L"Blurriness", &renamed.params[0]},
        {"current name", &renamed, L"Radius", &renamed.params[0]},
        {"another former name", &renamed, L"Repeat Edge Pixels", &renamed.params[1]},
        {"case matters", &renamed, L"radius", nullptr},
        {"missing", &renamed, L"Mix", nullptr},
        {"literal former name first", &old, L"Blurriness", &old.params[0]},
        {"current name after a literal former one", &old, L"Radius", &old.params[1]},
        {"empty name", &empty, L"", &empty.params[0]},
    };
    for (const Case& c : cases) EXPECT_EQ(c.effect->Find(c.name), c.expected) << c.label;

    Effect editable = renamed;
    editable.Find(L"Blurriness")->value.constant = 9;
    EXPECT_EQ(editable.Evaluate(L"Radius", 0), 9);
    EXPECT_EQ(editable.Evaluate(L"Missing", 0), 0);
    EXPECT_EQ(kvr::project::CanonicalEffectParamName(L"Edge Feather"), L"Softness");
    EXPECT_EQ(kvr::project::CanonicalEffectParamName(L"Spill Suppression"), L"Despill");
    EXPECT_EQ(kvr::project::CanonicalEffectParamName(L"Opacity"), L"Opacity");
}

TEST(EffectFind, EvaluateReadsTheCurveAtTheTime) {
    EffectParam keyed = Named(L"Opacity", 0);
    keyed.value = Keyed(0);
    const Effect e = WithParams({keyed});
    EXPECT_EQ(e.Evaluate(L"Opacity", 0), 0);
    EXPECT_EQ(e.Evaluate(L"Opacity", 2 * kSecond), 10);
}

TEST(EffectPath, PathsNameCurvesOfNumbersChoicesAndGradientStops) {
    EffectParam color = Named(L"Color", 0, EffectParamKind::Gradient);
    color.gradient = kvr::project::MakeFlatGradient(1, 0, 0);
    color.gradient.angle = vy::Curve{45, {}};
    EffectParam slashed = Named(L"In/Out", 4);
    Effect e = WithParams({Named(L"Radius", 3), Named(L"Shape", 2, EffectParamKind::Choice), color,
                           Named(L"Label", 0, EffectParamKind::Text), slashed});
    const Effect& read = e;
    struct Case {
        const char* label;
        const wchar_t* path;
        const vy::Curve* expected;
    };
    const Case cases[] = {
        {"number", L"Radius", &e.params[0].value},
        {"former name of a number", L"Blurriness", &e.params[0].value},
        {"choice", L"Shape", &e.params[1].value},
        {"gradient without a slash", L"Color", nullptr},
        {"text parameter", L"Label", nullptr},
        {"gradient geometry", L"Color/Angle", &e.params[2].gradient.angle},
        {"gradient stop channel", L"Color/Color Stop 2/Red", &e.params[2].gradient.colorStops[1].red},
        {"number head", L"Radius/Angle", nullptr},
        {"missing head", L"Fill/Angle", nullptr},
        {"missing parameter", L"Mix", nullptr},
        {"parameter named with a slash", L"In/Out", &e.params[4].value},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvr::project::ResolveEffectCurve(e, c.path), c.expected) << c.label;
        EXPECT_EQ(kvr::project::ResolveEffectCurve(read, c.path), c.expected) << c.label;
    }
    EXPECT_EQ(kvr::project::EvaluateEffectPath(e, L"Color/Angle", 0), 45);
    EXPECT_EQ(kvr::project::EvaluateEffectPath(e, L"Color/Color Stop 1/Red", 0), 1);
    EXPECT_EQ(kvr::project::EvaluateEffectPath(e, L"Color/Nothing", 0), 0);
}

std::vector<EffectType> Types(const std::vector<Effect>& effects) {
    std::vector<EffectType> types;
    for (const Effect& e : effects) types.push_back(e.type);
    return types;
}

TEST(EffectStack, InsertionGoesToTheEndOfTheEffectsProgramUnit) {
    struct Case {
        const char* label;
        std::vector<EffectType> stack;
        EffectType inserted;
        std::vector<EffectType> expected;
        std::size_t position;
    };
    const Case cases[] = {
        {"frame hold before pixels",
         {EffectType::Transform, EffectType::Border},
         EffectType::FrameHold,
         {EffectType::FrameHold, EffectType::Transform, EffectType::Border},
         0},
        {"gain last",
         {EffectType::Transform, EffectType::Border},
         EffectType::Gain,
         {EffectType::Transform, EffectType::Border, EffectType::Gain},
         2},
        {"slow shutter between",
         {EffectType::StepRate, EffectType::Transform},
         EffectType::SlowShutter,
         {EffectType::StepRate, EffectType::SlowShutter, EffectType::Transform},
         1},
        {"after its own unit",
         {EffectType::Transform, EffectType::Sharpen, EffectType::Follow},
         EffectType::GaussianBlur,
         {EffectType::Transform, EffectType::Sharpen, EffectType::GaussianBlur, EffectType::Follow},
         2},
        {"into an empty stack", {}, EffectType::Denoise, {EffectType::Denoise}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Effect> effects;
        for (EffectType t : c.stack) effects.push_back(WithParams({}, t));
        Effect added = WithParams({}, c.inserted);
        added.id = 99;
        EXPECT_EQ(kvr::project::InsertEffectAtProgramUnitEnd(effects, added), c.position) << c.label;
        EXPECT_EQ(Types(effects), c.expected) << c.label;
        EXPECT_EQ(effects[c.position].id, 99u) << c.label;
    }
}

TEST(CaptionEffect, TheSourceTrackIsTheCaptionsReference) {
    EffectParam track = Named(L"Source Track", 0, EffectParamKind::Reference);
    track.reference = 42;
    EXPECT_EQ(kvr::project::CaptionEffectSourceTrack(WithParams({track}, EffectType::Captions)), 42u);
    EXPECT_EQ(kvr::project::CaptionEffectSourceTrack(WithParams({track}, EffectType::Timecode)), 0u);
    EXPECT_EQ(kvr::project::CaptionEffectSourceTrack(WithParams({}, EffectType::Captions)), 0u);
}

}  // namespace
