#include <gtest/gtest.h>

#include <string>

#include "editor/project/file/DocumentRecords.h"
#include "testing/JsonTesting.h"

namespace {

using kvr::project::TitleAnimationPreset;
using kvr::project::TitleUnitGroup;
using kvr::project::TitleUnitProgram;
using kvr::project::TitleUnitProgramBox;
using kvr::project::UnitMotion;
using kvr::testing::ParseJson;
using kvr::testing::RefusalOf;
using vy::platform::Json;

UnitMotion MotionOf(const std::string& text) {
    UnitMotion motion;
    motion.preset = TitleAnimationPreset::Bounce;
    std::string message;
    EXPECT_TRUE(kvr::project::ReadUnitMotion(ParseJson(text), &motion, &message)) << message;
    return motion;
}

// The single group of a program read from its groups array.
TitleUnitGroup GroupOf(const std::string& groups) {
    TitleUnitProgramBox box;
    std::string message;
    EXPECT_TRUE(kvr::project::ReadUnitProgram(ParseJson(R"({"groups":)" + groups + "}"), &box, &message))
        << message;
    if (!box.get() || box.get()->groups.size() != 1) {
        ADD_FAILURE() << "expected one group";
        return {};
    }
    return box.get()->groups[0];
}

std::string ProgramRefusal(const std::string& text) {
    return RefusalOf<TitleUnitProgramBox>(kvr::project::ReadUnitProgram, ParseJson(text));
}

TEST(UnitMotionRecords, AnEmptyObjectReadsAsTheDefaultMotionAndEveryKeyIsWritten) {
    EXPECT_EQ(MotionOf("{}"), UnitMotion{});
    const Json written = kvr::project::WriteUnitMotion(UnitMotion{});
    EXPECT_EQ(written.Size(), 17u);
    EXPECT_FALSE(written.Has("preset"));
    EXPECT_EQ(MotionOf(written.Write()), UnitMotion{});
}

TEST(UnitMotionRecords, TokensFallBackSeedsWrapAndBadColoursStayWhite) {
    struct Case {
        const char* label;
        std::string text;
        UnitMotion expected;
    };
    UnitMotion shuffled;
    shuffled.order = 4;
    shuffled.ease = 3;
    shuffled.preState = 1;
    UnitMotion seeded;
    seeded.seed = 1;
    UnitMotion moved;
    moved.syncOffset = -2194698240000000000;
    moved.unitDuration = 7;
    moved.overlap = 0;
    moved.scaleX = 2;
    moved.color = {0, 0, 1, 1};
    const Case cases[] = {
        {"unknown ease", R"({"ease":"easeOut"})", UnitMotion{}},
        {"ease in the wrong case", R"({"ease":"OutCubic"})", UnitMotion{}},
        {"an automation slug", R"({"order":"center_out"})", UnitMotion{}},
        {"known tokens", R"({"order":"shuffled","ease":"inOutCubic","preState":"neutral"})", shuffled},
        {"a seed past 32 bits", R"({"seed":4294967297})", seeded},
        {"a colour of another kind", R"({"color":"red"})", UnitMotion{}},
        {"fields", R"({"syncOffset":-2194698240000000000,"unitDuration":7,"overlap":0,"scaleX":2,
                      "color":{"b":1}})",
         moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MotionOf(c.text), c.expected);
    }
    EXPECT_EQ(RefusalOf<UnitMotion>(kvr::project::ReadUnitMotion,
                                    ParseJson(R"({"unitDuration":2194698240000000001})")),
              "A title animation unit duration is outside the range a project can hold.");
    EXPECT_EQ(RefusalOf<UnitMotion>(kvr::project::ReadUnitMotion,
                                    ParseJson(R"({"syncOffset":-2194698240000000001})")),
              "A title animation sync offset is outside the range a project can hold.");
    EXPECT_EQ(RefusalOf<UnitMotion>(kvr::project::ReadUnitMotion, ParseJson("7")),
              "Expected a title unit motion object.");
}

TEST(UnitProgramRecords, RefusalsNameTheFirstFailingCheck) {
    const std::string ticks = " is outside the range a project can hold.";
    struct Case {
        const char* label;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"not an object", "[]", "Expected a title unit program object."},
        {"no groups", "{}", "A title unit program has no group list."},
        {"groups of another kind", R"({"groups":{}})", "A title unit program has no group list."},
        {"a group that is no object", R"({"groups":[1]})", "Expected a title unit group object."},
        {"a span that is a number", R"({"groups":[{"spans":[3]}]})",
         "A title unit group has an invalid range."},
        {"a negative span", R"({"groups":[{"spans":[{"begin":-1,"end":4}]}]})",
         "A title unit group has a negative range."},
        {"spans of another kind", R"({"groups":[{"spans":"0-4"}]})", ""},
        {"a treatment of another kind", R"({"groups":[{"treatment":true}]})",
         "Expected a title unit treatment object."},
        {"a segment that is no object", R"({"groups":[{"segments":[null]}]})",
         "Expected a title unit segment object."},
        {"segments of another kind", R"({"groups":[{"segments":{}}]})", ""},
        {"repeat at the limit", R"({"groups":[{"segments":[{"repeat":2147483647}]}]})", ""},
        {"repeat zero", R"({"groups":[{"segments":[{"repeat":0}]}]})", ""},
        {"repeat past the limit", R"({"groups":[{"segments":[{"repeat":2147483648}]}]})",
         "A title animation segment repeats a number of times a project cannot hold."},
        {"negative repeat", R"({"groups":[{"segments":[{"repeat":-1}]}]})",
         "A title animation segment repeats a number of times a project cannot hold."},
        {"segment begin", R"({"groups":[{"segments":[{"begin":2194698240000000001}]}]})",
         "A title animation segment begin" + ticks},
        {"segment end", R"({"groups":[{"segments":[{"end":-2194698240000000001}]}]})",
         "A title animation segment end" + ticks},
        {"segment period", R"({"groups":[{"segments":[{"period":2194698240000000001}]}]})",
         "A title animation segment period" + ticks},
        {"segment mark", R"({"groups":[{"segments":[{"marks":[2194698240000000001]}]}]})",
         "A title animation mark" + ticks},
        {"segment motion", R"({"groups":[{"segments":[{"motion":[]}]}]})",
         "Expected a title unit motion object."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ProgramRefusal(c.text), c.message);
    }
}

TEST(UnitProgramRecords, SegmentMarksAreLimitedTo4096) {
    for (const std::size_t count : {std::size_t{4096}, std::size_t{4097}}) {
        SCOPED_TRACE(count);
        Json marks{Json::Array{}};
        for (std::size_t i = 0; i < count; ++i) marks.Push(static_cast<std::int64_t>(i));
        Json segment = Json::MakeObject();
        segment.Set("marks", marks);
        Json group = Json::MakeObject();
        group.Set("segments", Json(Json::Array{segment}));
        Json program = Json::MakeObject();
        program.Set("groups", Json(Json::Array{group}));
        EXPECT_EQ(
            RefusalOf<TitleUnitProgramBox>(kvr::project::ReadUnitProgram, program),
            count == 4096 ? "" : "A title animation segment carries more marks than a project can hold.");
    }
}

TEST(UnitProgramRecords, AnEmptyGroupListLeavesTheBoxAsItWas) {
    TitleUnitProgram held;
    held.groups.resize(2);
    TitleUnitProgramBox box{held};
    ASSERT_TRUE(kvr::project::ReadUnitProgram(ParseJson(R"({"groups":[]})"), &box, nullptr));
    ASSERT_NE(box.get(), nullptr);
    EXPECT_EQ(box.get()->groups.size(), 2u);
    ASSERT_TRUE(kvr::project::ReadUnitProgram(ParseJson(R"({"groups":[{"match":"hi"}]})"), &box, nullptr));
    EXPECT_EQ(box.get()->groups.size(), 1u);
    EXPECT_EQ(box.get()->groups[0].match, L"hi");
}

TEST(UnitProgramRecords, SegmentsKeepTheirPresetBesideTheirMotion) {
    struct Case {
        const char* label;
        std::string segment;
        TitleAnimationPreset preset;
        std::uint32_t shape;
        std::uint32_t timing;
    };
    const Case cases[] = {
        {"a current preset without motion", R"({"preset":"pop"})", TitleAnimationPreset::Pop, 0, 0},
        {"a retired preset", R"({"preset":"stageFright","shape":"cycle"})", TitleAnimationPreset::Pop, 1, 0},
        {"an unknown preset", R"({"preset":"wobble","timing":"marks"})", TitleAnimationPreset::None, 0, 1},
        {"tokens in the wrong case", R"({"shape":"Cycle","timing":"Marks"})", TitleAnimationPreset::None, 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TitleUnitGroup group = GroupOf("[{\"segments\":[" + c.segment + "]}]");
        ASSERT_EQ(group.segments.size(), 1u);
        const kvr::project::TitleUnitSegment& segment = group.segments[0];
        EXPECT_EQ(segment.motion.preset, c.preset);
        EXPECT_EQ(segment.shape, c.shape);
        EXPECT_EQ(segment.timing, c.timing);
        UnitMotion motion;
        motion.preset = c.preset;
        EXPECT_EQ(segment.motion, motion);
    }
    const TitleUnitGroup pop = GroupOf(R"([{"segments":[{"preset":"pop"}]}])");
    TitleUnitProgram program;
    program.groups = {pop};
    const Json written = kvr::project::WriteUnitProgram(program)["groups"][0]["segments"][0];
    EXPECT_EQ(written["preset"].AsString(""), "pop");
    EXPECT_EQ(written["motion"].Size(), 17u);
    for (const char* key : {"timing", "marks", "shape", "repeat", "period"})
        EXPECT_FALSE(written.Has(key)) << key;
}

TEST(UnitProgramRecords, SpansAndTreatmentsAreWrittenOnlyWhereTheyDiffer) {
    const TitleUnitGroup reversed = GroupOf(R"([{"spans":[{"begin":5,"end":2}],"unit":"word"}])");
    ASSERT_EQ(reversed.spans.size(), 1u);
    EXPECT_EQ(reversed.spans[0].begin, 5u);
    EXPECT_EQ(reversed.spans[0].end, 2u);
    EXPECT_EQ(reversed.unit, kvr::project::TitleAnimationUnit::Word);
    EXPECT_EQ(GroupOf(R"([{"treatment":{"color":"red","opacity":0.5}}])").treatment.color,
              (vy::Color{1, 1, 1, 1}));

    struct Case {
        const char* label;
        kvr::project::TitleUnitTreatment treatment;
        std::string written;  // empty: no treatment member
    };
    const Case cases[] = {
        {"the default", {}, ""},
        {"red but not enabled", {false, {1, 0, 0, 1}, 1, 1}, R"({"color":{"a":1,"b":0,"g":0,"r":1}})"},
        {"enabled white",
         {true, {1, 1, 1, 1}, 1, 1},
         R"({"color":{"a":1,"b":1,"g":1,"r":1},"colorEnabled":true})"},
        {"faded and scaled", {false, {1, 1, 1, 1}, 0.5, 2}, R"({"opacity":0.5,"scale":2})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TitleUnitProgram program;
        program.groups.resize(1);
        program.groups[0].treatment = c.treatment;
        const Json group = kvr::project::WriteUnitProgram(program)["groups"][0];
        EXPECT_EQ(group.Has("treatment") ? group["treatment"].Write() : "", c.written);
        EXPECT_EQ(GroupOf(kvr::project::WriteUnitProgram(program)["groups"].Write()).treatment, c.treatment);
    }
}

}  // namespace
