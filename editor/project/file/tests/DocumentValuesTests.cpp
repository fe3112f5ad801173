#include "editor/project/file/DocumentValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "testing/JsonTesting.h"

namespace {

using kvr::project::ColorJson;
using kvr::project::CurveJson;
using kvr::project::RationalJson;
using kvr::testing::ParseJson;
using vy::platform::Json;

constexpr const char* kUntouchedMessage = "untouched";

TEST(DocumentIds, ReadAcceptRoundAndRefuseWithTheLabelledSentence) {
    struct Case {
        const char* label;
        Json value;
        bool ok;
        std::uint64_t id;  // or the message when refused
        const char* message;
    };
    const std::string negative = "A marker has a negative id, which is not an id.";
    const std::string outside = "A marker has an id outside the range a project can hold.";
    const Case cases[] = {
        {"a plain id", Json(std::uint64_t{42}), true, 42, nullptr},
        {"a signed id", Json(std::int64_t{42}), true, 42, nullptr},
        {"the largest id", Json(std::uint64_t{1} << 48), true, std::uint64_t{1} << 48, nullptr},
        {"a rounded number", Json(3.6), true, 4, nullptr},
        {"a string", Json("12"), true, 0, nullptr},
        {"null", Json(), true, 0, nullptr},
        {"an object", Json::MakeObject(), true, 0, nullptr},
        {"minus one", Json(std::int64_t{-1}), false, 0, negative.c_str()},
        {"a negative number", Json(-2.0), false, 0, negative.c_str()},
        {"one past the largest", Json((std::uint64_t{1} << 48) + 1), false, 0, outside.c_str()},
        {"the largest unsigned", Json(std::numeric_limits<std::uint64_t>::max()), false, 0, outside.c_str()},
        {"a huge number", Json(1e300), false, 0, outside.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::uint64_t id = 77;
        std::string message = kUntouchedMessage;
        EXPECT_EQ(kvr::project::ReadDocumentId(c.value, "marker", &id, &message), c.ok);
        EXPECT_EQ(id, c.ok ? c.id : 77u);
        EXPECT_EQ(message, c.ok ? kUntouchedMessage : c.message);
    }
    std::uint64_t id = 0;
    std::string message;
    EXPECT_FALSE(kvr::project::ReadDocumentId(Json(std::int64_t{-3}), "track", &id, &message));
    EXPECT_EQ(message, "A track has a negative id, which is not an id.");
}

vy::Curve Keyed(double constant, std::initializer_list<vy::Keyframe> keys) {
    vy::Curve curve{constant, {}};
    for (const vy::Keyframe& key : keys) curve.SetKey(key);
    return curve;
}

TEST(CurveRecords, ReadAsWrittenOrRefuseLeavingTheCurve) {
    vy::Keyframe bezier{10, 2.5, vy::Interpolation::Bezier, 0.1, 0.2, 0.3, 0.4};
    vy::Keyframe hold{-5, 1, vy::Interpolation::Hold};
    struct Case {
        const char* label;
        std::string text;
        const char* message;  // null when the read succeeds
        vy::Curve expected;
    };
    const Case cases[] = {
        {"a constant alone", R"({"constant":5})", nullptr, vy::Curve{5, {}}},
        {"null keys", R"({"constant":5,"keys":null})", nullptr, vy::Curve{5, {}}},
        {"an empty object", "{}", nullptr, vy::Curve{0, {}}},
        {"a key with defaults", R"({"keys":[{"time":3,"value":1}]})", nullptr,
         Keyed(0, {{3, 1, vy::Interpolation::Linear}})},
        {"an interpolation that is not a string reads as linear",
         R"({"keys":[{"time":3,"value":1,"interpolation":2}]})", nullptr,
         Keyed(0, {{3, 1, vy::Interpolation::Linear}})},
        {"equal times keep the later key",
         R"({"keys":[{"time":10,"value":1},{"time":0},{"time":10,"value":9}]})", nullptr,
         Keyed(0, {{0, 0}, {10, 9}})},
        {"keys of each interpolation",
         R"({"constant":1,"keys":[{"time":10,"value":2.5,"interpolation":"bezier","outHandleX":0.1,"outHandleY":0.2,"inHandleX":0.3,"inHandleY":0.4},{"time":-5,"value":1,"interpolation":"hold"}]})",
         nullptr, Keyed(1, {bezier, hold})},
        {"not an object", "[]", "Expected a curve object.", {}},
        {"a number", "5", "Expected a curve object.", {}},
        {"keys as an object", R"({"keys":{}})", "Curve keys must be an array.", {}},
        {"a key that is a number", R"({"keys":[1]})", "A curve key is not an object.", {}},
        {"an interpolation in another case",
         R"({"keys":[{"interpolation":"Linear"}]})",
         "A curve key has an unknown interpolation.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const vy::Curve before = Keyed(-1, {{7, 7, vy::Interpolation::Hold}});
        vy::Curve curve = before;
        std::string message = kUntouchedMessage;
        EXPECT_EQ(kvr::project::ReadCurve(ParseJson(c.text), &curve, &message), c.message == nullptr);
        const vy::Curve& expected = c.message ? before : c.expected;
        EXPECT_EQ(CurveJson(curve).Write(), CurveJson(expected).Write());
        EXPECT_EQ(curve.constant, expected.constant);
        EXPECT_EQ(message, c.message ? c.message : kUntouchedMessage);
    }
}

TEST(CurveRecords, NonFiniteNumbersAndANullTargetAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    Json key = Json::MakeObject();
    key.Set("outHandleY", std::nan(""));
    Json keyed = Json::MakeObject();
    keyed.Set("keys", Json(Json::Array{key}));
    struct Case {
        const char* label;
        Json value;
        vy::Curve* target;
        const char* message;
    };
    vy::Curve curve{3, {}};
    const Case cases[] = {
        {"an infinite constant", Json::MakeObject().Set("constant", inf), &curve,
         "A curve constant is not finite."},
        {"a NaN handle", keyed, &curve, "A curve key contains a non-finite value."},
        {"no target", Json::MakeObject(), nullptr, "Expected a curve object."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string message;
        EXPECT_FALSE(kvr::project::ReadCurve(c.value, c.target, &message));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(curve.constant, 3);
        EXPECT_TRUE(curve.keys.empty());
    }
}

TEST(CurveRecords, WrittenCurvesListEveryMemberAndReadBackEqual) {
    const vy::Curve curve =
        Keyed(2, {{0, 1, vy::Interpolation::Hold}, {5, 3, vy::Interpolation::Bezier, 0.5}});
    const Json json = CurveJson(curve);
    EXPECT_EQ(
        json.Write(),
        R"({"constant":2,"keys":[{"inHandleX":0.33000000000000002,"inHandleY":0,"interpolation":"hold",)"
        R"("outHandleX":0.33000000000000002,"outHandleY":0,"time":0,"value":1},{"inHandleX":)"
        R"(0.33000000000000002,"inHandleY":0,"interpolation":"bezier","outHandleX":0.5,"outHandleY":0,)"
        R"("time":5,"value":3}]})");
    EXPECT_EQ(CurveJson(vy::Curve{1.5, {}}).Write(), R"({"constant":1.5,"keys":[]})");
    vy::Curve read;
    ASSERT_TRUE(kvr::project::ReadCurve(ParseJson(json.Write()), &read, nullptr));
    EXPECT_EQ(CurveJson(read).Write(), json.Write());
    EXPECT_EQ(read.constant, 2);
}

TEST(ColorRecords, ReadClampedOrRefuseLeavingTheColor) {
    struct Case {
        const char* label;
        Json value;
        const char* message;
        vy::Color expected;
    };
    const Case cases[] = {
        {"an empty object", ParseJson("{}"), nullptr, {0, 0, 0, 1}},
        {"out-of-range components", ParseJson(R"({"r":2,"g":-1})"), nullptr, {1, 0, 0, 1}},
        {"all four", ParseJson(R"({"r":0.25,"g":0.5,"b":0.75,"a":0})"), nullptr, {0.25f, 0.5f, 0.75f, 0}},
        {"a string", Json("#ff0000"), "Expected a color object.", {}},
        {"a non-finite component",
         Json::MakeObject().Set("b", std::numeric_limits<double>::infinity()),
         "A color contains a non-finite component.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const vy::Color before{0.1f, 0.2f, 0.3f, 0.4f};
        vy::Color color = before;
        std::string message = kUntouchedMessage;
        EXPECT_EQ(kvr::project::ReadColor(c.value, &color, &message), c.message == nullptr);
        EXPECT_EQ(color, c.message ? before : c.expected);
        EXPECT_EQ(message, c.message ? c.message : kUntouchedMessage);
    }
    EXPECT_EQ(ColorJson({1, 0.5f, 0, 0.25f}).Write(), R"({"a":0.25,"b":0,"g":0.5,"r":1})");
}

TEST(RationalRecords, ReadReducedOrRefuseLeavingTheRational) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const char* outside = "A rational is outside the range a project can hold.";
    struct Case {
        const char* label;
        Json value;
        const char* message;
        vy::Rational expected;
    };
    const auto rational = [](Json num, Json den) {
        return Json::MakeObject().Set("num", num).Set("den", den);
    };
    const Case cases[] = {
        {"a broadcast rate", ParseJson(R"({"num":60000,"den":1001})"), nullptr, {60000, 1001}},
        {"a reducible rate", ParseJson(R"({"num":30,"den":2})"), nullptr, {15, 1}},
        {"a negative denominator", ParseJson(R"({"num":50,"den":-100})"), nullptr, {-1, 2}},
        {"both negative", ParseJson(R"({"num":-4,"den":-6})"), nullptr, {2, 3}},
        {"zero over seven", ParseJson(R"({"num":0,"den":7})"), nullptr, {0, 1}},
        {"zero over minus seven", ParseJson(R"({"num":0,"den":-7})"), nullptr, {0, 1}},
        {"an empty object", ParseJson("{}"), nullptr, {0, 1}},
        {"the largest numerator", rational(Json(kMax), Json(1)), nullptr, {kMax, 1}},
        {"the smallest numerator reducing", rational(Json(kMin), Json(2)), nullptr, {kMin / 2, 1}},
        {"the smallest over minus two", rational(Json(kMin), Json(-2)), nullptr, {std::int64_t{1} << 62, 1}},
        {"the smallest over itself", rational(Json(kMin), Json(kMin)), nullptr, {1, 1}},
        {"a zero denominator", ParseJson(R"({"num":5,"den":0})"), "A rational denominator is zero.", {}},
        {"an array", ParseJson("[1,2]"), "Expected a rational object.", {}},
        {"the smallest numerator", rational(Json(kMin), Json(1)), outside, {}},
        {"the smallest numerator negated", rational(Json(kMin), Json(-1)), outside, {}},
        {"the smallest denominator", rational(Json(1), Json(kMin)), outside, {}},
        {"a huge negative number", rational(Json(-1e300), Json(1)), outside, {}},
        {"the smallest numerator as text", ParseJson(R"({"num":-9223372036854775808,"den":3})"), outside, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const vy::Rational before{24, 7};
        vy::Rational value = before;
        std::string message = kUntouchedMessage;
        EXPECT_EQ(kvr::project::ReadRational(c.value, &value, &message), c.message == nullptr);
        EXPECT_EQ(value, c.message ? before : c.expected);
        EXPECT_EQ(message, c.message ? c.message : kUntouchedMessage);
    }
    EXPECT_EQ(RationalJson({30, -2}).Write(), R"({"den":-2,"num":30})");
}

}  // namespace
