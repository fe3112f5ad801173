#include <gtest/gtest.h>

#include <string>

#include "editor/project/file/DocumentRecords.h"
#include "testing/JsonTesting.h"

namespace {

using kvr::project::Motion;
using kvr::project::ScaleFilter;
using kvr::project::ScaleMode;
using kvr::project::UvTransform;
using kvr::project::UvWrap;
using kvr::testing::ParseJson;
using kvr::testing::RefusalOf;
using vy::platform::Json;

// Equality of the stored form, which the model does not define for a whole motion.
std::string Written(const Motion& motion) {
    return kvr::project::MotionJson(motion).Write();
}

// The default motion's object with one member set.
Json DefaultWith(const char* key, const Json& value) {
    return kvr::project::MotionJson(Motion{}).Set(key, value);
}

std::string Refusal(const Json& value) {
    Motion motion;
    motion.rotation = vy::Curve{33, {}};
    std::string message;
    if (kvr::project::ReadMotion(value, &motion, &message)) return {};
    EXPECT_EQ(motion.rotation.constant, 33) << "a refused read changed its output";
    return message;
}

TEST(MotionRecords, AFullMotionSurvivesARoundTrip) {
    Motion motion;
    motion.positionX.SetKey(0, 100, vy::Interpolation::Bezier);
    motion.positionX.SetKey(50, 300, vy::Interpolation::Linear);
    motion.positionSpatial = {{0, kvr::project::SpatialInterpolation::ContinuousBezier, 1.5, -2, 3, 4},
                              {50, kvr::project::SpatialInterpolation::AutoBezier, 0, 0, 0, 0}};
    motion.positionSpatialAspect = 1.7777;
    motion.scale = vy::Curve{50, {}};
    motion.uniformScale = false;
    motion.scaleMode = ScaleMode::AspectFill;
    motion.scaleFilter = ScaleFilter::Sharp;
    motion.background = {0.1f, 0.2f, 0.3f, 0.5f};
    motion.anchorY = vy::Curve{-20, {}};
    motion.uv.enabled = true;
    motion.uv.wrap = UvWrap::Transparent;
    motion.uv.tileU = vy::Curve{2, {}};
    Motion read;
    std::string message;
    ASSERT_TRUE(kvr::project::ReadMotion(ParseJson(Written(motion)), &read, &message)) << message;
    EXPECT_EQ(Written(read), Written(motion));
    EXPECT_EQ(read.positionSpatial.size(), 2u);
    EXPECT_EQ(read.uv.wrap, UvWrap::Transparent);
}

TEST(MotionRecords, DefaultsAreLeftOutAndReadBackTheSame) {
    const Json written = kvr::project::MotionJson(Motion{});
    for (const char* key :
         {"positionSpatialAspect", "positionSpatial", "scaleMode", "scaleFilter", "background", "uv"})
        EXPECT_FALSE(written.Has(key)) << key;
    Motion clear;
    clear.background = {1, 1, 1, 0};
    EXPECT_FALSE(kvr::project::MotionJson(clear).Has("background"));
    Motion read;
    read.background = {1, 0, 0, 1};
    ASSERT_TRUE(kvr::project::ReadMotion(written, &read, nullptr));
    EXPECT_EQ(read.background.a, 0);
    EXPECT_TRUE(read.uv.IsDefault());
}

TEST(MotionRecords, RefusalsNameTheFirstFailingCheck) {
    const std::string aspect = "Motion spatial coordinate aspect must be positive and finite.";
    const std::string order = "Spatial Position keys must have unique increasing times.";
    Json withoutAnchorY = Json::MakeObject();
    const Json defaults = kvr::project::MotionJson(Motion{});
    for (const auto& [key, value] : defaults.AsObject()) {
        if (key != "anchorY") withoutAnchorY.Set(key, value);
    }
    struct Case {
        const char* label;
        Json value;
        std::string message;
    };
    const Case cases[] = {
        {"not an object", Json(3), "Expected a motion object."},
        {"aspect 0", DefaultWith("positionSpatialAspect", 0), aspect},
        {"aspect -1", DefaultWith("positionSpatialAspect", -1), aspect},
        {"aspect as text", DefaultWith("positionSpatialAspect", "2"), ""},
        {"a tiny aspect", DefaultWith("positionSpatialAspect", 1e-300), ""},
        {"no anchorY", withoutAnchorY, "Expected a curve object."},
        {"spatial keys of another kind", DefaultWith("positionSpatial", Json::MakeObject()),
         "Motion positionSpatial must be an array."},
        {"null spatial keys", DefaultWith("positionSpatial", Json()),
         "Motion positionSpatial must be an array."},
        {"a spatial key that is no object", DefaultWith("positionSpatial", ParseJson("[1]")),
         "A spatial Position key is not an object."},
        {"an interpolation in the wrong case",
         DefaultWith("positionSpatial", ParseJson(R"([{"interpolation":"Bezier"}])")),
         "A spatial Position key has an unknown interpolation."},
        {"a key without interpolation", DefaultWith("positionSpatial", ParseJson(R"([{"time":4}])")), ""},
        {"times 0, 10, 10",
         DefaultWith("positionSpatial", ParseJson(R"([{"time":0},{"time":10},{"time":10}])")), order},
        {"times 10, 0", DefaultWith("positionSpatial", ParseJson(R"([{"time":10},{"time":0}])")), order},
        {"a repeated time with an unknown interpolation",
         DefaultWith("positionSpatial", ParseJson(R"([{"time":10},{"time":10,"interpolation":"x"}])")),
         "A spatial Position key has an unknown interpolation."},
        {"a background that does not read", DefaultWith("background", "red"), ""},
        {"a uv of another kind", DefaultWith("uv", Json(Json::Array{})), "Expected a UV transform object."},
        {"a uv curve that does not read", DefaultWith("uv", ParseJson(R"({"tileV":{"keys":3}})")),
         "Curve keys must be an array."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Refusal(c.value), c.message);
    }
}

TEST(MotionRecords, ScaleTokensReadAsTheirDefaultsWhenUnknown) {
    struct Case {
        const char* label;
        Json mode;
        Json filter;
        ScaleMode expectedMode;
        ScaleFilter expectedFilter;
    };
    const Case cases[] = {
        {"known", "aspectFit", "sharp", ScaleMode::AspectFit, ScaleFilter::Sharp},
        {"none and auto", "none", "auto", ScaleMode::None, ScaleFilter::Auto},
        {"other text", "fit", "SHARP", ScaleMode::None, ScaleFilter::Auto},
        {"numbers", 2, 1, ScaleMode::None, ScaleFilter::Auto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Motion read;
        ASSERT_TRUE(kvr::project::ReadMotion(DefaultWith("scaleMode", c.mode).Set("scaleFilter", c.filter),
                                             &read, nullptr));
        EXPECT_EQ(read.scaleMode, c.expectedMode);
        EXPECT_EQ(read.scaleFilter, c.expectedFilter);
    }
}

TEST(UvTransformRecords, MissingCurvesKeepTheIdentityAndUnknownWrapsRepeat) {
    struct Case {
        const char* label;
        std::string text;
        bool enabled;
        UvWrap wrap;
    };
    const Case cases[] = {
        {"empty", "{}", false, UvWrap::Repeat},
        {"enabled only", R"({"enabled":true})", true, UvWrap::Repeat},
        {"mirror", R"({"wrap":"mirror"})", false, UvWrap::Mirror},
        {"edge", R"({"wrap":"edge"})", false, UvWrap::Edge},
        {"an unknown wrap", R"({"wrap":"Mirror"})", false, UvWrap::Repeat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UvTransform read;
        read.tileU = vy::Curve{3, {}};
        ASSERT_TRUE(kvr::project::ReadUvTransform(ParseJson(c.text), &read, nullptr));
        UvTransform expected;
        expected.enabled = c.enabled;
        expected.wrap = c.wrap;
        EXPECT_EQ(kvr::project::UvTransformJson(read).Write(),
                  kvr::project::UvTransformJson(expected).Write());
    }
    EXPECT_EQ(RefusalOf<UvTransform>(kvr::project::ReadUvTransform, ParseJson("null")),
              "Expected a UV transform object.");
}

}  // namespace
