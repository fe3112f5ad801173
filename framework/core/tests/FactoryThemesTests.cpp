#include "framework/core/FactoryThemes.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/core/ThemeRegistry.h"

namespace {

using vy::SurfaceMaterial;
using vy::Theme;
using vy::palette::Rgb;

const vy::NamedTheme& Entry(std::string_view id) {
    for (const auto& entry : vy::RegisteredThemes()) {
        if (entry.id == id) return entry;
    }
    static vy::NamedTheme missing;
    ADD_FAILURE() << "no theme " << id;
    return missing;
}

TEST(FactoryThemes, RegistryHoldsTheSixteenThemesInOrder) {
    struct Case {
        const char* id;
        const wchar_t* name;
        const char* family;
        bool chrome;
        SurfaceMaterial material;
        const char* wallpaper;
        float glass[3];
    };
    const Case cases[] = {
        {"default", L"Default", "default", false, SurfaceMaterial::Satin, "default", {0.18f, 18, 0.36f}},
        {"elegant-pink",
         L"Elegant Pink",
         "default",
         false,
         SurfaceMaterial::Gloss,
         "elegant-pink",
         {0.22f, 24, 0.42f}},
        {"machi", L"Machi", "default", false, SurfaceMaterial::Satin, "machi", {0.2f, 20, 0.34f}},
        {"black", L"Film Noir", "default", false, SurfaceMaterial::Grain, "black", {0.14f, 14, 0.5f}},
        {"purple-studio",
         L"Purple Studio",
         "default",
         false,
         SurfaceMaterial::Gloss,
         "purple-studio",
         {0.24f, 28, 0.42f}},
        {"prism", L"Prism", "default", false, SurfaceMaterial::Gloss, "prism", {0.26f, 24, 0.36f}},
        {"rainbow", L"Rainbow", "default", false, SurfaceMaterial::Gloss, "rainbow", {0.22f, 18, 0.35f}},
        {"emo", L"Emo", "default", false, SurfaceMaterial::Grain, "emo", {0.18f, 16, 0.56f}},
        {"light", L"Light", "default", false, SurfaceMaterial::Matte, "light", {0.06f, 28, 0.88f}},
        {"light-pink",
         L"Light Pink",
         "default",
         false,
         SurfaceMaterial::Matte,
         "light-pink",
         {0.06f, 30, 0.88f}},
        {"creamy", L"Creamy", "default", false, SurfaceMaterial::Matte, "", {0, 0, 0}},
        {"win31", L"Redmond", "win31", true, SurfaceMaterial::Satin, "", {0, 0, 0}},
        {"win31-midnight", L"Redmond Midnight", "win31", true, SurfaceMaterial::Satin, "", {0, 0, 0}},
        {"win31-hotdog", L"Redmond Hotdog Stand", "win31", true, SurfaceMaterial::Satin, "", {0, 0, 0}},
        {"macintosh", L"Cupertino", "macintosh", true, SurfaceMaterial::Satin, "", {0, 0, 0}},
        {"macintosh-dark", L"Cupertino Midnight", "macintosh", true, SurfaceMaterial::Satin, "", {0, 0, 0}},
    };
    const auto themes = vy::RegisteredThemes();
    ASSERT_EQ(themes.size(), std::size(cases));
    for (size_t i = 0; i < themes.size(); ++i) {
        const Case& c = cases[i];
        const vy::NamedTheme& e = themes[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(e.id, c.id);
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.family, c.family);
        EXPECT_EQ(e.desktopChrome, c.chrome);
        EXPECT_EQ(e.theme.surfaceMaterial, c.material);
        EXPECT_EQ(e.theme.defaultWallpaper, c.wallpaper);
        EXPECT_FLOAT_EQ(e.theme.glassTransparency, c.glass[0]);
        EXPECT_FLOAT_EQ(e.theme.glassBlur, c.glass[1]);
        EXPECT_FLOAT_EQ(e.theme.glassFrost, c.glass[2]);
    }
}

TEST(FactoryThemes, NoNamedColourIsFullyTransparent) {
    for (const auto& entry : vy::RegisteredThemes()) {
        for (const auto& field : vy::detail::ThemeColorFields()) {
            EXPECT_GT((entry.theme.*field.member).a, 0.0f) << entry.id << " " << field.name;
        }
    }
}

TEST(FactoryThemes, PublicMakersReturnTheRegisteredValues) {
    const std::pair<const char*, std::function<Theme()>> makers[] = {
        {"machi", vy::MakeMachiTheme},
        {"black", vy::MakeBlackTheme},
        {"purple-studio", vy::MakePurpleStudioTheme},
        {"prism", vy::MakePrismTheme},
        {"rainbow", vy::MakeRainbowTheme},
        {"emo", vy::MakeEmoTheme},
        {"creamy", vy::MakeCreamyTheme},
        {"win31", vy::MakeWin31Theme},
        {"win31-midnight", vy::MakeWin31MidnightTheme},
        {"win31-hotdog", vy::MakeWin31HotdogTheme},
        {"macintosh", vy::MakeMacintoshTheme},
        {"macintosh-dark", vy::MakeMacintoshDarkTheme},
    };
    for (const auto& [id, make] : makers) EXPECT_EQ(make(), Entry(id).theme) << id;
}

TEST(FactoryThemes, ModernThemesShareTheDefaultDockMetricsExceptCreamy) {
    for (const char* id : {"default", "elegant-pink", "machi", "black", "purple-studio", "prism", "rainbow",
                           "emo", "light", "light-pink"}) {
        const Theme& t = Entry(id).theme;
        EXPECT_EQ(t.dockSplitter, 12.0f) << id;
        EXPECT_EQ(t.dockGutter, 12.0f) << id;
        EXPECT_EQ(t.dockPanelRadius, 8.0f) << id;
        EXPECT_TRUE(t.allowsBareTabStrip) << id;
    }
    const Theme& creamy = Entry("creamy").theme;
    EXPECT_EQ(creamy.dockSplitter, 5.0f);
    EXPECT_EQ(creamy.dockGutter, 0.0f);
    EXPECT_EQ(creamy.dockPanelRadius, 0.0f);
    EXPECT_FALSE(creamy.allowsBareTabStrip);
    EXPECT_TRUE(creamy.defaultWallpaper.empty());
}

TEST(FactoryThemes, LightDerivedThemesKeepWhatTheyDoNotOverride) {
    const Theme& light = Entry("light").theme;
    const Theme& pink = Entry("light-pink").theme;
    const Theme& creamy = Entry("creamy").theme;
    EXPECT_EQ(pink.positive, Rgb(0x096D48));
    EXPECT_EQ(pink.codeType, light.codeType);
    EXPECT_EQ(pink.radius, 7.0f);
    EXPECT_EQ(pink.surfaceLight, 0.68f);
    EXPECT_EQ(pink.accent, Rgb(0xD6006E));
    EXPECT_EQ(creamy.textOnAccent, Rgb(0xFFFFFF));
    EXPECT_EQ(creamy.waveform, Rgb(0x185FA8));
    EXPECT_EQ(creamy.accent, Rgb(0x416653));
    EXPECT_EQ(creamy.surfaceLight, 0.55f);
    // "light" itself inherits the default theme's untouched fields.
    EXPECT_EQ(light.envelope, Entry("default").theme.envelope);
}

TEST(FactoryThemes, ModernThemeValuesSpotCheck) {
    const Theme& rainbow = Entry("rainbow").theme;
    EXPECT_EQ(rainbow.notchColorCount, 6);
    EXPECT_EQ(rainbow.notchColors[5], Rgb(0x8A4AAA));
    EXPECT_EQ(rainbow.notchColors[6], vy::palette::kBlack);
    const Theme& emo = Entry("emo").theme;
    EXPECT_EQ(emo.notchColorCount, 3);
    EXPECT_EQ(emo.notchColors[2], Rgb(0xA855F7));
    EXPECT_EQ(emo.surfaceLight, 0.9f);
    EXPECT_EQ(emo.radiusLarge, 8.0f);
    const Theme& purple = Entry("purple-studio").theme;
    EXPECT_EQ(purple.sliderThumbSize, 14.0f);
    EXPECT_EQ(purple.radiusLarge, 16.0f);
    EXPECT_EQ(Entry("black").theme.codeSelection, vy::palette::Rgba(0xFFFFFF47));
    EXPECT_EQ(Entry("elegant-pink").theme.accentPressed, Rgb(0xE5378E));
}

TEST(FactoryThemes, DesktopThemesDeriveTheirColoursFromTheBaseColours) {
    const Theme& win31 = Entry("win31").theme;
    EXPECT_EQ(win31.scrollbar, win31.window);
    EXPECT_EQ(win31.scrollbarDisabled, win31.track);
    EXPECT_EQ(win31.codeCurrentLine, Rgb(0xECEDE8));
    EXPECT_EQ(win31.folder, Rgb(0x654D1C));
    EXPECT_EQ(win31.tabPlayingGold, Rgb(0x5E4814));
    EXPECT_EQ(win31.uiFontFamily, L"Helvetica");
    EXPECT_EQ(win31.fontSize, 12.0f);
    EXPECT_EQ(win31.scrollStepperSize, 16.0f);
    EXPECT_EQ(win31.radius, 0.0f);
    EXPECT_EQ(win31.surfaceLight, 0.0f);
    EXPECT_FLOAT_EQ(win31.gridMinor.a, 0.07f);
    EXPECT_FLOAT_EQ(win31.scrim.a, 0.24f);

    const Theme& midnight = Entry("win31-midnight").theme;
    EXPECT_EQ(midnight.focusRing, Rgb(0xA4C9EC));
    EXPECT_EQ(midnight.accent, Rgb(0x315E87));
    EXPECT_EQ(midnight.accentAlt, midnight.accent);
    EXPECT_EQ(midnight.folder, Rgb(0xD8B778));
    EXPECT_EQ(midnight.tabPlayingYellow, midnight.attention);

    const Theme& dark = Entry("macintosh-dark").theme;
    EXPECT_EQ(dark.tabPlayingGold, dark.attention.Lerp(vy::palette::kBlack, 0.03f));
    EXPECT_EQ(dark.folder, Rgb(0xD9BD87));
    EXPECT_EQ(dark.scrollbar, dark.track);  // the Redmond rule does not apply
    EXPECT_EQ(dark.uiFontFamily, L"Urbanist");
    EXPECT_EQ(dark.menuRowHeight, 28.0f);
    EXPECT_EQ(dark.dockPanelRadius, 7.0f);
    EXPECT_FLOAT_EQ(dark.gridMajor.a, 0.18f);
    EXPECT_FLOAT_EQ(dark.shadow.a, 0.32f);
    EXPECT_FLOAT_EQ(dark.codeFindCurrent.a, 0.28f);
    EXPECT_EQ(dark.codeFindCurrent.r, dark.attention.r);
    EXPECT_EQ(dark.waveformBandHigh, dark.codeNumber);
    EXPECT_EQ(dark.monitorGuide, vy::palette::Rgba(0xFFFFFF8C));

    const Theme& mac = Entry("macintosh").theme;
    EXPECT_EQ(mac.folder, Rgb(0x7B5716));
    EXPECT_EQ(mac.tabPlayingYellow, Rgb(0x72570F));
    EXPECT_EQ(mac.accentMuted, mac.selected);
    EXPECT_EQ(mac.viewerBackground, mac.panel);
    EXPECT_EQ(mac.motionMediumMs, 150.0f);
    EXPECT_EQ(mac.surfaceLight, 0.35f);
    for (const char* id : {"win31", "win31-midnight", "win31-hotdog", "macintosh", "macintosh-dark"}) {
        const Theme& t = Entry(id).theme;
        EXPECT_EQ(t.dockGutter, 8.0f) << id;
        EXPECT_EQ(t.dockSplitter, 5.0f) << id;
        EXPECT_FALSE(t.allowsBareTabStrip) << id;
        EXPECT_EQ(t.monoFontFamily, L"SF Mono") << id;
    }
}

}  // namespace
