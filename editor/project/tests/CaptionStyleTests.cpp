#include "editor/project/CaptionStyle.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/ValueTesting.h"

namespace {

using kvr::project::CaptionStyle;
using kvr::project::CaptionTextCase;
using kvr::project::CaptionWindow;

TEST(CaptionStyle, DefaultStyleCarriesADefaultTitleLook) {
    const CaptionStyle style;
    EXPECT_EQ(style.id, 0u);
    EXPECT_TRUE(style.name.empty());
    EXPECT_FALSE(style.builtIn);
    EXPECT_TRUE(style.look == kvr::project::TitleText{});
    EXPECT_EQ(style.window, CaptionWindow::Line);
    EXPECT_EQ(style.runWords, 0);
    EXPECT_EQ(style.textCase, CaptionTextCase::AsWritten);
    EXPECT_FALSE(style.highlight.enabled);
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
                  {"anchor", [](CaptionStyle& s) { s.anchor = 2; }},
                  {"marginFraction", [](CaptionStyle& s) { s.marginFraction = 0.1; }},
                  {"sideMarginFraction", [](CaptionStyle& s) { s.sideMarginFraction = 0.1; }},
                  {"widthFraction", [](CaptionStyle& s) { s.widthFraction = 0.8; }},
                  {"heightFraction", [](CaptionStyle& s) { s.heightFraction = 0.2; }},
                  {"customX", [](CaptionStyle& s) { s.customX = 0.5; }},
                  {"customY", [](CaptionStyle& s) { s.customY = 0.5; }},
                  {"highlight.enabled", [](CaptionStyle& s) { s.highlight.enabled = true; }},
                  {"highlight.spokenFill", [](CaptionStyle& s) { s.highlight.spokenFill.r = 0.5f; }},
                  {"highlight.saidFill", [](CaptionStyle& s) { s.highlight.saidFill.g = 0.5f; }},
                  {"highlight.comingOpacity", [](CaptionStyle& s) { s.highlight.comingOpacity = 0.4; }},
                  {"highlight.spokenScale", [](CaptionStyle& s) { s.highlight.spokenScale = 1.1; }},
                  {"highlight.attack", [](CaptionStyle& s) { s.highlight.attack = 5; }},
                  {"window", [](CaptionStyle& s) { s.window = CaptionWindow::Run; }},
                  {"runWords", [](CaptionStyle& s) { s.runWords = 4; }},
                  {"textCase", [](CaptionStyle& s) { s.textCase = CaptionTextCase::Lowercase; }},
              });
}

TEST(CaptionStyle, WindowAndTextCaseTokensFallBackToTheDefaults) {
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
}

}  // namespace
