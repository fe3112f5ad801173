#include "editor/project/TitleLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using kvr::project::ApplyTitleLayoutPreset;
using kvr::project::EnableTitleSizeToText;
using kvr::project::MakeTitle;
using kvr::project::MatchTitleLayoutPreset;
using kvr::project::PresetOf;
using kvr::project::TextAlign;
using kvr::project::TextVerticalAlign;
using kvr::project::TitlePreset;
using kvr::project::TitleText;

struct FrameSize {
    int width;
    int height;
};

constexpr FrameSize kSizes[] = {{1920, 1080}, {1281, 721}, {3840, 2160}};

TEST(TitleLayout, EachPresetPlacesTheBoxAndSetsTheTreatmentForAnyFrameSize) {
    // Geometry as fractions of the frame: box y, box height, font size.
    struct Case {
        TitlePreset preset;
        double y, height, font, lineHeight;
        TextAlign align;
        TextVerticalAlign verticalAlign;
        bool hug, shadow, plate;
    };
    const Case cases[] = {
        {TitlePreset::Plain, 0.35, 0.3, 0.06, 1.2, TextAlign::Center, TextVerticalAlign::Middle, true, false,
         false},
        {TitlePreset::LowerThird, 0.76, 0.14, 0.055, 1.2, TextAlign::Left, TextVerticalAlign::Middle, true,
         true, false},
        {TitlePreset::CenteredCard, 0.35, 0.3, 0.09, 1.2, TextAlign::Center, TextVerticalAlign::Middle, true,
         false, false},
        {TitlePreset::Subtitle, 0.78, 0.12, 0.042, 1.2, TextAlign::Center, TextVerticalAlign::Bottom, true,
         false, true},
        {TitlePreset::Credits, 0.1, 0.8, 0.045, 1.35, TextAlign::Center, TextVerticalAlign::Middle, false,
         false, false},
        {static_cast<TitlePreset>(9), 0.35, 0.3, 0.06, 1.2, TextAlign::Center, TextVerticalAlign::Middle,
         true, false, false},
    };
    for (const FrameSize size : kSizes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.preset)) + " at " + std::to_string(size.width) +
                         "x" + std::to_string(size.height));
            const double W = size.width;
            const double H = size.height;
            TitleText t;
            t.align = TextAlign::Justify;
            t.lineHeight = 2;
            ApplyTitleLayoutPreset(t, c.preset, size.width, size.height);
            EXPECT_NEAR(t.boxX, 0.1 * W, 1e-9);
            EXPECT_NEAR(t.boxWidth, 0.8 * W, 1e-9);
            EXPECT_NEAR(t.boxY, c.y * H, 1e-9);
            EXPECT_NEAR(t.boxHeight, c.height * H, 1e-9);
            EXPECT_NEAR(t.fontSize, c.font * H, 1e-9);
            EXPECT_EQ(t.lineHeight, c.lineHeight);
            EXPECT_EQ(t.align, c.align);
            EXPECT_EQ(t.verticalAlign, c.verticalAlign);
            EXPECT_EQ(t.hugText, c.hug);
            EXPECT_EQ(t.shadowEnabled, c.shadow);
            EXPECT_EQ(t.backgroundEnabled, c.plate);
            EXPECT_EQ(t.backgroundRadius, c.plate ? 4 : 0);
            EXPECT_EQ(MatchTitleLayoutPreset(t, size.width, size.height),
                      static_cast<int>(c.preset) <= 4 ? c.preset : TitlePreset::Plain);
        }
    }
}

TEST(TitleLayout, APresetKeepsTheTreatmentItDoesNotName) {
    TitleText t;
    t.shadowEnabled = true;
    t.backgroundEnabled = true;
    t.backgroundRadius = 12;
    t.fill = {1, 0, 0, 1};
    ApplyTitleLayoutPreset(t, TitlePreset::CenteredCard, 1920, 1080);
    EXPECT_TRUE(t.shadowEnabled);
    EXPECT_TRUE(t.backgroundEnabled);
    EXPECT_EQ(t.fill, (vy::Color{1, 0, 0, 1}));

    ApplyTitleLayoutPreset(t, TitlePreset::Subtitle, 1920, 1080);
    EXPECT_EQ(t.backgroundRadius, 12) << "a plate already shown keeps its corners";

    TitleText plain;
    plain.backgroundRadius = 12;
    ApplyTitleLayoutPreset(plain, TitlePreset::Subtitle, 1920, 1080);
    EXPECT_EQ(plain.backgroundRadius, 4);
}

TEST(TitleLayout, LayoutMembersKeepTheLineHeightAndSubtitleAlwaysRoundsFourPixels) {
    struct Case {
        const char* label;
        std::function<void(TitleText&)> layout;
        TitlePreset preset;
        double lineHeight;
    };
    const Case cases[] = {
        {"lower third", [](TitleText& t) { t.LayoutAsLowerThird(1281, 721); }, TitlePreset::LowerThird, 1.7},
        {"centered", [](TitleText& t) { t.LayoutAsCentered(1281, 721); }, TitlePreset::CenteredCard, 1.7},
        {"subtitle", [](TitleText& t) { t.LayoutAsSubtitle(1281, 721); }, TitlePreset::Subtitle, 1.7},
        {"credits", [](TitleText& t) { t.LayoutAsCredits(1281, 721); }, TitlePreset::Credits, 1.35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TitleText t;
        t.lineHeight = 1.7;
        t.backgroundEnabled = true;
        t.backgroundRadius = 12;
        c.layout(t);
        EXPECT_EQ(t.lineHeight, c.lineHeight);
        TitleText expected;
        expected.backgroundEnabled = true;
        expected.backgroundRadius = 12;
        ApplyTitleLayoutPreset(expected, c.preset, 1281, 721);
        EXPECT_EQ(t.boxY, expected.boxY);
        EXPECT_EQ(t.fontSize, expected.fontSize);
        EXPECT_EQ(t.align, expected.align);
        EXPECT_EQ(t.backgroundRadius, c.preset == TitlePreset::Subtitle ? 4 : 12);
    }
}

TEST(TitleLayout, MatchingToleratesSmallDriftButNotAnotherGeometryOrAlignment) {
    struct Case {
        const char* label;
        std::function<void(TitleText&)> change;
        std::optional<TitlePreset> expected;
        FrameSize size = {1920, 1080};
    };
    const double H = 1080;
    const Case cases[] = {
        {"as laid out", [](TitleText&) {}, TitlePreset::CenteredCard},
        {"font of Plain", [&](TitleText& t) { t.fontSize = 0.06 * H; }, TitlePreset::Plain},
        {"font 0.04 off", [](TitleText& t) { t.fontSize += 0.04; }, TitlePreset::CenteredCard},
        {"font 0.06 off", [](TitleText& t) { t.fontSize += 0.06; }, std::nullopt},
        {"box 0.09 off", [](TitleText& t) { t.boxX += 0.09; }, TitlePreset::CenteredCard},
        {"box 0.11 off", [](TitleText& t) { t.boxX += 0.11; }, std::nullopt},
        {"height 0.11 off", [](TitleText& t) { t.boxHeight -= 0.11; }, std::nullopt},
        {"line height 0.0009 off", [](TitleText& t) { t.lineHeight += 0.0009; }, TitlePreset::CenteredCard},
        {"line height 0.0011 off", [](TitleText& t) { t.lineHeight += 0.0011; }, std::nullopt},
        {"right aligned", [](TitleText& t) { t.align = TextAlign::Right; }, std::nullopt},
        {"justified", [](TitleText& t) { t.align = TextAlign::Justify; }, std::nullopt},
        {"top aligned", [](TitleText& t) { t.verticalAlign = TextVerticalAlign::Top; }, std::nullopt},
        {"not hugging", [](TitleText& t) { t.hugText = false; }, std::nullopt},
        {"plate and shadow", [](TitleText& t) { t.backgroundEnabled = t.shadowEnabled = true; },
         TitlePreset::CenteredCard},
        {"other frame size", [](TitleText&) {}, std::nullopt, {1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TitleText t = MakeTitle(TitlePreset::CenteredCard, 1920, 1080, L"Hello");
        c.change(t);
        EXPECT_EQ(MatchTitleLayoutPreset(t, c.size.width, c.size.height), c.expected);
    }
}

TEST(TitleLayout, PresetOfJudgesByTreatmentAndAlignmentAndNeverAnswersPlain) {
    struct Case {
        const char* label;
        std::function<void(TitleText&)> change;
        TitlePreset expected;
    };
    const Case cases[] = {
        {"plain layout", [](TitleText&) {}, TitlePreset::CenteredCard},
        {"plate", [](TitleText& t) { t.backgroundEnabled = true, t.align = TextAlign::Left; },
         TitlePreset::Subtitle},
        {"left", [](TitleText& t) { t.align = TextAlign::Left; }, TitlePreset::LowerThird},
        {"loose centered lines", [](TitleText& t) { t.lineHeight = 1.3; }, TitlePreset::Credits},
        {"loose right lines", [](TitleText& t) { t.lineHeight = 1.3, t.align = TextAlign::Right; },
         TitlePreset::CenteredCard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TitleText t = MakeTitle(TitlePreset::Plain, 1920, 1080, L"Hello");
        ASSERT_EQ(MatchTitleLayoutPreset(t, 1920, 1080), TitlePreset::Plain);
        c.change(t);
        EXPECT_EQ(PresetOf(t), c.expected);
    }
}

TEST(TitleLayout, MakeTitleStartsFromADefaultTitleWithTheGivenText) {
    const TitleText t = MakeTitle(TitlePreset::LowerThird, 1920, 1080, L"Ada Lovelace");
    EXPECT_EQ(t.text, L"Ada Lovelace");
    EXPECT_EQ(t.fontFamily, L"Urbanist");
    EXPECT_TRUE(t.shadowEnabled);
    EXPECT_EQ(t.align, TextAlign::Left);
}

TEST(TitleLayout, AnUnsetOrNegativeBoxWidthResolvesToTheUsableWidth) {
    struct Case {
        double width;
        double expected;
    };
    const Case cases[] = {{0, 1536}, {-5, 1536}, {300, 300}};
    for (const Case& c : cases) {
        TitleText t;
        t.boxX = 10;
        t.boxY = 20;
        t.boxHeight = 40;
        t.boxWidth = c.width;
        double x = 0, y = 0, w = 0, h = 0;
        t.ResolveBox(1920, 1080, &x, &y, &w, &h);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 20);
        EXPECT_EQ(w, c.expected) << c.width;
        EXPECT_EQ(h, 40);
        t.ResolveBox(1920, 1080, nullptr, nullptr, &w, nullptr);
        EXPECT_EQ(w, c.expected);
    }
}

TEST(TitleLayout, SizingToTextWidensTheBoxToTheSafeMarginsAroundItsAnchor) {
    struct Case {
        const char* label;
        TextAlign align;
        double x, width;
        int frameWidth;
        double expectedX, expectedWidth;
        bool alreadyHugging = false;
    };
    // Safe margins at 1000 pixels: 100 and 900.
    const Case cases[] = {
        {"centre nearer the left margin", TextAlign::Center, 200, 200, 1000, 100, 400},
        {"centre wider than the safe area", TextAlign::Center, 50, 900, 1000, 50, 900},
        {"right edge stays", TextAlign::Right, 500, 200, 1000, 100, 600},
        {"right edge past the margin", TextAlign::Right, 50, 200, 1000, 50, 200},
        {"left edge stays", TextAlign::Left, 300, 100, 1000, 300, 600},
        {"justify as left", TextAlign::Justify, 300, 100, 1000, 300, 600},
        {"left box past the margin", TextAlign::Left, 300, 700, 1000, 300, 700},
        {"no box width", TextAlign::Left, 300, 0, 1000, 300, 0},
        {"frame of width 0", TextAlign::Center, 300, 100, 0, 300, 100},
        {"already hugging", TextAlign::Center, 200, 200, 1000, 200, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TitleText t;
        t.align = c.align;
        t.boxX = c.x;
        t.boxWidth = c.width;
        t.hugText = c.alreadyHugging;
        EnableTitleSizeToText(t, c.frameWidth, 500);
        EXPECT_TRUE(t.hugText);
        EXPECT_DOUBLE_EQ(t.boxX, c.expectedX);
        EXPECT_DOUBLE_EQ(t.boxWidth, c.expectedWidth);
    }
}

TEST(TitleLayout, DisplayNamesFallBackForValuesOutOfRange) {
    using kvr::project::TextAlignDisplayName;
    using kvr::project::TextVerticalAlignDisplayName;
    using kvr::project::TitlePresetDescription;
    using kvr::project::TitlePresetName;
    EXPECT_STREQ(TextAlignDisplayName(TextAlign::Justify), L"Justify");
    EXPECT_STREQ(TextAlignDisplayName(static_cast<TextAlign>(4)), L"Center");
    EXPECT_STREQ(TextVerticalAlignDisplayName(TextVerticalAlign::Bottom), L"Bottom");
    EXPECT_STREQ(TextVerticalAlignDisplayName(static_cast<TextVerticalAlign>(3)), L"Middle");
    EXPECT_STREQ(TitlePresetName(TitlePreset::CenteredCard), L"Centered Card");
    EXPECT_STREQ(TitlePresetName(static_cast<TitlePreset>(5)), L"Plain");
    EXPECT_STREQ(TitlePresetDescription(TitlePreset::Subtitle),
                 L"Text low in the safe area on a dark plate that fits the words.");
    EXPECT_STREQ(TitlePresetDescription(static_cast<TitlePreset>(99)),
                 L"Large text in the middle of the frame with no treatment.");
}

}  // namespace
