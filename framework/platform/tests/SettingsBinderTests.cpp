#include "framework/platform/SettingsBinder.h"

#include <gtest/gtest.h>

namespace {

using vy::ShortcutOverride;
using vy::platform::Json;
using vy::platform::ReadShortcutOverrides;
using vy::platform::SettingsBinder;
using vy::platform::WriteShortcutOverrides;

Json Parsed(std::string_view text) {
    Json out;
    EXPECT_TRUE(Json::Parse(text, &out)) << text;
    return out;
}

Json With(const char* key, Json value) {
    Json object = Json::MakeObject();
    object.Set(key, std::move(value));
    return object;
}

TEST(SettingsBinder, RangedIntReadsClampsAndFallsBack) {
    struct Case {
        const char* label;
        Json member;
        int expected;
    };
    const Case cases[] = {
        {"below minimum", Json(100), 320},
        {"string", Json("wide"), 1280},
        {"double rounds", Json(2000.6), 2001},
        {"above maximum", Json(99999), 8192},
        {"absent", Json(), 1280},
    };
    for (const auto& c : cases) {
        const Json source = c.member.IsNull() ? Json::MakeObject() : With("width", c.member);
        int width = 0;
        SettingsBinder(&source, nullptr).Field("width", width, 1280, 320, 8192);
        EXPECT_EQ(width, c.expected) << c.label;
    }
}

TEST(SettingsBinder, SavingClampsTheLiveValueBeforeWritingIt) {
    Json target;
    int width = 10000;
    SettingsBinder(nullptr, &target).Field("width", width, 1280, 320, 8192);
    EXPECT_EQ(width, 8192);
    EXPECT_TRUE(target.IsObject());
    EXPECT_EQ(target["width"].AsInt(0), 8192);
    EXPECT_TRUE(target["width"].IsInt());
}

TEST(SettingsBinder, ConversionsFollowTheValueReaders) {
    bool flag = false;
    const Json intOne = With("on", Json(1));
    SettingsBinder(&intOne, nullptr).Field("on", flag, false);
    EXPECT_TRUE(flag);
    const Json doubleOne = With("on", Json(1.0));
    SettingsBinder(&doubleOne, nullptr).Field("on", flag, false);
    EXPECT_FALSE(flag);

    unsigned long long count = 7;
    const Json negative = With("count", Json(-5));
    SettingsBinder(&negative, nullptr).Field("count", count, 42ull);
    EXPECT_EQ(count, 42u);

    double ratio = 0;
    const Json truth = With("ratio", Json(true));
    SettingsBinder(&truth, nullptr).Field("ratio", ratio, 0.5);
    EXPECT_EQ(ratio, 1.0);

    float gain = 0;
    const Json loud = With("gain", Json(7.5));
    SettingsBinder(&loud, nullptr).Field("gain", gain, 1.0f, 0.0f, 4.0f);
    EXPECT_EQ(gain, 4.0f);

    // Outside 32 bits an int keeps the low bits, then clamps.
    int narrow = 0;
    const Json big = With("n", Json(0x100000005ll));
    SettingsBinder(&big, nullptr).Field("n", narrow, 1);
    EXPECT_EQ(narrow, 5);
    unsigned int unsignedNarrow = 0;
    SettingsBinder(&big, nullptr).Field("n", unsignedNarrow, 1u);
    EXPECT_EQ(unsignedNarrow, 5u);
}

TEST(SettingsBinder, WideStringsTravelAsUtf8) {
    std::wstring name = L"caf\u00E9";
    Json target;
    SettingsBinder(nullptr, &target).Field("name", name, L"");
    ASSERT_TRUE(target["name"].IsString());
    EXPECT_EQ(target["name"].AsString(""), "caf\xC3\xA9");
    std::wstring back;
    SettingsBinder(&target, nullptr).Field("name", back, L"");
    EXPECT_EQ(back, name);
}

TEST(SettingsBinder, ReadingAndWritingTogetherChainsEveryKind) {
    Json source = Json::MakeObject();
    source.Set("flag", true);
    source.Set("count", 3);
    source.Set("big", -9000000000ll);
    source.Set("size", 12u);
    source.Set("bytes", 1ull << 40);
    source.Set("scale", 1.25);
    source.Set("text", "hello");
    Json target = Json("not an object");
    bool flag = false;
    int count = 0;
    long long big = 0;
    unsigned int size = 0;
    unsigned long long bytes = 0, limited = 0;
    double scale = 0, ranged = 0;
    std::string text;
    SettingsBinder(&source, &target)
        .Field("flag", flag, false)
        .Field("count", count, 0)
        .Field("big", big, 0ll)
        .Field("size", size, 0u)
        .Field("bytes", bytes, 0ull)
        .Field("limited", limited, 5ull, 10ull, 20ull)
        .Field("scale", scale, 1.0)
        .Field("ranged", ranged, 3.0, 0.0, 2.0)
        .Field("text", text, "");
    EXPECT_TRUE(flag);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(big, -9000000000ll);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(bytes, 1ull << 40);
    EXPECT_EQ(limited, 10u);
    EXPECT_EQ(scale, 1.25);
    EXPECT_EQ(ranged, 2.0);
    EXPECT_EQ(text, "hello");
    EXPECT_TRUE(target["flag"].IsBool());
    EXPECT_TRUE(target["size"].IsUint());
    EXPECT_EQ(target["limited"].AsUint(0), 10u);
    EXPECT_EQ(target["ranged"].AsDouble(0), 2.0);
    EXPECT_EQ(target["text"].AsString(""), "hello");
    EXPECT_EQ(target["big"].AsInt(0), -9000000000ll);
}

TEST(SettingsBinder, WithNeitherDocumentOnlyClamps) {
    int value = -4;
    double ratio = 9;
    SettingsBinder(nullptr, nullptr).Field("v", value, 1, 0, 10).Field("r", ratio, 0.0, 0.0, 1.0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ratio, 1.0);
}

TEST(ShortcutOverrides, ReadingSkipsEmptyCommandsAndDefaultsMissingShortcuts) {
    const Json settings =
        Parsed(R"({"shortcutOverrides":[{"command":"","shortcut":"Ctrl+A"},{"command":"edit.undo"},)"
               R"({"command":"file.save","shortcut":7}]})");
    const auto overrides = ReadShortcutOverrides(settings, "shortcutOverrides", 256);
    ASSERT_EQ(overrides.size(), 2u);
    EXPECT_EQ(overrides[0].commandId, L"edit.undo");
    EXPECT_EQ(overrides[0].shortcut, L"");
    EXPECT_EQ(overrides[1].commandId, L"file.save");
    EXPECT_EQ(overrides[1].shortcut, L"");
}

TEST(ShortcutOverrides, ReadingStopsAtTheMaximumAndNeedsAnArray) {
    std::vector<ShortcutOverride> many;
    for (int i = 0; i < 300; ++i)
        many.push_back({L"cmd." + std::to_wstring(i), L"Ctrl+" + std::to_wstring(i)});
    Json settings = Json::MakeObject();
    WriteShortcutOverrides(settings, many, "shortcutOverrides");
    const auto read = ReadShortcutOverrides(settings, "shortcutOverrides", 256);
    ASSERT_EQ(read.size(), 256u);
    EXPECT_EQ(read[255].commandId, L"cmd.255");
    EXPECT_EQ(read[255].shortcut, L"Ctrl+255");

    const Json object = Parsed(R"({"shortcutOverrides":{"command":"edit.undo"}})");
    EXPECT_TRUE(ReadShortcutOverrides(object, "shortcutOverrides", 256).empty());
    EXPECT_TRUE(ReadShortcutOverrides(Json(), "shortcutOverrides", 256).empty());
}

TEST(ShortcutOverrides, WritingReplacesTheMemberAndLeavesOutEmptyCommands) {
    Json settings = Parsed(R"({"other":1,"shortcutOverrides":[{"command":"old","shortcut":"X"}]})");
    WriteShortcutOverrides(settings, {{L"", L"Ctrl+Q"}, {L"edit.caf\u00E9", L""}}, "shortcutOverrides");
    EXPECT_EQ(settings.Write(), R"({"other":1,"shortcutOverrides":[{"command":"edit.caf)"
                                "\xC3\xA9"
                                R"(","shortcut":""}]})");
    WriteShortcutOverrides(settings, {}, "shortcutOverrides");
    EXPECT_EQ(settings["shortcutOverrides"].Write(), "[]");
}

}  // namespace
