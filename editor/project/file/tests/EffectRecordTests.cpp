#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/project/MakeEffect.h"
#include "editor/project/file/DocumentRecords.h"
#include "editor/project/file/ProjectFile.h"
#include "framework/base/Text.h"
#include "testing/JsonTesting.h"

namespace {

using kvr::project::Effect;
using kvr::project::EffectParam;
using kvr::project::EffectParamKind;
using kvr::project::EffectType;
using kvr::testing::ParseJson;
using kvr::testing::RefusalOf;
using vy::platform::Json;

EffectParam ParamOf(const wchar_t* name, EffectParamKind kind) {
    EffectParam param = kvr::project::DefaultEffectParam(name);
    param.kind = kind;
    return param;
}

// One parameter of each kind, at its defaults.
std::vector<EffectParam> EveryKind() {
    return {ParamOf(L"Amount", EffectParamKind::Number),
            ParamOf(L"Mode", EffectParamKind::Choice),
            kvr::project::GradientOf(L"Ramp", kvr::project::MakeFlatGradient(0.2, 0.4, 0.6)),
            ParamOf(L"Track", EffectParamKind::Reference),
            ParamOf(L"Label", EffectParamKind::Text),
            ParamOf(L"Entrance", EffectParamKind::Animation)};
}

std::vector<EffectParam> ReadParams(const std::string& text) {
    std::vector<EffectParam> params = EveryKind();
    std::string message;
    EXPECT_TRUE(kvr::project::ReadGeneratedParams(ParseJson(text), &params, &message)) << message;
    return params;
}

std::string EffectRefusal(const std::string& text) {
    return RefusalOf<Effect>(kvr::project::ReadEffect, ParseJson(text));
}

std::string DenoiseWith(const std::string& profile) {
    return R"({"id":3,"type":"denoise","denoiseProfile":)" + profile + "}";
}

std::string Magnitudes(std::size_t count, const std::string& last) {
    std::string text = "[";
    for (std::size_t i = 0; i + 1 < count; ++i) text += "0.5,";
    return text + last + "]";
}

TEST(EffectRecords, ReadingStartsFromTheCatalogueAndUpdatesTheNamedParameters) {
    const Effect fresh = kvr::project::MakeEffect(EffectType::MusicVisualization, 8);
    ASSERT_FALSE(fresh.params.empty());
    Effect read;
    std::string message;
    ASSERT_TRUE(kvr::project::ReadEffect(
        ParseJson(R"({"id":8,"type":"musicVisualization","enabled":false,"maskId":4,"maskInverted":true,
                      "params":[{"name":"Gone","value":{"constant":9}},{"name":"Style","value":{"constant":2}}]})"),
        &read, &message))
        << message;
    Effect expected = fresh;
    expected.enabled = false;
    expected.maskId = 4;
    expected.maskInverted = true;
    expected.params[0].value = vy::Curve{2, {}};
    EXPECT_EQ(read, expected);
    Effect back;
    ASSERT_TRUE(kvr::project::ReadEffect(kvr::project::EffectJson(read), &back, nullptr));
    EXPECT_EQ(back, read);
    EXPECT_FALSE(kvr::project::EffectJson(fresh).Has("maskId"));
    EXPECT_FALSE(kvr::project::EffectJson(fresh).Has("maskInverted"));
}

TEST(EffectRecords, RefusalsNameTheFirstFailingCheck) {
    const std::string invalid = "The Denoise noise profile is invalid.";
    const std::string badValue = "The Denoise noise profile contains an invalid value.";
    struct Case {
        const char* label;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"not an object", "[]", "Expected an effect object."},
        {"a negative id", R"({"id":-1,"type":"denoise"})", "A effect has a negative id, which is not an id."},
        {"id 0", R"({"id":0,"type":"denoise"})", "An effect has an invalid id or type."},
        {"no type", R"({"id":2})", "An effect has an invalid id or type."},
        {"a type in the wrong case", R"({"id":2,"type":"Denoise"})", "An effect has an invalid id or type."},
        {"the film emulation key", R"({"id":2,"type":"filmEmulation"})", ""},
        {"params of another kind", R"({"id":2,"type":"denoise","params":{}})",
         "Effect parameters must be an array."},
        {"null params", R"({"id":2,"type":"denoise","params":null})", ""},
        {"a matched parameter without value",
         R"({"id":2,"type":"musicVisualization","params":[{"name":"Style"}]})", "Expected a curve object."},
        {"an unmatched parameter without value",
         R"({"id":2,"type":"musicVisualization","params":[{"name":"Nope"},7]})", ""},
        {"a profile at 8000 hertz",
         DenoiseWith(R"({"sampleRate":8000,"magnitude":)" + Magnitudes(257, "0") + "}"), ""},
        {"a profile at 384000 hertz",
         DenoiseWith(R"({"sampleRate":384000,"magnitude":)" + Magnitudes(257, "1000000") + "}"), ""},
        {"a profile at 7999 hertz",
         DenoiseWith(R"({"sampleRate":7999,"magnitude":)" + Magnitudes(257, "0") + "}"), invalid},
        {"a profile at 384001 hertz",
         DenoiseWith(R"({"sampleRate":384001,"magnitude":)" + Magnitudes(257, "0") + "}"), invalid},
        {"256 magnitudes", DenoiseWith(R"({"sampleRate":48000,"magnitude":)" + Magnitudes(256, "0") + "}"),
         invalid},
        {"a profile of another kind", DenoiseWith("3"), invalid},
        {"a negative magnitude",
         DenoiseWith(R"({"sampleRate":48000,"magnitude":)" + Magnitudes(257, "-0.5") + "}"), badValue},
        {"a huge magnitude",
         DenoiseWith(R"({"sampleRate":48000,"magnitude":)" + Magnitudes(257, "2000000") + "}"), badValue},
        {"a magnitude that is text",
         DenoiseWith(R"({"sampleRate":48000,"magnitude":)" + Magnitudes(257, "\"1\"") + "}"), badValue},
        {"a profile on another type", R"({"id":2,"type":"gain","denoiseProfile":{"sampleRate":1}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(EffectRefusal(c.text), c.message);
    }
}

TEST(EffectRecords, ANoiseProfileSurvivesARoundTripAndOnlyDenoiseKeepsOne) {
    Effect effect;
    std::string message;
    ASSERT_TRUE(kvr::project::ReadEffect(
        ParseJson(DenoiseWith(R"({"sampleRate":44100,"magnitude":)" + Magnitudes(257, "0.125") + "}")),
        &effect, &message))
        << message;
    ASSERT_TRUE(effect.denoiseProfile);
    EXPECT_EQ(effect.denoiseProfile->sampleRate, 44100);
    EXPECT_EQ(effect.denoiseProfile->magnitude[256], 0.125f);
    EXPECT_EQ(effect.denoiseProfile->magnitude[0], 0.5f);
    Effect back;
    ASSERT_TRUE(kvr::project::ReadEffect(kvr::project::EffectJson(effect), &back, nullptr));
    EXPECT_EQ(back, effect);

    ASSERT_TRUE(kvr::project::ReadEffect(
        ParseJson(R"({"id":2,"type":"gain","denoiseProfile":{"sampleRate":44100}})"), &effect, nullptr));
    EXPECT_FALSE(effect.denoiseProfile);
}

TEST(EffectRecords, OlderAnalogFinishNamesReadAsTheCurrentOnes) {
    const std::pair<const wchar_t*, const wchar_t*> renames[] = {{L"Film Type", L"Process"},
                                                                 {L"Stock", L"Response"},
                                                                 {L"Look", L"Tone"},
                                                                 {L"Camera Profile", L"Input Encoding"},
                                                                 {L"Print Brightness", L"Output Brightness"},
                                                                 {L"Response", L"Response"},
                                                                 {L"stock", L"stock"}};
    for (const auto& [former, current] : renames)
        EXPECT_EQ(kvr::project::CurrentAnalogFinishParamName(former), current) << vy::ToUtf8(former);
}

TEST(EffectParameterRecords, EveryKindSurvivesARoundTrip) {
    std::vector<EffectParam> params = EveryKind();
    params[0].value.SetKey(100, 3, vy::Interpolation::Bezier);
    params[1].value = vy::Curve{2, {}};
    params[2].gradient.angle = vy::Curve{45, {}};
    params[3].reference = 77;
    params[3].referenceScope = 5;
    params[3].text = L"Spur 2";
    params[4].text = L"Überschrift";
    kvr::project::TitleAnimation animation;
    animation.enabled = true;
    animation.preset = kvr::project::TitleAnimationPreset::WordPop;
    animation.end = 500;
    animation.entranceDuration = 500;
    params[5].animation =
        kvr::project::EffectAnimationValue(std::make_shared<const kvr::project::TitleAnimation>(animation));
    const std::vector<EffectParam> read = ReadParams(kvr::project::GeneratedParamsJson(params).Write());
    EXPECT_EQ(read, params);
    EXPECT_FALSE(read[5].animation.shared() == params[5].animation.shared())
        << "reading shares a new animation";
}

TEST(EffectParameterRecords, DiscreteValuesCarryOnlyTheKindSpecificMembers) {
    std::vector<EffectParam> params = EveryKind();
    params[3].reference = 12;
    params[4].text = L"Hi";
    struct Case {
        const char* label;
        const EffectParam& param;
        std::string written;
    };
    const Case cases[] = {
        {"number", params[0], "{}"},
        {"choice", params[1], "{}"},
        {"gradient", params[2], "{}"},
        {"reference", params[3], R"({"reference":12,"referenceName":"","referenceScope":0})"},
        {"text", params[4], R"({"text":"Hi"})"},
        {"animation without one", params[5], "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(kvr::project::SerializeEffectDiscreteValue(c.param).Write(), c.written);
    }
    EffectParam withAnimation = params[5];
    ASSERT_TRUE(kvr::project::DeserializeEffectDiscreteValue(ParseJson(R"({"animation":{"preset":"pop"}})"),
                                                             &withAnimation, nullptr));
    ASSERT_TRUE(withAnimation.animation);
    EXPECT_EQ(withAnimation.animation.get()->preset, kvr::project::TitleAnimationPreset::Pop);
    EXPECT_EQ(kvr::project::SerializeEffectDiscreteValue(withAnimation)["animation"]["preset"].AsString(""),
              "pop");

    std::string message = "untouched";
    EXPECT_FALSE(kvr::project::DeserializeEffectDiscreteValue(ParseJson("[]"), &params[4], &message));
    EXPECT_FALSE(kvr::project::DeserializeEffectDiscreteValue(ParseJson("{}"), nullptr, &message));
    EXPECT_EQ(message, "untouched");
}

TEST(EffectParameterRecords, KindSpecificMembersAreCheckedAndLeftAloneWhenAbsent) {
    const auto discrete = [](EffectParam* param, const std::string& text) {
        std::string message;
        return kvr::project::DeserializeEffectDiscreteValue(ParseJson(text), param, &message) ? std::string()
                                                                                              : message;
    };
    const std::string tooLong = "Effect text must be a string of at most 4096 bytes.";
    EffectParam text = ParamOf(L"Label", EffectParamKind::Text);
    text.text = L"kept";
    EXPECT_EQ(discrete(&text, "{}"), "");
    EXPECT_EQ(text.text, L"kept");
    EXPECT_EQ(discrete(&text, R"({"text":5})"), tooLong);
    EXPECT_EQ(discrete(&text, R"({"text":")" + std::string(4097, 'a') + "\"}"), tooLong);
    EXPECT_EQ(text.text, L"kept");
    // 2048 two-byte characters are 4096 bytes.
    std::string twoByte;
    for (int i = 0; i < 2048; ++i) twoByte += "\xC3\xA9";
    EXPECT_EQ(discrete(&text, R"({"text":")" + twoByte + "\"}"), "");
    EXPECT_EQ(text.text, std::wstring(2048, L'\u00E9'));
    EXPECT_EQ(discrete(&text, R"({"text":")" + std::string(4096, 'a') + "\"}"), "");

    EffectParam reference = ParamOf(L"Track", EffectParamKind::Reference);
    reference.reference = 3;
    reference.referenceScope = 4;
    reference.text = L"Name";
    EXPECT_EQ(discrete(&reference, R"({"referenceName":"other"})"), "");
    EXPECT_EQ(reference.text, L"Name");
    EXPECT_EQ(discrete(&reference, R"({"reference":9})"), "");
    EXPECT_EQ(reference.reference, 9u);
    EXPECT_EQ(reference.referenceScope, 4u);
    EXPECT_EQ(reference.text, L"");
    EXPECT_EQ(discrete(&reference, R"({"reference":1,"referenceScope":-2})"),
              "A effect reference scope has a negative id, which is not an id.");
    EXPECT_EQ(discrete(&reference, R"({"reference":281474976710657})"),
              "A effect reference has an id outside the range a project can hold.");
    EXPECT_EQ(reference.reference, 9u);

    EffectParam animation = ParamOf(L"Entrance", EffectParamKind::Animation);
    EXPECT_EQ(discrete(&animation, R"({"animation":3})"), "Expected a title animation object.");
    EXPECT_EQ(discrete(&animation, R"({"animation":{"begin":2194698240000000001}})"),
              "A title animation begin is outside the range a project can hold.");
    EXPECT_FALSE(animation.animation);
}

TEST(EffectParameterRecords, GeneratedListsMatchNamesExactlyAndKeepEarlierUpdates) {
    std::vector<EffectParam> params = EveryKind();
    std::string message;
    EXPECT_FALSE(kvr::project::ReadGeneratedParams(ParseJson("{}"), &params, &message));
    EXPECT_EQ(message, "Generated visual parameters must be an array.");
    EXPECT_FALSE(kvr::project::ReadGeneratedParams(
        ParseJson(R"([{"name":"Amount","value":{"constant":4}},{"name":"amount","value":{"constant":5}},
                      {"name":"Ramp","value":{},"gradient":{"shape":"radial"}}])"),
        &params, &message));
    EXPECT_EQ(message, "A gradient has an invalid geometry curve.");
    EXPECT_EQ(params[0].value.constant, 4);
    EXPECT_EQ(params[2].value.constant, 0);
}

TEST(EffectRecords, OnlyBackdropKeysNameABackdrop) {
    struct Case {
        const char* key;
        bool backdrop;
    };
    const Case cases[] = {{"gaussianBlur", false},
                          {"backdrop_drift", true},
                          {"backdrop_checker_odyssey", true},
                          {"filmEmulation", false},
                          {"Backdrop_drift", false}};
    for (const Case& c : cases) {
        EffectType type = EffectType::Transform;
        EXPECT_EQ(kvr::project::ReadBackdropType(c.key, &type), c.backdrop) << c.key;
        EXPECT_EQ(kvr::project::IsBackdropEffect(type), c.backdrop) << c.key;
    }
}

}  // namespace
