#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/platform/Json.h"

namespace vy::platform {
namespace {

using namespace std::string_literals;
using Kind = Json::Kind;

// The error text of a failed parse, or "parsed" when the text parsed.
std::string ParseError(std::string_view text, bool rejectDuplicateKeys = false) {
    Json value;
    std::string error;
    if (Json::Parse(text, &value, &error, {}, {}, rejectDuplicateKeys)) return "parsed";
    return error;
}

Json MustParse(std::string_view text) {
    Json value;
    std::string error;
    EXPECT_TRUE(Json::Parse(text, &value, &error)) << text << ": " << error;
    return value;
}

std::string Nested(int depth, std::string_view innermost) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(innermost) +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonParse, MalformedTextsFailWithTheMessageAndOffset) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"", "unexpected end of input at byte 0"},
        {"   ", "unexpected end of input at byte 3"},
        {"[1 2]", "expected , or ] in array at byte 3"},
        {R"({"a" 1})", "expected : after key at byte 5"},
        {R"({"a")", "expected : after key at byte 4"},
        {R"({"a":1,})", "expected a quoted key at byte 7"},
        {R"({"a":1,)", "expected a quoted key at byte 7"},
        {"{a:1}", "expected a quoted key at byte 1"},
        {"{", "expected a quoted key at byte 1"},
        {R"({"a":1 "b":2})", "expected , or } in object at byte 7"},
        {R"({"a":1)", "unterminated object at byte 6"},
        {R"({"a":)", "unexpected end of input at byte 5"},
        {"[1", "unterminated array at byte 2"},
        {"[1,", "unexpected end of input at byte 3"},
        {"[", "unexpected end of input at byte 1"},
        {"[1,]", "invalid number at byte 3"},
        {"tru", "expected true at byte 0"},
        {"trux", "expected true at byte 0"},
        {"[fals]", "expected false at byte 1"},
        {"nul", "expected null at byte 0"},
        {"true false", "trailing content at byte 5"},
        {"1x", "trailing content at byte 1"},
        {"{} x", "trailing content at byte 3"},
        {"01", "invalid number at byte 1"},
        {"-", "invalid number at byte 1"},
        {"-a", "invalid number at byte 1"},
        {"1.", "invalid number at byte 2"},
        {"1.e5", "invalid number at byte 2"},
        {".5", "invalid number at byte 0"},
        {"1e", "invalid number at byte 2"},
        {"1e+", "invalid number at byte 3"},
        {"+1", "invalid number at byte 0"},
        {"x", "invalid number at byte 0"},
        {"1e400", "number out of range at byte 5"},
        {"-1E400", "number out of range at byte 6"},
        {"[1" + std::string(400, '0') + "]", "number out of range at byte 402"},
        {R"("abc)", "unterminated string at byte 4"},
        {R"("abc\)", "unterminated escape at byte 5"},
        {R"("\x")", "unknown escape at byte 3"},
        {R"("\u12")", "bad \\u escape at byte 3"},
        {R"("\u12)", "bad \\u escape at byte 3"},
        {R"("\u12g4")", "bad \\u escape at byte 3"},
        {R"("\ud83d\u12")", "bad \\u escape at byte 9"},
        {R"({"a":1,"a":2})", "parsed"},
        {"\xEF\xBB\xBF[1,,2]", "invalid number at byte 3"},
        {"\xEF\xBB", "invalid number at byte 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseError(c.text), c.error) << c.text;
}

TEST(JsonParse, FailureLeavesTheTargetAndSuccessLeavesTheError) {
    Json value = Json::MakeObject().Set("keep", 1);
    std::string error = "before";
    EXPECT_FALSE(Json::Parse(R"({"a":[1,2,{"b":)", &value, &error));
    EXPECT_EQ(value.Write(0), R"({"keep":1})");
    error = "untouched";
    EXPECT_TRUE(Json::Parse("[true]", &value, &error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(value.Write(0), "[true]");
    EXPECT_FALSE(Json::Parse("1", nullptr, &error));
    EXPECT_EQ(error, "untouched");
    EXPECT_FALSE(Json::Parse("[", &value));  // a null error pointer is allowed
}

TEST(JsonParse, ByteOrderMarkIsSkipped) {
    const Json value = MustParse("\xEF\xBB\xBF{}");
    EXPECT_TRUE(value.IsObject());
    EXPECT_EQ(value.Size(), 0u);
    EXPECT_EQ(ParseError("\xEF\xBB\xBF"), "unexpected end of input at byte 0");
}

TEST(JsonParse, WhitespaceIsOnlySpaceTabLineFeedAndCarriageReturn) {
    EXPECT_EQ(MustParse(" \t\r\n[ 1 ,\t2 ]\r\n").Write(0), "[1,2]");
    EXPECT_EQ(MustParse("{ \"a\" : 1 , \"b\" :[ ] }").Write(0), R"({"a":1,"b":[]})");
    EXPECT_EQ(ParseError("\f1"), "invalid number at byte 0");
    EXPECT_EQ(ParseError("1\v"), "trailing content at byte 1");
}

TEST(JsonParse, IntegersTakeTheSignedKindWhenTheyFit) {
    struct Case {
        const char* text;
        Kind kind;
    };
    const Case cases[] = {
        {"0", Kind::Int},
        {"-0", Kind::Int},
        {"9223372036854775807", Kind::Int},
        {"-9223372036854775808", Kind::Int},
        {"9223372036854775808", Kind::Uint},
        {"18446744073709551615", Kind::Uint},
        {"18446744073709551616", Kind::Double},
        {"-9223372036854775809", Kind::Double},
        {"1.0", Kind::Double},
        {"1e2", Kind::Double},
        {"-0.0", Kind::Double},
    };
    for (const Case& c : cases) EXPECT_EQ(MustParse(c.text).GetKind(), c.kind) << c.text;
    EXPECT_EQ(MustParse("9223372036854775807").AsInt(0), INT64_MAX);
    EXPECT_EQ(MustParse("-9223372036854775808").AsInt(0), INT64_MIN);
    EXPECT_EQ(MustParse("9223372036854775808").AsUint(0), 9223372036854775808ULL);
    EXPECT_EQ(MustParse("18446744073709551616").AsDouble(0), 18446744073709551616.0);
    EXPECT_EQ(MustParse("-9223372036854775809").AsDouble(0), -9223372036854775809.0);
    EXPECT_EQ(MustParse("-0").AsInt(5), 0);
}

TEST(JsonParse, DoublesConvertTheWholeToken) {
    EXPECT_EQ(MustParse("1.5").AsDouble(0), 1.5);
    EXPECT_EQ(MustParse("-2.5E-3").AsDouble(0), -2.5e-3);
    EXPECT_EQ(MustParse("1e+2").AsDouble(0), 100.0);
    EXPECT_EQ(MustParse("0.1").AsDouble(0), 0.1);
    const double negativeZero = MustParse("-0.0").AsDouble(1);
    EXPECT_EQ(negativeZero, 0.0);
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_EQ(MustParse("1.7976931348623157e308").AsDouble(0), std::numeric_limits<double>::max());
}

TEST(JsonParse, StringEscapesDecode) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\ude00")", "\xEF\xBF\xBD"},
        {R"("\ud83dA")",
         "\xEF\xBF\xBD"
         "A"},
        {R"("\ud83d\u0041")", "\xEF\xBF\xBD"},
        {R"("\ud83d\n")", "\xEF\xBF\xBD\n"},
        {R"("\ud83d")", "\xEF\xBF\xBD"},
        {R"("\u0000")", "\0"s},
        {R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {"\"raw\ttab\x01\"", "raw\ttab\x01"},
        {"\"bad \xFF utf8\"", "bad \xFF utf8"},
    };
    for (const Case& c : cases) {
        const Json value = MustParse(c.text);
        EXPECT_TRUE(value.IsString()) << c.text;
        EXPECT_EQ(value.AsStringRef(), c.bytes) << c.text;
    }
}

TEST(JsonParse, LongStringsAreCopiedWhole) {
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "abc\\\"def" + std::to_string(i);
    const Json value = MustParse("\"" + body + "\"");
    std::string expected;
    for (int i = 0; i < 3000; ++i) expected += "abc\"def" + std::to_string(i);
    EXPECT_EQ(value.AsStringRef(), expected);
    const std::string plain(20000, 'x');
    EXPECT_EQ(MustParse("\"" + plain + "\"").AsStringRef(), plain);
}

TEST(JsonParse, NestingStopsAtOneHundredLevelsBelowTheOutermost) {
    EXPECT_EQ(ParseError(Nested(101, "")), "parsed");
    EXPECT_EQ(ParseError(Nested(102, "")), "nesting too deep at byte 101");
    EXPECT_EQ(ParseError(Nested(101, "1")), "nesting too deep at byte 101");
    EXPECT_EQ(ParseError(Nested(100, "1")), "parsed");
}

TEST(JsonParse, DuplicateKeysFailOnlyWhenRefused) {
    const std::string text = R"({"a":1,"a":2})";
    ASSERT_EQ(text.size(), 13u);
    EXPECT_EQ(ParseError(text, true), "duplicate object key at byte 10");
    const Json value = MustParse(text);
    EXPECT_EQ(value.Size(), 1u);
    EXPECT_EQ(value["a"].AsInt(0), 2);
    EXPECT_EQ(ParseError(R"({"a":1,"b":{"a":2}})", true), "parsed");
}

TEST(JsonParse, ParsedObjectsKeepKeyOrder) {
    EXPECT_EQ(MustParse(R"({"b":1,"a":{"z":1,"y":2},"ab":null})").Write(0),
              R"({"a":{"y":2,"z":1},"ab":null,"b":1})");
}

TEST(JsonParse, CancelThatStopsAtOnceFailsEveryText) {
    const std::function<bool()> cancel = [] { return true; };
    for (const char* text : {"", "1", "{}", "  [1, 2, 3]"}) {
        Json value;
        std::string error;
        EXPECT_FALSE(Json::Parse(text, &value, &error, cancel)) << text;
        EXPECT_EQ(error, "canceled at byte 0") << text;
    }
}

TEST(JsonParse, CancelIsPolledAboutOncePer4096Bytes) {
    std::string text = "[";
    while (text.size() < 100000) text += "12345678, \"some string value\", ";
    text += "0]";
    int calls = 0;
    const std::function<bool()> count = [&calls] {
        ++calls;
        return false;
    };
    Json value;
    ASSERT_TRUE(Json::Parse(text, &value, nullptr, count));
    EXPECT_GE(calls, static_cast<int>(text.size() / 4096));
    EXPECT_LE(calls, static_cast<int>(text.size() / 4096) + 2);

    // Stopping on the third call fails past the first 8192 bytes, at the poll position.
    calls = 0;
    const std::function<bool()> third = [&calls] { return ++calls == 3; };
    std::string error;
    ASSERT_FALSE(Json::Parse(text, &value, &error, third));
    ASSERT_EQ(error.rfind("canceled at byte ", 0), 0u) << error;
    const size_t offset = std::stoul(error.substr(std::strlen("canceled at byte ")));
    EXPECT_GE(offset, 8192u);
    EXPECT_LT(offset, 8300u);
}

TEST(JsonParse, CancelIsPolledInsideLongStringsAndNumbers) {
    for (const std::string& text : {"\"" + std::string(20000, 'a') + "\"", std::string(20000, '7')}) {
        int calls = 0;
        const std::function<bool()> cancel = [&calls] { return ++calls == 2; };
        Json value;
        std::string error;
        EXPECT_FALSE(Json::Parse(text, &value, &error, cancel));
        EXPECT_EQ(error.rfind("canceled at byte ", 0), 0u) << error;
    }
}

TEST(JsonParse, AdmissionRefusingEverythingFailsOnlyWhatClaimsMemory) {
    const std::function<bool(size_t)> refuse = [](size_t) { return false; };
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{}", "storage admission refused at byte 1"},
        {"[]", nullptr},
        {"1", nullptr},
        {"true", nullptr},
        {"\"short\"", nullptr},  // fits the string's first buffer
        {"[1]", "storage admission refused at byte 2"},
        {"1.5", "storage admission refused at byte 3"},
        {"\"a long string that does not fit\"", "storage admission refused at byte 1"},
    };
    for (const Case& c : cases) {
        Json value;
        std::string error;
        const bool parsed = Json::Parse(c.text, &value, &error, {}, refuse);
        EXPECT_EQ(parsed, c.error == nullptr) << c.text;
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error) << c.text;
        }
    }
}

TEST(JsonParse, AdmissionIsAskedForEachClaimInOrder) {
    std::vector<size_t> asked;
    const std::function<bool(size_t)> record = [&asked](size_t bytes) {
        asked.push_back(bytes);
        return true;
    };
    Json value;
    ASSERT_TRUE(Json::Parse(R"({"a":[1,2,3,4]})", &value, nullptr, {}, record));
    // Object, then the array's growth to 1, 2, 3 and 4 with an element each, then the member.
    const std::vector<size_t> expected = {64, 64, 32, 128, 32, 192, 32, 256, 32, 120};
    EXPECT_EQ(asked, expected);

    asked.clear();
    ASSERT_TRUE(Json::Parse("-12.5e1", &value, nullptr, {}, record));
    EXPECT_EQ(asked, std::vector<size_t>{16});

    // Forty plain bytes outgrow the first buffer (size + n), then an escape grows it by half.
    asked.clear();
    ASSERT_TRUE(Json::Parse("\"" + std::string(40, 'x') + "\\n\"", &value, nullptr, {}, record));
    EXPECT_EQ(asked, (std::vector<size_t>{41, 61}));
    EXPECT_EQ(value.AsStringRef(), std::string(40, 'x') + "\n");
}

TEST(JsonParse, AdmissionBoundsMemoryOfAHugeDocument) {
    std::string text = "[";
    for (int i = 0; i < 20000; ++i) text += "\"" + std::string(50, 'x') + "\",";
    text += "0]";
    size_t budget = 200000;
    const std::function<bool(size_t)> spend = [&budget](size_t bytes) {
        if (bytes > budget) return false;
        budget -= bytes;
        return true;
    };
    std::string error;
    Json value;
    EXPECT_FALSE(Json::Parse(text, &value, &error, {}, spend));
    EXPECT_EQ(error.rfind("storage admission refused at byte ", 0), 0u) << error;
    EXPECT_TRUE(value.IsNull());
}

TEST(JsonParse, AdmittedStringsAndArraysParseTheSameAsWithout) {
    const std::string text =
        R"({"list":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20],)"
        R"("text":"a rather long string with \"escapes\" \u00e9 and \ud83d\ude00 beyond the small buffer",)"
        R"("n":-1.25e3})";
    const std::function<bool(size_t)> allow = [](size_t) { return true; };
    Json admitted;
    ASSERT_TRUE(Json::Parse(text, &admitted, nullptr, {}, allow));
    EXPECT_EQ(admitted.Write(0), MustParse(text).Write(0));
}

TEST(JsonParse, EveryPrefixAndByteChangeEitherFailsCleanlyOrReadsBack) {
    const std::string text =
        "\xEF\xBB\xBF "
        "{\"a\":[1,-2.5e3,true,false,null,\"s\\n\\u00e9\\ud83d\\ude00\"],\"b\":{\"c\":{}},\"d\":-0}";
    const auto check = [](const std::string& candidate) {
        Json value;
        std::string error;
        if (!Json::Parse(candidate, &value, &error)) {
            EXPECT_NE(error.find(" at byte "), std::string::npos) << candidate;
            return;
        }
        const std::string written = value.Write(0);
        Json again;
        ASSERT_TRUE(Json::Parse(written, &again, &error)) << candidate << ": " << error;
        EXPECT_EQ(again.Write(0), written) << candidate;
    };
    for (size_t length = 0; length <= text.size(); ++length) check(text.substr(0, length));
    const char replacements[] = {'"', '\\', '{', '}', '[', ']', ',',  ':',
                                 '0', '-',  'e', '.', 'u', ' ', '\0', '\xFF'};
    for (size_t at = 0; at < text.size(); ++at) {
        for (char replacement : replacements) {
            std::string changed = text;
            changed[at] = replacement;
            check(changed);
        }
    }
}

TEST(JsonWrite, CompactTextHasNoWhitespace) {
    Json value = Json::MakeObject().Set("b", Json(Json::Array{true, Json()})).Set("a", "x");
    const std::string text = value.Write(0);
    EXPECT_EQ(text, R"({"a":"x","b":[true,null]})");
    EXPECT_EQ(text.size(), 25u);
    EXPECT_EQ(value.Write(-3), text);
}

TEST(JsonWrite, IndentedTextPutsEachMemberOnItsOwnLine) {
    Json value = Json::MakeObject().Set("a", Json(Json::Array{1, 2})).Set("b", Json::MakeObject());
    EXPECT_EQ(value.Write(2), "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {}\n}\n");
    EXPECT_EQ(Json::MakeObject().Write(2), "{}\n");
    EXPECT_EQ(Json(Json::Array{}).Write(4), "[]\n");
    EXPECT_EQ(Json(5).Write(2), "5\n");
    EXPECT_EQ(Json(Json::Array{Json(Json::Array{1})}).Write(1), "[\n [\n  1\n ]\n]\n");
}

TEST(JsonWrite, ScalarsUseTheirFixedForms) {
    struct Case {
        const char* label;
        Json value;
        const char* text;
    };
    const Case cases[] = {
        {"null", Json(), "null"},
        {"true", Json(true), "true"},
        {"false", Json(false), "false"},
        {"int min", Json(INT64_MIN), "-9223372036854775808"},
        {"uint max", Json(UINT64_MAX), "18446744073709551615"},
        {"0.1", Json(0.1), "0.10000000000000001"},
        {"0.8", Json(0.8), "0.80000000000000004"},
        {"100.0", Json(100.0), "100"},
        {"1e21", Json(1e21), "1e+21"},
        {"1e-7", Json(1e-7), "9.9999999999999995e-08"},
        {"-0.0", Json(-0.0), "-0"},
        {"1.5", Json(1.5), "1.5"},
        {"max", Json(std::numeric_limits<double>::max()), "1.7976931348623157e+308"},
        {"denormal", Json(5e-324), "4.9406564584124654e-324"},
        {"NaN", Json(std::nan("")), "0"},
        {"inf", Json(std::numeric_limits<double>::infinity()), "0"},
        {"float", Json(0.5f), "0.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.Write(0), c.text) << c.label;
}

TEST(JsonWrite, DoublesMatchThePrintfGeneralForm) {
    std::vector<double> samples = {0.0,
                                   1.0 / 3,
                                   2.0 / 3,
                                   123456789012345678.0,
                                   1e16,
                                   1e17,
                                   1e18,
                                   1e19,
                                   9.99e18,
                                   1.5e-5,
                                   1e-4,
                                   1e-5,
                                   1e-6,
                                   1e-7,
                                   0.999999e-6,
                                   3.14159,
                                   -2.75e100,
                                   1e300,
                                   6.02214076e23,
                                   0.001,
                                   12345.678,
                                   0.5,
                                   2.5,
                                   1e15 + 0.5,
                                   9007199254740993.0,
                                   18446744073709551616.0,
                                   99999999999999999.0};
    // Random bit patterns cover every exponent; random ratios cover the values documents hold.
    uint64_t state = 0x2545F4914F6CDD1DULL;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 100000; ++i) {
        const uint64_t bits = next();
        double fromBits;
        std::memcpy(&fromBits, &bits, sizeof fromBits);
        if (std::isfinite(fromBits)) samples.push_back(fromBits);
        const double scale = std::pow(10.0, static_cast<int>(next() % 50) - 25);
        samples.push_back(static_cast<double>(static_cast<int64_t>(next() % 2000001) - 1000000) / 1000.0 *
                          scale);
        samples.push_back(static_cast<double>(next() >> 11) * scale);
    }
    for (double sample : samples) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.17g", sample);
        ASSERT_EQ(Json(sample).Write(0), expected) << expected;
    }
}

TEST(JsonWrite, StringsEscapeOnlyQuotesBackslashesAndControlBytes) {
    const Json value(std::string("q\"b\\s/\b\f\n\r\t\x01\x1F\x7F\xC3\xA9\0end", 20));
    EXPECT_EQ(value.Write(0), "\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7F\xC3\xA9\\u0000end\"");
    EXPECT_EQ(Json::MakeObject().Set("k\n", 1).Write(0), "{\"k\\n\":1}");
}

TEST(JsonWrite, TextReadsBackToTheSameValue) {
    const std::string text =
        R"({"a":[1,-2,3.5,true,false,null,"s\n\u0001"],"b":{"c":{"d":[]}},"e":18446744073709551615,)"
        R"("f":-9223372036854775808,"g":0.10000000000000001,"h":"\u00e9\ud83d\ude00"})";
    const Json value = MustParse(text);
    EXPECT_EQ(MustParse(value.Write(0)).Write(0), value.Write(0));
    EXPECT_EQ(MustParse(value.Write(3)).Write(0), value.Write(0));
    const double third = 1.0 / 3;
    EXPECT_EQ(MustParse(Json(third).Write(0)).AsDouble(0), third);
}

TEST(JsonWrite, NegativeZeroReadsBackAsSignedZero) {
    const Json value = MustParse(Json(-0.0).Write(0));
    EXPECT_EQ(value.GetKind(), Kind::Int);
    EXPECT_EQ(value.AsInt(9), 0);
}

TEST(JsonWrite, RawTabIsWrittenBackEscaped) {
    EXPECT_EQ(MustParse("\"a\tb\"").Write(0), "\"a\\tb\"");
}

TEST(JsonWrite, DeepValuesWriteButDoNotParseBack) {
    Json value(1);
    for (int i = 0; i < 150; ++i) {
        Json outer;
        outer.Push(std::move(value));
        value = std::move(outer);
    }
    const std::string text = value.Write(0);
    EXPECT_EQ(text, Nested(150, "1"));
    EXPECT_EQ(ParseError(text), "nesting too deep at byte 101");
}

TEST(JsonWriteBounded, LimitEqualToTheTextSucceedsAndOneLessFails) {
    const Json value = Json::MakeObject().Set("b", Json(Json::Array{true, Json()})).Set("a", "x");
    for (int indent : {0, 2}) {
        const std::string expected = value.Write(indent);
        std::string out = "previous";
        std::string error = "stale";
        EXPECT_TRUE(value.WriteBounded(&out, expected.size(), &error, {}, indent)) << indent;
        EXPECT_EQ(out, expected);
        EXPECT_EQ(error, "");

        out = "previous";
        EXPECT_FALSE(value.WriteBounded(&out, expected.size() - 1, &error, {}, indent)) << indent;
        EXPECT_EQ(error, "JSON exceeds the write size limit");
        EXPECT_EQ(out, "previous");
    }
}

TEST(JsonWriteBounded, MatchesWriteForEveryLayout) {
    const Json value =
        MustParse(R"({"a":[1,-2,3.5,true,false,null,"s\n\u0001"],"b":{"c":{"d":[]}},"long":")" +
                  std::string(10000, 'z') + R"("})");
    for (int indent : {-1, 0, 1, 4}) {
        std::string out;
        EXPECT_TRUE(value.WriteBounded(&out, std::numeric_limits<size_t>::max(), nullptr, {}, indent));
        EXPECT_EQ(out, value.Write(indent)) << indent;
    }
}

TEST(JsonWriteBounded, EveryLimitBelowTheLengthFails) {
    const Json value = MustParse(R"({"k":["a\tb",12,{"x":null}],"z":1.5})");
    const std::string expected = value.Write(2);
    for (size_t limit = 0; limit < expected.size(); ++limit) {
        std::string out;
        std::string error;
        EXPECT_FALSE(value.WriteBounded(&out, limit, &error, {}, 2)) << limit;
        EXPECT_EQ(error, "JSON exceeds the write size limit") << limit;
        EXPECT_TRUE(out.empty());
    }
}

TEST(JsonWriteBounded, CancelStopsTheWrite) {
    const Json value(std::string(20000, 'a'));
    int calls = 0;
    const std::function<bool()> count = [&calls] {
        ++calls;
        return false;
    };
    std::string out;
    ASSERT_TRUE(value.WriteBounded(&out, std::numeric_limits<size_t>::max(), nullptr, count, 0));
    // Before the start, once per 4096 bytes, and after the last piece.
    EXPECT_EQ(calls, 1 + 4 + 1);

    const std::function<bool()> stopAtOnce = [] { return true; };
    std::string error;
    out = "kept";
    EXPECT_FALSE(Json(1).WriteBounded(&out, 100, &error, stopAtOnce, 0));
    EXPECT_EQ(error, "JSON write canceled");
    EXPECT_EQ(out, "kept");

    calls = 0;
    const std::function<bool()> stopLast = [&calls] { return ++calls == 2; };
    EXPECT_FALSE(Json(1).WriteBounded(&out, 100, &error, stopLast, 0));
    EXPECT_EQ(error, "JSON write canceled");
}

TEST(JsonWriteBounded, NullDestinationFails) {
    std::string error;
    EXPECT_FALSE(Json(1).WriteBounded(nullptr, 100, &error));
    EXPECT_EQ(error, "no JSON byte destination was provided");
}

TEST(AppendUtf8Scalar, EncodesScalarsAndReplacesTheRest) {
    struct Case {
        unsigned scalar;
        std::string bytes;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0x0, "\0"s},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        std::string text = "x";
        vy::detail::AppendUtf8Scalar(text, c.scalar);
        EXPECT_EQ(text, "x" + c.bytes) << std::hex << c.scalar;
    }
}

}  // namespace
}  // namespace vy::platform
