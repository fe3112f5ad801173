#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor/project/file/DocumentValues.h"
#include "testing/JsonTesting.h"

namespace {

using kvr::project::GraphicAuthoring;
using kvr::project::GraphicColor;
using kvr::project::GraphicParameterType;
using kvr::project::GraphicParameterValue;
using kvr::testing::ParseJson;
using vy::platform::Json;

constexpr const char* kUntouched = "untouched";

vy::Curve Keyed(double constant, std::int64_t time, double value) {
    vy::Curve curve{constant, {}};
    curve.SetKey(time, value, vy::Interpolation::Hold);
    return curve;
}

GraphicParameterValue OfType(GraphicParameterType type) {
    GraphicParameterValue value;
    value.type = type;
    return value;
}

TEST(GraphicParameterValues, EachTypeWritesOnlyItsKeysAndReadsBack) {
    GraphicParameterValue text = OfType(GraphicParameterType::Text);
    text.text = L"Größe";
    GraphicParameterValue number = OfType(GraphicParameterType::Number);
    number.number = Keyed(2, 10, 4);
    GraphicParameterValue color = OfType(GraphicParameterType::Color);
    color.color.green = Keyed(0.5, 3, 0.25);
    GraphicParameterValue toggle = OfType(GraphicParameterType::Toggle);
    toggle.toggle = true;
    GraphicParameterValue choice = OfType(GraphicParameterType::Choice);
    choice.choice = 3;
    GraphicParameterValue point = OfType(GraphicParameterType::Point);
    point.x = vy::Curve{-4, {}};
    point.y = Keyed(1, 0, 8);
    GraphicParameterValue sound = OfType(GraphicParameterType::Sound);
    sound.sound = "whoosh";
    GraphicParameterValue unsetMedia = OfType(GraphicParameterType::Media);
    unsetMedia.media.mediaId = 12;
    GraphicParameterValue media = unsetMedia;
    media.media.sourceIn = 0;
    media.media.sourceOut = 500;
    struct Case {
        const char* label;
        GraphicParameterValue value;
        std::string keys;  // the members written, in key order
    };
    const Case cases[] = {
        {"text", text, "text type"},
        {"number", number, "number type"},
        {"color", color, "color type"},
        {"toggle", toggle, "toggle type"},
        {"choice", choice, "choice type"},
        {"point", point, "type x y"},
        {"sound", sound, "sound type"},
        {"media without points", unsetMedia, "mediaId type"},
        {"media with points", media, "mediaId sourceIn sourceOut type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Json json = kvr::project::GraphicParameterValueJson(c.value);
        std::string keys;
        for (const auto& [key, member] : json.AsObject()) keys += (keys.empty() ? "" : " ") + key;
        EXPECT_EQ(keys, c.keys);
        GraphicParameterValue read;
        std::string message = kUntouched;
        ASSERT_TRUE(kvr::project::ReadGraphicParameterValue(ParseJson(json.Write()), &read, &message));
        EXPECT_EQ(message, kUntouched);
        EXPECT_TRUE(read == c.value);
        EXPECT_EQ(kvr::project::GraphicParameterValueJson(read).Write(), json.Write());
    }
    EXPECT_EQ(kvr::project::GraphicParameterValueJson(OfType(static_cast<GraphicParameterType>(8))).Write(),
              R"({"type":"text"})");
}

TEST(GraphicParameterValues, TolerantMembersReadAsDefaultsAndBrokenOnesAreRefused) {
    GraphicParameterValue onToggle = OfType(GraphicParameterType::Toggle);
    onToggle.toggle = true;
    GraphicParameterValue stringPoint = OfType(GraphicParameterType::Media);
    stringPoint.media.mediaId = 3;
    stringPoint.media.sourceOut = 9;
    GraphicParameterValue lowBits = OfType(GraphicParameterType::Choice);
    lowBits.choice = 5;
    struct Case {
        const char* label;
        std::string text;
        const char* message;  // null when read
        GraphicParameterValue expected;
    };
    const Case cases[] = {
        {"a toggle given as 1", R"({"type":"toggle","toggle":1})", nullptr, onToggle},
        {"a source point given as text", R"({"type":"media","mediaId":3,"sourceIn":"5","sourceOut":9})",
         nullptr, stringPoint},
        {"a choice past 32 bits", R"({"type":"choice","choice":4294967301})", nullptr, lowBits},
        {"keys of another type", R"({"type":"text","number":{"constant":4}})", nullptr,
         OfType(GraphicParameterType::Text)},
        {"not an object", R"("text")", "Expected a Graphic parameter value object.", {}},
        {"no type", R"({"text":"a"})", "A Graphic parameter value has an invalid type.", {}},
        {"a type in another case",
         R"({"type":"Color"})",
         "A Graphic parameter value has an invalid type.",
         {}},
        {"a number without its curve", R"({"type":"number"})", "Expected a curve object.", {}},
        {"a point without y", R"({"type":"point","x":{}})", "Expected a curve object.", {}},
        {"a colour given as text",
         R"({"type":"color","color":"#fff"})",
         "Expected a Graphic color object.",
         {}},
        {"a colour without alpha",
         R"({"type":"color","color":{"red":{},"green":{},"blue":{}}})",
         "Expected a curve object.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GraphicParameterValue before = OfType(GraphicParameterType::Sound);
        before.sound = "kept";
        GraphicParameterValue value = before;
        std::string message = kUntouched;
        EXPECT_EQ(kvr::project::ReadGraphicParameterValue(ParseJson(c.text), &value, &message),
                  c.message == nullptr);
        EXPECT_TRUE(value == (c.message ? before : c.expected));
        EXPECT_EQ(message, c.message ? c.message : kUntouched);
    }
}

TEST(GraphicColors, ChannelsRoundTripAndAFailedReadLeavesTheColor) {
    GraphicColor color;
    color.red = Keyed(0.2, 5, 0.9);
    color.alpha = vy::Curve{0.5, {}};
    const Json json = kvr::project::GraphicColorJson(color);
    GraphicColor read;
    ASSERT_TRUE(kvr::project::ReadGraphicColor(ParseJson(json.Write()), &read, nullptr));
    EXPECT_EQ(kvr::project::GraphicColorJson(read).Write(), json.Write());
    EXPECT_EQ(read.red.constant, 0.2);

    Json broken = json;
    broken.Set("blue", Json::MakeObject().Set("keys", Json::MakeObject()));
    GraphicColor kept = color;
    std::string message;
    EXPECT_FALSE(kvr::project::ReadGraphicColor(broken, &kept, &message));
    EXPECT_EQ(message, "Curve keys must be an array.");
    EXPECT_EQ(kvr::project::GraphicColorJson(kept).Write(), json.Write());
}

GraphicAuthoring SampleAuthoring() {
    GraphicAuthoring a;
    a.layers = {{"title", 3, true}, {"plate", 0, false}};
    a.guides = {{kvr::project::GraphicGuideOrientation::Horizontal, 540.5},
                {kvr::project::GraphicGuideOrientation::Vertical, 12}};
    a.grid = {true, true, 24.0, 4};
    a.onion = {true, true, 3, 5, 96};
    a.matchPoints = {{"path", L"Ecke", 0, 48, 1.5, 2.5, 3.5, 4.5}};
    a.guideLinks = {{"guide", "title"}};
    return a;
}

TEST(GraphicAuthoringRecords, RoundTripAndOmitAnUnsetAnchor) {
    const GraphicAuthoring a = SampleAuthoring();
    GraphicAuthoring read;
    ASSERT_TRUE(kvr::project::ReadGraphicAuthoring(ParseJson(kvr::project::GraphicAuthoringJson(a).Write()),
                                                   &read, nullptr));
    EXPECT_TRUE(read == a);

    GraphicAuthoring unset = a;
    unset.onion.anchor.reset();
    const Json json = kvr::project::GraphicAuthoringJson(unset);
    EXPECT_FALSE(json["onion"].Has("anchor"));
    ASSERT_TRUE(kvr::project::ReadGraphicAuthoring(json, &read, nullptr));
    EXPECT_TRUE(read == unset);

    ASSERT_TRUE(kvr::project::ReadGraphicAuthoring(ParseJson("{}"), &read, nullptr));
    EXPECT_TRUE(read.Empty());
}

TEST(GraphicAuthoringRecords, ReadsClampAndRefusalsLeaveTheTarget) {
    const auto withLayerColor = [](std::int32_t color) {
        GraphicAuthoring a;
        a.layers = {{"n", color, false}};
        return a;
    };
    const auto withGrid = [](std::int64_t majorEvery) {
        GraphicAuthoring a;
        a.grid.majorEvery = majorEvery;
        return a;
    };
    const auto withOnion = [](std::int32_t before, std::int32_t after) {
        GraphicAuthoring a;
        a.onion.framesBefore = before;
        a.onion.framesAfter = after;
        return a;
    };
    GraphicAuthoring guide;
    guide.guides = {{kvr::project::GraphicGuideOrientation::Vertical, 7}};
    struct Case {
        const char* label;
        std::string text;
        const char* message;
        GraphicAuthoring expected;
    };
    const char* invalid = "A Graphic definition's authoring state is invalid.";
    const char* badGuide = "A Graphic ruler guide is invalid.";
    const Case cases[] = {
        {"a layer colour past the swatches", R"({"layers":[{"nodeId":"n","color":12}]})", nullptr,
         withLayerColor(0)},
        {"a negative layer colour", R"({"layers":[{"nodeId":"n","color":-3}]})", nullptr, withLayerColor(0)},
        {"the last swatch", R"({"layers":[{"nodeId":"n","color":9}]})", nullptr, withLayerColor(9)},
        {"a huge major interval", R"({"grid":{"majorEvery":250000}})", nullptr, withGrid(100000)},
        {"a negative major interval", R"({"grid":{"majorEvery":-7}})", nullptr, withGrid(-1)},
        {"huge onion counts", R"({"onion":{"framesBefore":2000000,"framesAfter":-2}})", nullptr,
         withOnion(1000000, -1)},
        {"a guide with an integer position", R"({"guides":[{"orientation":"vertical","position":7}]})",
         nullptr, guide},
        {"not an object", "[]", invalid, {}},
        {"a grid that is an array", R"({"grid":[],"layers":[1]})", invalid, {}},
        {"layers that are null", R"({"layers":null})", invalid, {}},
        {"an onion that is text", R"({"onion":"on"})", invalid, {}},
        {"a layer that is text", R"({"layers":["n"]})", "A Graphic layer's authoring state is invalid.", {}},
        {"a guide in another case", R"({"guides":[{"orientation":"Vertical","position":1}]})", badGuide, {}},
        {"a guide without position", R"({"guides":[{"orientation":"vertical"}]})", badGuide, {}},
        {"a guide with a text position",
         R"({"guides":[{"orientation":"horizontal","position":"1"}]})",
         badGuide,
         {}},
        {"a null anchor", R"({"onion":{"anchor":null}})", "A Graphic onion skin anchor is invalid.", {}},
        {"a match point that is a number", R"({"matchPoints":[4]})", "A Graphic Match Point is invalid.", {}},
        {"a guide link that is an array", R"({"guideLinks":[[]]})", "A Graphic guide link is invalid.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const GraphicAuthoring before = SampleAuthoring();
        GraphicAuthoring value = before;
        std::string message = kUntouched;
        EXPECT_EQ(kvr::project::ReadGraphicAuthoring(ParseJson(c.text), &value, &message),
                  c.message == nullptr);
        EXPECT_TRUE(value == (c.message ? before : c.expected));
        EXPECT_EQ(message, c.message ? c.message : kUntouched);
    }
}

}  // namespace
