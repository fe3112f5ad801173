#include "editor/project/CaptionStyle.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/TimeBase.h"
#include "testing/ValueTesting.h"

namespace {

using kvr::project::CaptionAnchor;
using kvr::project::CaptionStyle;
using kvr::project::CaptionTextCase;
using kvr::project::CaptionWindow;

TEST(CaptionStyle, DefaultStyleSitsAtTheBottomWithTheHighlightOff) {
    const CaptionStyle style;
    EXPECT_EQ(style.id, 0u);
    EXPECT_TRUE(style.name.empty());
    EXPECT_FALSE(style.builtIn);
    EXPECT_TRUE(style.look == kvr::project::TitleText{});
    EXPECT_EQ(style.fontSizeFraction, 0.042);
    EXPECT_EQ(style.opacity, 100.0);
    EXPECT_EQ(style.placement.anchor, CaptionAnchor::Bottom);
    EXPECT_EQ(style.placement.marginFraction, 0.1);
    EXPECT_EQ(style.placement.sideMarginFraction, -1.0);
    EXPECT_EQ(style.placement.widthFraction, 0.0);
    EXPECT_EQ(style.placement.heightFraction, 0.12);
    EXPECT_EQ(style.placement.customX, 0.0);
    EXPECT_EQ(style.placement.customY, 0.0);
    EXPECT_FALSE(style.highlight.enabled);
    EXPECT_EQ(style.highlight.spokenFill, (vy::Color{53.0f / 255.0f, 212.0f / 255.0f, 1.0f, 1.0f}));
    EXPECT_EQ(style.highlight.saidFill, (vy::Color{1, 1, 1, 1}));
    EXPECT_EQ(style.highlight.comingOpacity, 1.0);
    EXPECT_EQ(style.highlight.spokenScale, 1.0);
    EXPECT_EQ(style.highlight.attack, 21'168'000'000);
    EXPECT_EQ(style.highlight.attack * 12, vy::kTicksPerSecond);
    EXPECT_EQ(style.window, CaptionWindow::Line);
    EXPECT_EQ(style.runWords, 4);
    EXPECT_EQ(style.textCase, CaptionTextCase::AsWritten);
}

TEST(CaptionStyle, EqualityComparesEveryFieldIncludingBuiltIn) {
    CaptionStyle base;
    base.id = 7;
    base.name = L"Lower";
    kvr::testing::ExpectEveryChangeBreaksEquality<CaptionStyle>(
        base, {
                  {"id", [](CaptionStyle& s) { s.id = 8; }},
                  {"name", [](CaptionStyle& s) { s.name = L"Upper"; }},
                  {"builtIn", [](CaptionStyle& s) { s.builtIn = true; }},
                  {"look", [](CaptionStyle& s) { s.look.fontSize = 40; }},
                  {"fontSizeFraction", [](CaptionStyle& s) { s.fontSizeFraction = 0.05; }},
                  {"opacity", [](CaptionStyle& s) { s.opacity = 1; }},
                  {"anchor", [](CaptionStyle& s) { s.placement.anchor = CaptionAnchor::LowerThird; }},
                  {"marginFraction", [](CaptionStyle& s) { s.placement.marginFraction = 0.2; }},
                  {"sideMarginFraction", [](CaptionStyle& s) { s.placement.sideMarginFraction = 0.1; }},
                  {"widthFraction", [](CaptionStyle& s) { s.placement.widthFraction = 0.8; }},
                  {"heightFraction", [](CaptionStyle& s) { s.placement.heightFraction = 0.2; }},
                  {"customX", [](CaptionStyle& s) { s.placement.customX = 0.5; }},
                  {"customY", [](CaptionStyle& s) { s.placement.customY = 0.5; }},
                  {"highlight.enabled", [](CaptionStyle& s) { s.highlight.enabled = true; }},
                  {"highlight.spokenFill", [](CaptionStyle& s) { s.highlight.spokenFill.r = 0.5f; }},
                  {"highlight.saidFill", [](CaptionStyle& s) { s.highlight.saidFill.g = 0.5f; }},
                  {"highlight.comingOpacity", [](CaptionStyle& s) { s.highlight.comingOpacity = 0.4; }},
                  {"highlight.spokenScale", [](CaptionStyle& s) { s.highlight.spokenScale = 1.1; }},
                  {"highlight.attack", [](CaptionStyle& s) { s.highlight.attack = 5; }},
                  {"window", [](CaptionStyle& s) { s.window = CaptionWindow::Run; }},
                  {"runWords", [](CaptionStyle& s) { s.runWords = 5; }},
                  {"textCase", [](CaptionStyle& s) { s.textCase = CaptionTextCase::Lowercase; }},
              });
}

TEST(CaptionStyle, WindowTextCaseAndAnchorTokensFallBackToTheDefaults) {
    struct WindowCase {
        int value;
        std::string token;
    };
    for (const WindowCase& c : {WindowCase{0, "line"}, {1, "word"}, {2, "run"}, {3, "line"}, {-1, "line"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(kvr::project::CaptionWindowToken(static_cast<CaptionWindow>(c.value)), c.token);
    }
    struct CaseCase {
        int value;
        std::string token;
    };
    for (const CaseCase& c : {CaseCase{0, "asWritten"},
                              {1, "uppercase"},
                              {2, "titleCase"},
                              {3, "lowercase"},
                              {4, "asWritten"},
                              {-2, "asWritten"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(kvr::project::CaptionTextCaseToken(static_cast<CaptionTextCase>(c.value)), c.token);
    }
    struct AnchorCase {
        int value;
        std::string token;
    };
    for (const AnchorCase& c :
         {AnchorCase{0, "bottom"}, {1, "top"}, {2, "lowerThird"}, {3, "custom"}, {4, "bottom"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(kvr::project::CaptionAnchorToken(static_cast<CaptionAnchor>(c.value)), c.token);
    }
}

}  // namespace
