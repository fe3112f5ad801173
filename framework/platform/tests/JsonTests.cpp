#include "framework/platform/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace vy::platform {
namespace {

using Kind = Json::Kind;

TEST(Json, DefaultValueIsNullAndAnswersWithDefaults) {
    const Json value;
    EXPECT_TRUE(value.IsNull());
    EXPECT_EQ(value.Size(), 0u);
    EXPECT_FALSE(value.Has("a"));
    EXPECT_EQ(value.AsInt(7), 7);
    EXPECT_EQ(value.AsString("x"), "x");
    EXPECT_EQ(value.AsWide(L"w"), L"w");
    EXPECT_TRUE(value.AsBool(true));
    EXPECT_EQ(value.AsDouble(2.5), 2.5);
}

TEST(Json, ConstructorsPickTheKindFromTheArgumentType) {
    struct Case {
        const char* label;
        Json value;
        Kind kind;
    };
    const Case cases[] = {
        {"bool", Json(true), Kind::Bool},
        {"int", Json(-3), Kind::Int},
        {"short", Json(static_cast<short>(4)), Kind::Int},
        {"long long", Json(5LL), Kind::Int},
        {"unsigned", Json(3u), Kind::Uint},
        {"size_t", Json(size_t{9}), Kind::Uint},
        {"uint8", Json(uint8_t{9}), Kind::Uint},
        {"float", Json(1.5f), Kind::Double},
        {"double", Json(1.5), Kind::Double},
        {"string", Json(std::string("s")), Kind::String},
        {"C string", Json("s"), Kind::String},
        {"array", Json(Json::Array{1, 2}), Kind::Array},
        {"object", Json(Json::Object{{"a", 1}}), Kind::Object},
        {"MakeObject", Json::MakeObject(), Kind::Object},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.GetKind(), c.kind) << c.label;
    EXPECT_EQ(Json("abc").AsStringRef(), "abc");
    EXPECT_EQ(Json(uint8_t{200}).AsUint(0), 200u);
}

TEST(Json, IntegerReadsFollowTheConversionTable) {
    struct Case {
        const char* label;
        Json value;
        long long asInt;
        unsigned long long asUint;
    };
    constexpr long long kDef = -77;
    constexpr unsigned long long kUdef = 77;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"null", Json(), kDef, kUdef},
        {"true", Json(true), 1, 1},
        {"false", Json(false), 0, 0},
        {"signed 5", Json(5), 5, 5},
        {"signed -1", Json(-1), -1, kUdef},
        {"unsigned 2^63", Json(9223372036854775808ULL), kDef, 9223372036854775808ULL},
        {"unsigned 2^63-1", Json(9223372036854775807ULL), INT64_MAX, 9223372036854775807ULL},
        {"double 2.5", Json(2.5), 3, 3},
        {"double -2.5", Json(-2.5), -3, kUdef},
        {"double -0.4", Json(-0.4), 0, kUdef},
        {"double -0.3", Json(-0.3), 0, kUdef},
        {"double 0.49999999999999994", Json(0.49999999999999994), 1, 1},
        {"double 2^64", Json(18446744073709551616.0), INT64_MAX, UINT64_MAX},
        {"double 1e30", Json(1e30), INT64_MAX, kUdef},
        {"double -1e30", Json(-1e30), INT64_MIN, kUdef},
        {"double +inf", Json(inf), INT64_MAX, kUdef},
        {"double -inf", Json(-inf), INT64_MIN, kUdef},
        {"double NaN", Json(nan), 0, 0},
        {"string", Json("5"), kDef, kUdef},
        {"array", Json(Json::Array{1}), kDef, kUdef},
        {"object", Json::MakeObject(), kDef, kUdef},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.AsInt(kDef), c.asInt) << c.label;
        EXPECT_EQ(c.value.AsUint(kUdef), c.asUint) << c.label;
    }
}

TEST(Json, BoolAndDoubleReadsFollowTheConversionTable) {
    EXPECT_TRUE(Json(2).AsBool(false));
    EXPECT_FALSE(Json(0).AsBool(true));
    EXPECT_TRUE(Json(3u).AsBool(false));
    EXPECT_FALSE(Json(0u).AsBool(true));
    EXPECT_FALSE(Json(1.0).AsBool(false));  // doubles never read as bools
    EXPECT_TRUE(Json("true").AsBool(true));
    EXPECT_FALSE(Json("true").AsBool(false));

    EXPECT_EQ(Json(true).AsDouble(9), 1.0);
    EXPECT_EQ(Json(false).AsDouble(9), 0.0);
    EXPECT_EQ(Json(-4).AsDouble(9), -4.0);
    EXPECT_EQ(Json(18446744073709551615ULL).AsDouble(9), 18446744073709551616.0);
    EXPECT_EQ(Json("1.5").AsDouble(9), 9.0);
    EXPECT_EQ(Json().AsDouble(9), 9.0);
}

TEST(Json, StringReadsAnswerOnlyForStrings) {
    EXPECT_EQ(Json("abc").AsString("d"), "abc");
    EXPECT_EQ(Json(5).AsString("d"), "d");
    EXPECT_EQ(Json("h\xC3\xA9").AsWide(L"d"), L"h\u00e9");
    EXPECT_EQ(Json(true).AsWide(L"d"), L"d");
    // Invalid UTF-8 reads through the shared conversion, one replacement per bad byte.
    EXPECT_EQ(Json("a\xFF\xFE").AsWide(L""), L"a\uFFFD\uFFFD");
    EXPECT_EQ(&Json(5).AsStringRef(), &Json(true).AsStringRef());
    EXPECT_TRUE(Json(5).AsStringRef().empty());
}

TEST(Json, LookupsOnTheWrongKindReturnTheSharedNull) {
    const Json array(Json::Array{1, 2, 3});
    const Json object = Json::MakeObject().Set("a", 1);
    EXPECT_EQ(&array["a"], &Json::NullValue());
    EXPECT_EQ(&object[size_t{0}], &Json::NullValue());
    EXPECT_EQ(&array[size_t{3}], &Json::NullValue());
    EXPECT_EQ(array[size_t{2}].AsInt(0), 3);
    EXPECT_EQ(object["a"].AsInt(0), 1);
    EXPECT_EQ(&object["b"], &Json::NullValue());
    EXPECT_TRUE(Json::NullValue().IsNull());
}

TEST(Json, ChainedLookupsThroughMissingMembersGiveDefaults) {
    const Json document = Json::MakeObject().Set("other", 1);
    EXPECT_EQ(document["window"]["width"].AsInt(640), 640);
    EXPECT_EQ(document["window"][size_t{4}]["x"].AsString("none"), "none");
}

TEST(Json, ReferenceReadsOfOtherKindsAreTheSharedEmptyValues) {
    const Json number(1);
    EXPECT_TRUE(number.AsArray().empty());
    EXPECT_TRUE(number.AsObject().empty());
    EXPECT_EQ(&number.AsArray(), &Json("x").AsArray());
    EXPECT_EQ(&number.AsObject(), &Json("x").AsObject());
}

TEST(Json, SharedEmptyObjectIsOneValueWhenThreadsRaceToIt) {
    std::vector<const Json::Object*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &Json(static_cast<int>(i)).AsObject(); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Json::Object* object : seen) EXPECT_EQ(object, seen[0]);
}

TEST(Json, HasCountsMembersHoldingNull) {
    const Json object = Json::MakeObject().Set("n", Json());
    EXPECT_TRUE(object.Has("n"));
    EXPECT_FALSE(object.Has("m"));
    EXPECT_FALSE(Json(Json::Array{Json()}).Has("n"));
}

TEST(Json, SizeCountsOnlyMembersAndElements) {
    EXPECT_EQ(Json("abc").Size(), 0u);
    EXPECT_EQ(Json(Json::Array{1, 2, 3}).Size(), 3u);
    EXPECT_EQ(Json::MakeObject().Set("a", 1).Set("b", 2).Size(), 2u);
    EXPECT_EQ(Json(12).Size(), 0u);
}

TEST(Json, SetTurnsAnotherKindIntoAnObject) {
    Json value(Json::Array{1, 2});
    value.Set("k", 1);
    ASSERT_TRUE(value.IsObject());
    EXPECT_EQ(value.Size(), 1u);
    EXPECT_EQ(value["k"].AsInt(0), 1);

    Json text("abc");
    text.Set("k", "v");
    EXPECT_EQ(text.Write(0), R"({"k":"v"})");
}

TEST(Json, PushTurnsAnotherKindIntoAnArray) {
    Json value = Json::MakeObject().Set("a", 1);
    value.Push(1);
    ASSERT_TRUE(value.IsArray());
    EXPECT_EQ(value.Size(), 1u);
    EXPECT_EQ(value[size_t{0}].AsInt(0), 1);

    Json chained;
    chained.Push(1).Push("two").Push(Json());
    EXPECT_EQ(chained.Write(0), R"([1,"two",null])");
}

TEST(Json, SetOfAnExistingKeyReplacesItsValue) {
    Json value = Json::MakeObject().Set("a", 1).Set("a", "two");
    EXPECT_EQ(value.Size(), 1u);
    EXPECT_EQ(value["a"].AsString(""), "two");
}

TEST(Json, MembersIterateInByteOrderOfTheirKeys) {
    Json value = Json::MakeObject().Set("b", 1).Set("a", 2).Set("ab", 3).Set("\xC3\xA9", 4).Set("B", 5);
    std::vector<std::string> keys;
    for (const auto& [key, member] : value.AsObject()) keys.push_back(key);
    // Unsigned byte order: "B" (42) first, the two-byte key (C3) last.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "b", "\xC3\xA9"}));
}

TEST(Json, CopiesAreDeepAndIndependent) {
    Json original = Json::MakeObject().Set("list", Json(Json::Array{1, 2})).Set("name", "x");
    Json copy = original;
    copy.Set("name", "y");
    Json assigned;
    assigned = original;
    original.Set("list", 0);
    EXPECT_EQ(copy.Write(0), R"({"list":[1,2],"name":"y"})");
    EXPECT_EQ(assigned.Write(0), R"({"list":[1,2],"name":"x"})");
}

TEST(Json, AssignmentFromOwnMemberKeepsThatMember) {
    Json value = Json::MakeObject().Set("inner", Json::MakeObject().Set("a", Json(Json::Array{1, 2})));
    value = value["inner"];
    EXPECT_EQ(value.Write(0), R"({"a":[1,2]})");
    value = value;
    EXPECT_EQ(value.Write(0), R"({"a":[1,2]})");
    value = std::move(value);
    EXPECT_TRUE(value.IsObject());
}

TEST(Json, SetAndPushOfOwnCopyWork) {
    Json value = Json::MakeObject().Set("a", 1);
    value.Set("self", value);
    EXPECT_EQ(value.Write(0), R"({"a":1,"self":{"a":1}})");
    Json list(Json::Array{1});
    list.Push(list);
    EXPECT_EQ(list.Write(0), "[1,[1]]");
}

TEST(Json, MovedFromValuesStayUsable) {
    Json source = Json::MakeObject().Set("a", "text");
    Json target = std::move(source);
    EXPECT_EQ(target["a"].AsString(""), "text");
    source.Set("b", 2);  // NOLINT(bugprone-use-after-move): valid but unspecified, so usable
    EXPECT_EQ(source["b"].AsInt(0), 2);
    Json assigned;
    assigned = std::move(target);
    EXPECT_EQ(assigned["a"].AsString(""), "text");
    target.Push(1);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(target.Size(), 1u);
}

TEST(Json, DestroysDeepValuesBuiltInCode) {
    Json value;
    for (int i = 0; i < 2000; ++i) {
        Json outer;
        outer.Push(std::move(value));
        value = std::move(outer);
    }
    EXPECT_EQ(value.Size(), 1u);
}

}  // namespace
}  // namespace vy::platform
