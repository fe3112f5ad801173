#include "framework/core/ThemeAccents.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/FactoryThemes.h"
#include "framework/core/ThemeRegistry.h"

// Every test runs in its own process, so each starts from the initial theme state.
namespace {

using vy::TextSizeCategory;
using vy::palette::Rgb;

TEST(ThemeAccents, EveryThemeOffersItsPresetThenThreeAlternatives) {
    const auto machi = vy::ThemeAccentChoicesFor("machi");
    EXPECT_EQ(machi[0].id, "preset");
    EXPECT_EQ(machi[0].name, L"Theme Preset");
    EXPECT_EQ(machi[0].color, Rgb(0x5EC738));
    EXPECT_EQ(machi[2].id, "gold");
    EXPECT_EQ(machi[2].name, L"Gold");
    EXPECT_EQ(machi[2].color, Rgb(0xD4AA32));
    const auto dark = vy::ThemeAccentChoicesFor("macintosh-dark");
    EXPECT_EQ(dark[0].color, Rgb(0xB0C8DD));
    EXPECT_EQ(dark[3].id, "orange");

    const auto unknown = vy::ThemeAccentChoicesFor("no-such-theme");
    EXPECT_EQ(unknown[0].color, Rgb(0x22C8E0));
    EXPECT_EQ(unknown[1].id, "blue");
    EXPECT_EQ(unknown[2].id, "mint");
    EXPECT_EQ(unknown[3].color, Rgb(0xD49A32));

    vy::NamedTheme custom{"custom", L"Custom", vy::Theme{}, "default", false};
    custom.theme.accent = Rgb(0x445566);
    ASSERT_TRUE(vy::RegisterTheme(custom));
    const auto registered = vy::ThemeAccentChoicesFor("custom");
    EXPECT_EQ(registered[0].color, Rgb(0x445566));
    EXPECT_EQ(registered[1].id, "blue");
}

TEST(ThemeAccents, PresetsAreTheFactoryThemesOwnAccents) {
    const std::pair<const char*, uint32_t> presets[] = {
        {"default", 0x22C8E0},        {"elegant-pink", 0xEC3D96},  {"machi", 0x5EC738},
        {"black", 0xF2F2F2},          {"purple-studio", 0x8A7CF6}, {"prism", 0xE0569A},
        {"rainbow", 0xC85AA0},        {"emo", 0xFF3D85},           {"light", 0x00758A},
        {"light-pink", 0xD6006E},     {"creamy", 0x416653},        {"win31", 0x1A2E7C},
        {"win31-midnight", 0x315E87}, {"win31-hotdog", 0x873F43},  {"macintosh", 0x435D73},
        {"macintosh-dark", 0xB0C8DD},
    };
    for (const auto& [id, rgb] : presets) {
        const auto choices = vy::ThemeAccentChoicesFor(id);
        EXPECT_EQ(choices[0].color, Rgb(rgb)) << id;
        for (size_t i = 1; i < choices.size(); ++i) {
            EXPECT_FALSE(choices[i].id.empty()) << id;
            EXPECT_NE(choices[i].id, "preset") << id;
            EXPECT_EQ(choices[i].color.a, 1.0f) << id;
        }
    }
}

TEST(ThemeAccents, KnownAccentsAreThoseOfTheTheme) {
    EXPECT_TRUE(vy::ThemeAccentKnown("machi", "gold"));
    EXPECT_TRUE(vy::ThemeAccentKnown("anything", "preset"));
    EXPECT_FALSE(vy::ThemeAccentKnown("default", "gold"));
    EXPECT_FALSE(vy::ThemeAccentKnown("machi", "Gold"));
}

TEST(ThemeAccents, SelectingAnAccentRecoloursAndPresetRestores) {
    ASSERT_TRUE(vy::SelectTheme("machi"));
    int calls = 0;
    vy::AddThemeObserver([&] { ++calls; });
    ASSERT_TRUE(vy::SelectThemeAccent("gold"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(vy::SelectedThemeAccentId(), "gold");
    const vy::Theme& t = vy::GetTheme();
    const vy::Color gold = Rgb(0xD4AA32);
    for (const vy::Color* c : {&t.accent, &t.focusRing, &t.accentAlt, &t.dockDropTarget, &t.accentTertiary}) {
        EXPECT_EQ(*c, gold);
    }
    ASSERT_TRUE(vy::SelectThemeAccent("preset"));
    EXPECT_EQ(vy::GetTheme().accent, Rgb(0x5EC738));
    EXPECT_EQ(vy::GetTheme(), vy::MakeMachiTheme());
}

TEST(ThemeAccents, UnknownAccentsAreRefusedAndChangeNothing) {
    ASSERT_TRUE(vy::SelectThemeAccent("mint"));
    const vy::Theme before = vy::GetTheme();
    EXPECT_FALSE(vy::SelectThemeAccent("gold"));
    EXPECT_FALSE(vy::SelectThemeAccent(""));
    EXPECT_EQ(vy::SelectedThemeAccentId(), "mint");
    EXPECT_EQ(vy::GetTheme(), before);
}

TEST(ThemeAccents, DerivedFieldsFollowTheInkThatReadsOnTheAccent) {
    const vy::Color black = vy::palette::kBlack;
    const vy::Color white = vy::palette::kWhite;
    ASSERT_TRUE(vy::SelectTheme("light"));
    const vy::Theme light = vy::BaseTheme();

    // Violet is dark: white ink, hover and pressed darken.
    ASSERT_TRUE(vy::SelectThemeAccent("violet"));
    const vy::Color violet = Rgb(0x6D5BC4);
    const vy::Theme& v = vy::GetTheme();
    EXPECT_EQ(v.textOnAccent, white);
    EXPECT_EQ(v.accentHover, violet.Lerp(black, 0.12f));
    EXPECT_EQ(v.accentPressed, violet.Lerp(black, 0.24f));
    EXPECT_EQ(v.accentMuted, violet.Lerp(light.window, 0.56f));
    EXPECT_EQ(v.selected, violet.Lerp(light.window, 0.68f));
    EXPECT_EQ(v.controlText, vy::ReadableInkOn(v.selected, light.controlText, light.text));

    // Teal barely reads with black ink; darkening it for the pressed state would lose contrast, so
    // pressed lightens instead.
    ASSERT_TRUE(vy::SelectThemeAccent("teal"));
    const vy::Color teal = Rgb(0x16877E);
    const vy::Theme& t = vy::GetTheme();
    EXPECT_EQ(t.textOnAccent, black);
    EXPECT_EQ(t.accentHover, teal.Lerp(white, 0.12f));
    EXPECT_EQ(t.accentPressed, teal.Lerp(white, 0.24f));
}

TEST(ThemeAccents, InterfaceScaleMultipliesOnlyScaledFields) {
    const uint64_t generation = vy::ThemeGeneration();
    vy::SetUiScale(1.5f);
    EXPECT_EQ(vy::ThemeGeneration(), generation);  // callers relayout themselves
    EXPECT_EQ(vy::UiScale(), 1.5f);
    const vy::Theme& active = vy::GetTheme();
    const vy::Theme& base = vy::BaseTheme();
    EXPECT_EQ(active.fontSize, 19.5f);
    EXPECT_EQ(base.fontSize, 13.0f);
    EXPECT_EQ(active.dockGutter, 18.0f);
    EXPECT_EQ(active.newTrackPromptInset, 4.5f);
    EXPECT_EQ(active.settingsColumnWidth, 354.0f);
    EXPECT_EQ(active.settingsSplitFraction, base.settingsSplitFraction);
    EXPECT_EQ(active.motionFastMs, base.motionFastMs);
    EXPECT_EQ(active.glassBlur, base.glassBlur);
    EXPECT_EQ(active.textRendering, base.textRendering);
    EXPECT_EQ(active.window, base.window);

    ASSERT_TRUE(vy::SelectTheme("win31"));
    EXPECT_EQ(vy::GetTheme().fontSize, 18.0f);  // a newly applied theme is scaled too

    vy::SetUiScale(5.0f);
    EXPECT_EQ(vy::UiScale(), 2.0f);
    vy::SetUiScale(0.1f);
    EXPECT_EQ(vy::UiScale(), 0.75f);
    vy::SetUiScale(std::nanf(""));
    EXPECT_EQ(vy::UiScale(), 2.0f);
    EXPECT_EQ(vy::GetTheme().rowHeight, 52.0f);
}

TEST(ThemeAccents, ScaleStepsMoveFromTheNearestStep) {
    struct Case {
        float scale;
        int steps;
        float expected;
    };
    const Case cases[] = {{1.0f, 1, 1.15f},   {1.0f, -1, 0.85f}, {1.07f, 1, 1.15f}, {2.0f, 1, 2.0f},
                          {0.75f, -3, 0.75f}, {0.8f, 0, 0.75f},  {1.6f, 0, 1.5f},   {5.0f, -1, 1.75f},
                          {0.1f, 2, 1.0f},    {1.0f, 100, 2.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(vy::SteppedUiScale(c.scale, c.steps), c.expected) << c.scale << " " << c.steps;
    }
}

TEST(ThemeAccents, ScaleLabelsAndTextSizeCategories) {
    EXPECT_EQ(vy::UiScaleLabel(0.85f), L"85%");
    EXPECT_EQ(vy::UiScaleLabel(1.3f), L"130%");
    EXPECT_EQ(vy::UiScaleLabel(1.15f), L"115%");
    EXPECT_EQ(vy::UiScaleLabel(2.0f), L"200%");
    EXPECT_EQ(vy::UiScaleForTextSizeCategory(TextSizeCategory{3}), 1.0f);
    EXPECT_EQ(vy::UiScaleForTextSizeCategory(TextSizeCategory{9}), 2.0f);
    EXPECT_NEAR(vy::UiScaleForTextSizeCategory(TextSizeCategory{0}), 0.8235f, 1e-4);
    EXPECT_EQ(vy::UiScaleForTextSizeCategory(TextSizeCategory{12}), 1.0f);
    EXPECT_EQ(vy::UiScaleForTextSizeCategory(TextSizeCategory{-1}), 1.0f);
    EXPECT_FALSE(vy::IsAccessibilityTextSize(TextSizeCategory{6}));
    EXPECT_TRUE(vy::IsAccessibilityTextSize(TextSizeCategory{7}));
}

TEST(ThemeAccents, HighContrastOverridesTheActiveThemeOnly) {
    vy::SetUiScale(1.3f);
    int calls = 0;
    vy::AddThemeObserver([&] { ++calls; });
    vy::SetSystemAccessibilityState(true, true);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(vy::SystemHighContrast());
    const vy::Theme& active = vy::GetTheme();
    const vy::Theme& base = vy::BaseTheme();
    EXPECT_EQ(active.border, active.text);
    EXPECT_NE(base.border, base.text);
    EXPECT_EQ(active.accentPressed, active.accent);
    EXPECT_EQ(active.textOnAccent, active.window);
    EXPECT_EQ(active.tabPlayingGold, active.attention);
    EXPECT_EQ(active.collideSolid, active.negative);
    EXPECT_EQ(active.collideOneWay, active.positive);
    EXPECT_EQ(active.inactivePictureOpacity, 0.65f);
    EXPECT_EQ(active.disabledOpacity, 1.0f);
    EXPECT_FLOAT_EQ(active.fontSize, 13.0f * 1.3f);

    ASSERT_TRUE(vy::SelectTheme("light"));  // stays on across theme changes
    EXPECT_EQ(vy::GetTheme().separator, vy::GetTheme().text);

    vy::SetSystemAccessibilityState(false, true);
    vy::Theme expected = vy::BaseTheme();
    vy::detail::ScaleTheme(vy::BaseTheme(), 1.3f, expected);
    EXPECT_EQ(vy::GetTheme(), expected);
}

TEST(ThemeAccents, PlayingTabTitlePulsesUnlessMotionIsReduced) {
    const vy::Theme& t = vy::GetTheme();
    const vy::Color at0 = vy::PlayingTabTitleColor(t, 0.0);
    EXPECT_EQ(at0, t.tabPlayingGold.Lerp(t.tabPlayingYellow, 0.39f));
    EXPECT_NE(vy::PlayingTabTitleColor(t, 0.7), at0);
    EXPECT_EQ(vy::PlayingTabTitleColor(t, 2.8), at0);  // one period later (to float precision)
    vy::SetSystemAccessibilityState(false, false);
    EXPECT_FALSE(vy::SystemMotionEnabled());
    const vy::Color still = t.tabPlayingGold.Lerp(t.tabPlayingYellow, 0.28f);
    for (double time : {0.0, 0.7, 1.3, 100.0}) EXPECT_EQ(vy::PlayingTabTitleColor(t, time), still) << time;
}

}  // namespace
