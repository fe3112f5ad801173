#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "editor/project/file/DocumentValues.h"
#include "editor/project/file/ProjectFile.h"

namespace {

using kvr::project::Gradient;
using kvr::project::GradientToJson;
using vy::platform::Json;

vy::Curve Keyed(double constant, std::int64_t time, double value) {
    vy::Curve curve{constant, {}};
    curve.SetKey(time, value, vy::Interpolation::Bezier);
    return curve;
}

// Every member away from its default, so that a lost member shows in the written text.
Gradient Sample(std::size_t colorStops, std::size_t opacityStops) {
    Gradient g;
    g.shape = kvr::project::GradientShape::Diamond;
    g.repeat = kvr::project::GradientRepeat::Mirror;
    g.space = kvr::project::GradientSpace::Linear;
    g.reverse = true;
    g.dither = false;
    g.angle = Keyed(1, 100, 45);
    g.centerX = vy::Curve{40, {}};
    g.centerY = vy::Curve{60, {}};
    g.scale = vy::Curve{120, {}};
    g.aspect = vy::Curve{90, {}};
    std::uint64_t id = 1;
    for (std::size_t i = 0; i < colorStops; ++i) {
        kvr::project::GradientColorStop stop;
        stop.id = id++;
        stop.offset = Keyed(0, static_cast<std::int64_t>(i), 100.0 - static_cast<double>(i));
        stop.red = vy::Curve{0.5, {}};
        stop.green = vy::Curve{0.25, {}};
        stop.blue = vy::Curve{static_cast<double>(i) / 16, {}};
        stop.midpoint = vy::Curve{30, {}};
        stop.interpolation = static_cast<kvr::project::GradientStopInterpolation>(i % 3);
        g.colorStops.push_back(stop);
    }
    for (std::size_t i = 0; i < opacityStops; ++i) {
        kvr::project::GradientOpacityStop stop;
        stop.id = id++;
        stop.offset = vy::Curve{static_cast<double>(i), {}};
        stop.alpha = Keyed(50, 7, 80);
        stop.midpoint = vy::Curve{70, {}};
        stop.interpolation = static_cast<kvr::project::GradientStopInterpolation>((i + 1) % 3);
        g.opacityStops.push_back(stop);
    }
    return g;
}

Json Edited(const Gradient& g, const std::function<void(Json&)>& edit) {
    Json json = GradientToJson(g);
    edit(json);
    return json;
}

TEST(GradientRecords, FullListsRoundTripThroughTextInOrder) {
    const Gradient g = Sample(16, 16);
    const std::string text = GradientToJson(g).Write();
    Json parsed;
    ASSERT_TRUE(Json::Parse(text, &parsed));
    Gradient read;
    std::string message = "untouched";
    ASSERT_TRUE(kvr::project::GradientFromJson(parsed, &read, &message));
    EXPECT_EQ(message, "untouched");
    EXPECT_TRUE(read == g);
    EXPECT_EQ(GradientToJson(read).Write(), text);
    EXPECT_EQ(kvr::project::GradientJson(g).Write(), text);
}

TEST(GradientRecords, ValuesOutsideTheTokenTablesAreWrittenAsTheFallbacks) {
    Gradient g;
    g.shape = static_cast<kvr::project::GradientShape>(9);
    g.repeat = static_cast<kvr::project::GradientRepeat>(3);
    g.space = static_cast<kvr::project::GradientSpace>(7);
    kvr::project::GradientColorStop stop;
    stop.id = 4;
    stop.interpolation = static_cast<kvr::project::GradientStopInterpolation>(5);
    g.colorStops.push_back(stop);
    const Json json = GradientToJson(g);
    EXPECT_EQ(json["shape"].AsString(""), "linear");
    EXPECT_EQ(json["repeat"].AsString(""), "clamp");
    EXPECT_EQ(json["space"].AsString(""), "oklab");
    EXPECT_EQ(json["colorStops"][0]["interpolation"].AsString(""), "linear");
    EXPECT_EQ(json["opacityStops"].Write(), "[]");
}

TEST(GradientRecords, TolerantMembersReadAsTheirStartingValues) {
    const Gradient sample = Sample(2, 1);
    struct Case {
        const char* label;
        std::function<void(Json&)> edit;
        std::function<void(Gradient&)> expect;  // applied to the sample to give the expected gradient
    };
    const Case cases[] = {
        {"no tokens and no flags",
         [](Json& j) {
             Json trimmed = Json::MakeObject();
             for (const auto& [key, member] : j.AsObject()) {
                 if (key != "shape" && key != "repeat" && key != "space" && key != "reverse" &&
                     key != "dither")
                     trimmed.Set(key, member);
             }
             j = trimmed;
         },
         [](Gradient& g) {
             g.shape = kvr::project::GradientShape::Linear;
             g.repeat = kvr::project::GradientRepeat::Clamp;
             g.space = kvr::project::GradientSpace::Oklab;
             g.reverse = false;
             g.dither = true;
         }},
        {"a capitalised shape", [](Json& j) { j.Set("shape", "Radial"); },
         [](Gradient& g) { g.shape = kvr::project::GradientShape::Linear; }},
        {"an unknown stop interpolation",
         [](Json& j) {
             Json stops = j["colorStops"];
             Json stop = stops[1];
             stop.Set("interpolation", "Smooth");
             Json::Array list = stops.AsArray();
             list[1] = stop;
             j.Set("colorStops", Json(list));
         },
         [](Gradient& g) {
             g.colorStops[1].interpolation = kvr::project::GradientStopInterpolation::Linear;
         }},
        {"two empty stop lists",
         [](Json& j) { j.Set("colorStops", Json(Json::Array{})).Set("opacityStops", Json(Json::Array{})); },
         [](Gradient& g) {
             g.colorStops.clear();
             g.opacityStops.clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Gradient expected = sample;
        c.expect(expected);
        Gradient read;
        ASSERT_TRUE(kvr::project::GradientFromJson(Edited(sample, c.edit), &read, nullptr));
        EXPECT_EQ(GradientToJson(read).Write(), GradientToJson(expected).Write());
    }
}

Json WithStop(const Json& json, const char* list, std::size_t index, const char* key, Json value) {
    Json::Array stops = json[list].AsArray();
    Json stop = stops[index];
    if (value.IsNull()) {
        Json trimmed = Json::MakeObject();
        for (const auto& [k, member] : stop.AsObject()) {
            if (k != key) trimmed.Set(k, member);
        }
        stop = trimmed;
    } else {
        stop.Set(key, std::move(value));
    }
    stops[index] = stop;
    Json edited = json;
    edited.Set(list, Json(stops));
    return edited;
}

TEST(GradientRecords, BrokenRecordsAreRefusedWithTheirSentenceAndLeaveTheTarget) {
    const Json good = GradientToJson(Sample(2, 2));
    Json tooMany = GradientToJson(Sample(17, 0));
    Json sharedId = WithStop(good, "opacityStops", 0, "id", Json(std::uint64_t{1}));
    Json badGeometry = good;
    badGeometry.Set("centerY", Json("50"));
    Json missingArray = Json::MakeObject();
    for (const auto& [key, member] : good.AsObject()) {
        if (key != "opacityStops") missingArray.Set(key, member);
    }
    struct Case {
        const char* label;
        Json value;
        const char* message;
    };
    const Case cases[] = {
        {"not an object", Json(Json::Array{}), "Expected a gradient object."},
        {"a geometry curve of another kind", badGeometry, "A gradient has an invalid geometry curve."},
        {"a missing stop list", missingArray, "Gradient stops must be arrays."},
        {"a stop list that is an object",
         Edited(Sample(1, 1), [](Json& j) { j.Set("colorStops", Json::MakeObject()); }),
         "Gradient stops must be arrays."},
        {"a colour stop with id 0", WithStop(good, "colorStops", 1, "id", Json(0)),
         "A gradient color stop is invalid."},
        {"a colour stop without id", WithStop(good, "colorStops", 0, "id", Json()),
         "A gradient color stop is invalid."},
        {"a colour stop without red", WithStop(good, "colorStops", 0, "red", Json()),
         "A gradient color stop is invalid."},
        {"an opacity stop without alpha", WithStop(good, "opacityStops", 1, "alpha", Json()),
         "A gradient opacity stop is invalid."},
        {"an opacity stop with a negative id", WithStop(good, "opacityStops", 0, "id", Json(-4)),
         "A gradient opacity stop is invalid."},
        {"a colour and an opacity stop sharing an id", sharedId, "A gradient repeats a stop id."},
        {"seventeen colour stops", tooMany, "A gradient carries too many stops."},
    };
    const Gradient before = Sample(1, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Gradient g = before;
        std::string message;
        EXPECT_FALSE(kvr::project::GradientFromJson(c.value, &g, &message));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(GradientToJson(g).Write(), GradientToJson(before).Write());
    }
    std::string message;
    EXPECT_FALSE(kvr::project::GradientFromJson(good, nullptr, &message));
    EXPECT_EQ(message, "Expected a gradient object.");
}

TEST(GradientRecords, StopInterpolationTokensSetOnlyKnownValues) {
    using kvr::project::GradientStopInterpolation;
    struct Case {
        const char* token;
        GradientStopInterpolation expected;
    };
    const Case cases[] = {
        {"linear", GradientStopInterpolation::Linear}, {"smooth", GradientStopInterpolation::Smooth},
        {"hold", GradientStopInterpolation::Hold},     {"Hold", GradientStopInterpolation::Smooth},
        {"", GradientStopInterpolation::Smooth},
    };
    for (const Case& c : cases) {
        GradientStopInterpolation value = GradientStopInterpolation::Smooth;
        kvr::project::ReadStopInterpolation(c.token, &value);
        EXPECT_EQ(value, c.expected) << c.token;
    }
}

}  // namespace
