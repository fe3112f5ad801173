#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/project/TitleAnimation.h"
#include "editor/project/file/DocumentRecords.h"
#include "testing/JsonTesting.h"
#include "testing/TempDir.h"

namespace {

using kvr::project::TitleAnimation;
using kvr::project::TitleAnimationPreset;
using kvr::project::TitleText;
using kvr::testing::ParseJson;
using kvr::testing::RefusalOf;
using vy::platform::Json;

constexpr std::int64_t kTickLimit = 2'194'698'240'000'000'000;

TitleText ReadBack(const Json& value) {
    TitleText title;
    std::string message;
    EXPECT_TRUE(kvr::project::ReadTitle(value, &title, &message)) << message;
    return title;
}

std::string Refusal(const std::string& text) {
    return RefusalOf<TitleText>(kvr::project::ReadTitle, ParseJson(text));
}

// A title object whose animation holds the given members.
std::string WithAnimation(const std::string& members) {
    return R"({"animation":{)" + members + "}}";
}

TitleText FullTitle() {
    TitleText title;
    title.text = L"Grüße\nzweite Zeile";
    title.fontFamily = L"Noto Sans";
    title.fontMediaId = 42;
    title.fontSize = 48.5;
    title.bold = true;
    title.boxX = 10;
    title.boxWidth = 640;
    title.align = kvr::project::TextAlign::Justify;
    title.verticalAlign = kvr::project::TextVerticalAlign::Bottom;
    title.hugText = true;
    title.fill = {1, 0.5f, 0.25f, 1};
    title.strokeEnabled = true;
    title.shadowColor = {0.2f, 0.2f, 0.2f, 0.5f};
    title.backgroundFit = 2;
    TitleAnimation& animation = title.animation;
    animation.enabled = true;
    animation.preset = TitleAnimationPreset::WordWave;
    animation.unit = kvr::project::TitleAnimationUnit::Word;
    animation.begin = 100;
    animation.end = 900;
    animation.entranceDuration = 800;
    animation.timing = 1;
    animation.marks = {300, -5, 300};
    animation.motion.order = 4;
    animation.motion.seed = 77;
    animation.motion.color = {0, 1, 0, 1};
    animation.marquee.direction = 2;
    animation.marquee.speed = 1.5;
    kvr::project::TitleUnitGroup group;
    group.spans = {{0, 5}, {7, 2}};
    group.match = L"zweite";
    group.unit = kvr::project::TitleAnimationUnit::Line;
    group.treatment.colorEnabled = true;
    group.treatment.color = {1, 0, 0, 1};
    group.treatment.scale = 1.25;
    kvr::project::TitleUnitSegment segment;
    segment.begin = -10;
    segment.end = 20;
    segment.timing = 1;
    segment.marks = {5};
    segment.shape = 1;
    segment.repeat = 0;
    segment.period = 12;
    segment.motion.preset = TitleAnimationPreset::Pop;
    segment.motion.skewX = 15;
    group.segments = {segment, kvr::project::TitleUnitSegment{}};
    animation.program.Mutable().groups = {group, kvr::project::TitleUnitGroup{}};
    return title;
}

TEST(TitleRecords, AFullTitleSurvivesAFileRoundTrip) {
    const TitleText title = FullTitle();
    kvr::testing::TempDir folder;
    ASSERT_TRUE(Json::WriteFile(folder / "title.json", kvr::project::TitleJson(title), 0));
    Json value;
    ASSERT_TRUE(Json::ReadFile(folder / "title.json", &value));
    EXPECT_EQ(ReadBack(value), title);
}

TEST(TitleRecords, AMissingMemberReadsAsItsDefault) {
    const TitleText read = ReadBack(ParseJson(R"({"text":"Hello","fontMediaId":-4})"));
    TitleText expected;
    expected.text = L"Hello";
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.fontFamily, L"Urbanist");
    EXPECT_EQ(read.fontSize, 72);
    EXPECT_FALSE(read.animation.enabled);

    const Json written = kvr::project::TitleJson(expected);
    EXPECT_FALSE(written.Has("fontMediaId"));
    const Json& animation = written["animation"];
    for (const char* key : {"motion", "marquee", "program", "timing", "marks", "entranceDuration"})
        EXPECT_FALSE(animation.Has(key)) << key;
    TitleText emptyProgram = expected;
    emptyProgram.animation.program.Mutable();
    EXPECT_FALSE(kvr::project::TitleJson(emptyProgram)["animation"].Has("program"));
}

TEST(TitleRecords, RefusalsNameTheFirstFailingCheck) {
    const std::string mark = "A title animation mark is outside the range a project can hold.";
    struct Case {
        const char* label;
        std::string text;
        std::string message;  // empty when the title reads
    };
    const Case cases[] = {
        {"not an object", "[]", "Expected a title object."},
        {"align in the wrong case", R"({"align":"Center"})", "A title has an unknown horizontal alignment."},
        {"justify", R"({"align":"justify"})", ""},
        {"vertical align", R"({"verticalAlign":"center"})", "A title has an unknown vertical alignment."},
        {"plate fit lines", R"({"backgroundFit":"lines"})", ""},
        {"plate fit line", R"({"backgroundFit":"line"})", "A title has an unknown plate fit."},
        {"a colour that is no object", R"({"fill":3})", "Expected a color object."},
        {"animation not an object", R"({"animation":3})", "Expected a title animation object."},
        {"negative entrance", WithAnimation(R"("entranceDuration":-1)"),
         "A title animation has a negative entrance duration."},
        {"unknown unit, timing and marquee tokens",
         WithAnimation(R"("unit":"glyph","timing":"Marks","marquee":{"direction":"west","cadence":1})"), ""},
        {"marquee not an object", WithAnimation(R"("marquee":[])"), "Expected a title marquee object."},
        {"motion not an object", WithAnimation(R"("motion":"pop")"), "Expected a title unit motion object."},
        {"program without groups", WithAnimation(R"("program":{})"),
         "A title unit program has no group list."},
        {"begin at the limit", WithAnimation(R"("begin":-2194698240000000000)"), ""},
        {"begin past the limit", WithAnimation(R"("begin":-2194698240000000001)"),
         "A title animation begin is outside the range a project can hold."},
        {"end past the limit", WithAnimation(R"("end":2194698240000000001)"),
         "A title animation end is outside the range a project can hold."},
        {"entrance past the limit", WithAnimation(R"("entranceDuration":2194698240000000001)"),
         "A title animation entrance duration is outside the range a project can hold."},
        {"mark at the limit", WithAnimation(R"("marks":[2194698240000000000,-2194698240000000000])"), ""},
        {"mark past the limit", WithAnimation(R"("marks":[0,2194698240000000001])"), mark},
        {"mark below the limit", WithAnimation(R"("marks":[-2194698240000000001])"), mark},
        {"marks of another kind", WithAnimation(R"("marks":{"a":1})"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Refusal(c.text), c.message);
    }
}

TEST(TitleRecords, MarksAreLimitedTo4096) {
    for (const std::size_t count : {std::size_t{4096}, std::size_t{4097}}) {
        SCOPED_TRACE(count);
        Json marks{Json::Array{}};
        for (std::size_t i = 0; i < count; ++i)
            marks.Push(static_cast<std::int64_t>(i) * (kTickLimit / 4096));
        Json animation = Json::MakeObject();
        animation.Set("marks", marks);
        Json title = Json::MakeObject();
        title.Set("animation", animation);
        if (count == 4096) {
            EXPECT_EQ(ReadBack(title).animation.marks.size(), 4096u);
        } else {
            EXPECT_EQ(RefusalOf<TitleText>(kvr::project::ReadTitle, title),
                      "A title animation carries more marks than a project can hold.");
        }
    }
}

TEST(TitleRecords, TheAnimationWindowComesFromItsEndOrItsEntranceDuration) {
    struct Case {
        const char* label;
        std::string members;
        std::int64_t entrance, begin, end;
        std::int64_t writtenEnd;
    };
    const Case cases[] = {
        {"entrance alone", R"("entranceDuration":508032000000)", 508032000000, 0, 508032000000, 508032000000},
        {"an end beats the entrance", R"("begin":10,"end":30,"entranceDuration":5)", 20, 10, 30, 30},
        {"nothing", "", 0, 0, 0, 0},
        {"an end before begin", R"("begin":100,"end":50)", 0, 100, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TitleAnimation read = ReadBack(ParseJson(WithAnimation(c.members))).animation;
        EXPECT_EQ(read.entranceDuration, c.entrance);
        EXPECT_EQ(read.begin, c.begin);
        EXPECT_EQ(read.end, c.end);
        EXPECT_EQ(kvr::project::TitleAnimationJson(read)["end"].AsInt(-1), c.writtenEnd);
    }
    TitleAnimation derived;
    derived.begin = 100;
    derived.entranceDuration = 50;
    EXPECT_EQ(kvr::project::TitleAnimationJson(derived)["end"].AsInt(-1), 150);
}

TEST(TitleRecords, TheMarqueeIsClampedAndWrittenOnlyWhenItDiffers) {
    kvr::project::TitleMarquee marquee;
    ASSERT_TRUE(kvr::project::ReadMarquee(ParseJson(R"({"speed":10,"pauseSeconds":100,"rotation":-200})"),
                                          &marquee, nullptr));
    EXPECT_EQ(marquee.speed, 4);
    EXPECT_EQ(marquee.pauseSeconds, 60);
    EXPECT_EQ(marquee.rotation, -180);
    ASSERT_TRUE(kvr::project::ReadMarquee(ParseJson(R"({"speed":0,"alignment":"end"})"), &marquee, nullptr));
    EXPECT_EQ(marquee.speed, 0.01);
    EXPECT_EQ(marquee.alignment, 2u);

    TitleAnimation animation;
    animation.marquee.pauseSeconds = 2;
    const Json written = kvr::project::TitleAnimationJson(animation)["marquee"];
    EXPECT_EQ(written.Write(), R"({"alignment":"center","cadence":"pixel","direction":"left",)"
                               R"("pauseSeconds":2,"rotation":0,"speed":0.20000000000000001})");
}

TEST(TitleAnimationKeys, CurrentKeysRoundTripRetiredKeysMapAndOthersReadAsNone) {
    for (std::uint32_t value = 0; value < 19; ++value) {
        const auto preset = static_cast<TitleAnimationPreset>(value);
        TitleAnimationPreset read = TitleAnimationPreset::Bounce;
        EXPECT_TRUE(kvr::project::TitleAnimationFromKey(kvr::project::TitleAnimationKey(preset), &read));
        EXPECT_EQ(read, preset) << kvr::project::TitleAnimationKey(preset);
    }
    EXPECT_STREQ(kvr::project::TitleAnimationKey(static_cast<TitleAnimationPreset>(19)), "none");

    const std::vector<const char*> typewriter = {
        "ashReveal",        "laserEtch",         "teethType",           "pixelSpawn",
        "sparkWelded",      "powerUpType",       "comboCounter",        "inkScribbleIn",
        "corruptDecode",    "copperBarType",     "alienEggHatch",       "slimeAlphabet",
        "photocopierJam",   "fractalAlphabet",   "confettiGrammar",     "waveformLetters",
        "arcadeInsertCoin", "speechBubbleFight", "cardboardPuppetType", "argumentativeSubtitle"};
    const std::vector<const char*> pop = {
        "toonBonk",          "rubberWord",           "comicShout",          "meltingCaption",
        "flamingHeadline",   "fireExtinguisherExit", "bossTitle",           "criticalHit",
        "lowHealthSubtitle", "voxelAvalanche",       "glitchPossession",    "rasterRibbon",
        "plasmaFill",        "infiniteZoomTitle",    "kaleidoscopeKaraoke", "metaballLetters",
        "chromeScroller",    "perspectiveGridCrawl", "eyeballText",         "googlyCaption",
        "panicStamp",        "claySquish",           "drumSoloTypography",  "runawayCredits",
        "stageFright",       "tooMuchEntrance"};
    ASSERT_EQ(typewriter.size() + pop.size(), 46u);
    for (const auto& [keys, expected] : {std::pair{typewriter, TitleAnimationPreset::Typewriter},
                                         std::pair{pop, TitleAnimationPreset::Pop}}) {
        for (const char* key : keys) {
            TitleAnimationPreset read = TitleAnimationPreset::None;
            EXPECT_TRUE(kvr::project::TitleAnimationFromKey(key, &read)) << key;
            EXPECT_EQ(read, expected) << key;
        }
    }
    for (const char* unknown : {"", "Pop", "pop ", "wave"}) {
        TitleAnimationPreset read = TitleAnimationPreset::Bounce;
        EXPECT_FALSE(kvr::project::TitleAnimationFromKey(unknown, &read)) << unknown;
        EXPECT_EQ(read, TitleAnimationPreset::Bounce);
    }
    EXPECT_FALSE(kvr::project::TitleAnimationFromKey("pop", nullptr));

    // A title stores what the key reads as, and an unknown key reads as none.
    const TitleText retired = ReadBack(ParseJson(WithAnimation(R"("preset":"laserEtch")")));
    EXPECT_EQ(kvr::project::TitleJson(retired)["animation"]["preset"].AsString(""), "typewriter");
    EXPECT_EQ(ReadBack(ParseJson(WithAnimation(R"("preset":"warp")"))).animation.preset,
              TitleAnimationPreset::None);
}

}  // namespace
