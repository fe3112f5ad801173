#include "framework/core/Theme.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using vy::SurfaceMaterial;
using vy::palette::Rgb;
using vy::palette::Rgba;

TEST(Theme, DefaultConstructionGivesTheBasePalette) {
    const vy::Theme t;
    EXPECT_EQ(t.window, Rgb(0x0E1013));
    EXPECT_EQ(t.selected, Rgb(0x1C3A44));
    EXPECT_EQ(t.textMuted, Rgb(0x8EA2AE));
    EXPECT_EQ(t.envelopeShadow, Rgba(0x000000A6));
    EXPECT_EQ(t.codeSelection, Rgba(0x218CA173));
    EXPECT_EQ(t.collideOneWay, Rgba(0x3DDC976B));
    EXPECT_EQ(t.viewerBackground, Rgb(0x16191E));
    EXPECT_FLOAT_EQ(t.codeCurrentLine.a, 11.0f / 255.0f);
    EXPECT_EQ(t.uiFontFamily, L"Urbanist");
    EXPECT_EQ(t.monoFontFamily, L"SF Mono");
    EXPECT_EQ(t.fontSize, 13.0f);
    EXPECT_EQ(t.settingsSplitFraction, 0.46f);
    EXPECT_EQ(t.surfaceMaterial, SurfaceMaterial::Satin);
    for (const vy::Color& c : t.notchColors) EXPECT_EQ(c, vy::palette::kBlack);
    EXPECT_EQ(t.notchColorCount, 0);
}

TEST(Theme, DefaultConstructionHasNoWallpaperGlassOrDockGutters) {
    const vy::Theme t;
    EXPECT_TRUE(t.defaultWallpaper.empty());
    EXPECT_FALSE(t.allowsBareTabStrip);
    EXPECT_EQ(t.glassTransparency, 0.0f);
    EXPECT_EQ(t.glassBlur, 0.0f);
    EXPECT_EQ(t.glassFrost, 0.0f);
    EXPECT_EQ(t.dockSplitter, 5.0f);
    EXPECT_EQ(t.dockGutter, 0.0f);
    EXPECT_EQ(t.dockPanelRadius, 0.0f);
}

TEST(Theme, SurfaceMaterialTokensRoundTripExactly) {
    struct Case {
        SurfaceMaterial material;
        const char* token;
    };
    const Case cases[] = {{SurfaceMaterial::Satin, "satin"},
                          {SurfaceMaterial::Matte, "matte"},
                          {SurfaceMaterial::Gloss, "gloss"},
                          {SurfaceMaterial::Flat, "flat"},
                          {SurfaceMaterial::Grain, "grain"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(vy::SurfaceMaterialToken(c.material), c.token);
        EXPECT_EQ(vy::SurfaceMaterialFromToken(c.token), c.material) << c.token;
    }
    for (const char* unknown : {"Matte", "GLOSS", "", " flat", "velvet"}) {
        EXPECT_EQ(vy::SurfaceMaterialFromToken(unknown), SurfaceMaterial::Satin) << unknown;
    }
    EXPECT_EQ(vy::SurfaceMaterialFromToken(nullptr), SurfaceMaterial::Satin);
    EXPECT_STREQ(vy::SurfaceMaterialToken(static_cast<SurfaceMaterial>(7)), "satin");
}

TEST(Theme, CopiesCompareEqualAndEveryFieldTakesPart) {
    vy::Theme a;
    vy::Theme b = a;
    EXPECT_EQ(a, b);
    b.collideOneWay.a = 0.5f;
    EXPECT_NE(a, b);
    b = a;
    b.glassFrost = 0.1f;
    EXPECT_NE(a, b);
}

TEST(Theme, ColourFieldListCoversTheNinetySevenNamedColoursOnce) {
    const auto fields = vy::detail::ThemeColorFields();
    ASSERT_EQ(fields.size(), 97u);
    EXPECT_STREQ(fields.front().name, "window");
    EXPECT_STREQ(fields.back().name, "collideOneWay");
    std::set<std::string> names;
    for (const auto& field : fields) names.insert(field.name);
    EXPECT_EQ(names.size(), 97u);
    // Each entry names a distinct member: changing one field changes exactly one entry.
    vy::Theme t;
    for (const auto& field : fields) {
        vy::Theme changed = t;
        (changed.*field.member).r = 0.123f;
        int differing = 0;
        for (const auto& other : fields) differing += (changed.*other.member == t.*other.member) ? 0 : 1;
        EXPECT_EQ(differing, 1) << field.name;
    }
}

}  // namespace
