#include "framework/core/ThemeRegistry.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/core/FactoryThemes.h"
#include "framework/core/ThemeAccents.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

// Every test runs in its own process, so each starts from the initial theme state.
namespace {

using vy::palette::Rgb;

vy::NamedTheme Custom(std::string id, vy::Color accent) {
    vy::NamedTheme entry;
    entry.id = std::move(id);
    entry.name = L"Custom";
    entry.theme.accent = accent;
    entry.family = "default";
    return entry;
}

TEST(ThemeRegistry, StartsWithTheDefaultFactoryTheme) {
    EXPECT_EQ(vy::SelectedThemeId(), "default");
    EXPECT_EQ(vy::SelectedThemeAccentId(), "preset");
    EXPECT_EQ(vy::ThemeGeneration(), 1u);
    EXPECT_EQ(vy::UiScale(), 1.0f);
    EXPECT_EQ(vy::BaseTheme(), vy::RegisteredThemes().front().theme);
    EXPECT_EQ(vy::GetTheme(), vy::BaseTheme());
    EXPECT_FALSE(vy::SelectedWindowChrome());
    EXPECT_FALSE(vy::BareDockTabStripPreference());
    EXPECT_TRUE(vy::DockGuttersPreference());
    EXPECT_TRUE(vy::ApplicationUiFontFamily().empty());
}

TEST(ThemeRegistry, SelectingAppliesTheThemeAndNotifies) {
    int calls = 0;
    vy::AddThemeObserver([&] { ++calls; });
    ASSERT_TRUE(vy::SelectTheme("black"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(vy::ThemeGeneration(), 2u);
    EXPECT_EQ(vy::SelectedThemeId(), "black");
    EXPECT_EQ(vy::GetTheme(), vy::MakeBlackTheme());
    EXPECT_FALSE(vy::SelectTheme("Black"));
    EXPECT_FALSE(vy::SelectTheme(""));
    EXPECT_EQ(vy::SelectedThemeId(), "black");
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(vy::SelectTheme("win31"));
    EXPECT_TRUE(vy::SelectedWindowChrome());
}

TEST(ThemeRegistry, ReselectingKeepsTheAccentAndSelectingAnotherResetsIt) {
    ASSERT_TRUE(vy::SelectTheme("machi"));
    ASSERT_TRUE(vy::SelectThemeAccent("gold"));
    const uint64_t generation = vy::ThemeGeneration();
    EXPECT_TRUE(vy::SelectTheme("machi"));
    EXPECT_EQ(vy::SelectedThemeAccentId(), "gold");
    EXPECT_EQ(vy::GetTheme().accent, Rgb(0xD4AA32));
    EXPECT_EQ(vy::ThemeGeneration(), generation);
    ASSERT_TRUE(vy::SelectTheme("emo"));
    EXPECT_EQ(vy::SelectedThemeAccentId(), "preset");
    EXPECT_EQ(vy::GetTheme().accent, Rgb(0xFF3D85));
}

TEST(ThemeRegistry, ReRegisteringTheSelectedThemeAppliesItAtOnce) {
    int calls = 0;
    vy::AddThemeObserver([&] { ++calls; });
    ASSERT_TRUE(vy::RegisterTheme(Custom("light", Rgb(0x123456))));
    EXPECT_EQ(calls, 0);  // "default" is selected, so nothing visible changes
    EXPECT_EQ(vy::RegisteredThemes()[8].id, "light");
    EXPECT_EQ(vy::RegisteredThemes()[8].theme.accent, Rgb(0x123456));
    EXPECT_EQ(vy::RegisteredThemes()[8].name, L"Custom");

    ASSERT_TRUE(vy::SelectThemeAccent("mint"));
    calls = 0;
    ASSERT_TRUE(vy::RegisterTheme(Custom("default", Rgb(0x654321))));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(vy::GetTheme().accent, Rgb(0x654321));
    EXPECT_EQ(vy::SelectedThemeAccentId(), "mint");
    EXPECT_EQ(vy::RegisteredThemes().front().id, "default");
}

TEST(ThemeRegistry, NewThemesAreAppendedAndIncompleteOnesRefused) {
    ASSERT_TRUE(vy::RegisterTheme(Custom("studio-x", Rgb(0x102030))));
    ASSERT_EQ(vy::RegisteredThemes().size(), 17u);
    EXPECT_EQ(vy::RegisteredThemes().back().id, "studio-x");
    EXPECT_FALSE(vy::RegisterTheme(Custom("", Rgb(0x102030))));
    vy::NamedTheme unnamed = Custom("unnamed", Rgb(0x102030));
    unnamed.name.clear();
    EXPECT_FALSE(vy::RegisterTheme(unnamed));
    EXPECT_EQ(vy::RegisteredThemes().size(), 17u);
    ASSERT_TRUE(vy::SelectTheme("studio-x"));
    EXPECT_EQ(vy::GetTheme().accent, Rgb(0x102030));
}

TEST(ThemeRegistry, BaseThemeOutsideTheRegistryClearsTheSelection) {
    ASSERT_TRUE(vy::SelectTheme("win31"));
    vy::Theme custom;
    custom.window = Rgb(0x010203);
    vy::SetBaseTheme(custom);
    EXPECT_EQ(vy::SelectedThemeId(), "");
    EXPECT_EQ(vy::SelectedThemeAccentId(), "preset");
    EXPECT_FALSE(vy::SelectedWindowChrome());
    EXPECT_EQ(vy::GetTheme().window, Rgb(0x010203));
    EXPECT_FALSE(vy::SelectThemeAccent("preset"));
}

TEST(ThemeRegistry, FontOverridesReplaceOnlyTheDefaultFamilies) {
    vy::SetApplicationFontFamilies(L"Inter", L"Fira Code");
    EXPECT_EQ(vy::ApplicationUiFontFamily(), L"Inter");
    EXPECT_EQ(vy::GetTheme().uiFontFamily, L"Inter");
    EXPECT_EQ(vy::BaseTheme().monoFontFamily, L"Fira Code");
    ASSERT_TRUE(vy::SelectTheme("win31"));
    EXPECT_EQ(vy::GetTheme().uiFontFamily, L"Helvetica");
    EXPECT_EQ(vy::GetTheme().monoFontFamily, L"Fira Code");
    ASSERT_TRUE(vy::SelectTheme("default"));
    EXPECT_EQ(vy::GetTheme().uiFontFamily, L"Inter");
    vy::SetApplicationFontFamilies(L"", L"Fira Code");
    EXPECT_EQ(vy::GetTheme().uiFontFamily, L"Urbanist");
    EXPECT_EQ(vy::GetTheme().monoFontFamily, L"Fira Code");
    EXPECT_TRUE(vy::ApplicationUiFontFamily().empty());
}

TEST(ThemeRegistry, FontOverrideViewsOutliveTheCallersText) {
    {
        std::wstring family = L"Temporary Sans";
        vy::SetApplicationFontFamilies(family, L"");
        family.assign(40, L'x');
    }
    EXPECT_EQ(vy::GetTheme().uiFontFamily, L"Temporary Sans");
    vy::SetBaseTheme(vy::Theme{});
    EXPECT_EQ(vy::GetTheme().uiFontFamily, L"Temporary Sans");
}

TEST(ThemeRegistry, FactoryThemeIdFillsOnlyAnEmptyId) {
    EXPECT_EQ(vy::FactoryThemeId(""), "default");
    EXPECT_EQ(vy::FactoryThemeId("no-such-theme"), "no-such-theme");
    EXPECT_EQ(vy::FactoryThemeId("emo"), "emo");
}

TEST(ThemeRegistry, ObserversRunInOrderAndMayChangeTheListWhileCalled) {
    std::vector<std::string> log;
    int selfId = 0;
    int addedId = 0;
    const int first = vy::AddThemeObserver([&] { log.push_back("first"); });
    selfId = vy::AddThemeObserver([&] {
        log.push_back("self");
        vy::RemoveThemeObserver(selfId);
        if (addedId == 0) addedId = vy::AddThemeObserver([&] { log.push_back("added"); });
    });
    const int last = vy::AddThemeObserver([&] { log.push_back("last"); });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(selfId, 2);
    EXPECT_EQ(last, 3);

    vy::RefreshSystemAccessibilitySettings();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "self", "last"}));
    log.clear();
    vy::RefreshSystemAccessibilitySettings();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "last", "added"}));
    EXPECT_EQ(addedId, 4);

    vy::RemoveThemeObserver(0);
    vy::RemoveThemeObserver(99);
    vy::RemoveThemeObserver(first);
    log.clear();
    vy::RefreshSystemAccessibilitySettings();
    EXPECT_EQ(log, (std::vector<std::string>{"last", "added"}));
    EXPECT_EQ(vy::AddThemeObserver(nullptr), 0);
    EXPECT_EQ(vy::AddThemeObserver([] {}), 5);
}

TEST(ThemeRegistry, DockPreferencesAreStored) {
    vy::SetBareDockTabStrip(true);
    vy::SetDockGutters(false);
    EXPECT_TRUE(vy::BareDockTabStripPreference());
    EXPECT_FALSE(vy::DockGuttersPreference());
}

TEST(ThemeRegistry, OmarchyIsRecognisedByItsDataFolder) {
    kvr::testing::TempDir home;
    std::filesystem::create_directories(home.path() / ".local" / "share" / "omarchy");
    kvr::testing::ScopedEnv env("HOME", home.path().string());
    EXPECT_TRUE(vy::RunningOnOmarchy());
}

TEST(ThemeRegistry, OtherDesktopsAreNotOmarchy) {
    kvr::testing::TempDir home;
    std::filesystem::create_directories(home.path() / ".local" / "share");
    kvr::testing::ScopedEnv env("HOME", home.path().string());
    EXPECT_FALSE(vy::RunningOnOmarchy());
}

}  // namespace
