#include "framework/core/ThemeAccents.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/core/ThemeRegistry.h"

namespace vy {

using palette::Rgb;

namespace {

using Alternatives = std::array<ThemeAccentChoice, 3>;

struct ThemeAlternatives {
    std::string_view themeId;
    Alternatives choices;
};

constexpr ThemeAlternatives kAlternatives[] = {
    {"default",
     {{{"blue", L"Blue", Rgb(0x4F8EDC)},
       {"mint", L"Mint", Rgb(0x3FB58B)},
       {"amber", L"Amber", Rgb(0xD49A32)}}}},
    {"elegant-pink",
     {{{"rose", L"Rose", Rgb(0xE74C7B)},
       {"lavender", L"Lavender", Rgb(0xAA78E8)},
       {"peach", L"Peach", Rgb(0xF08A68)}}}},
    {"machi",
     {{{"leaf", L"Leaf", Rgb(0x3FAF68)},
       {"gold", L"Gold", Rgb(0xD4AA32)},
       {"aqua", L"Aqua", Rgb(0x34B9A5)}}}},
    {"black",
     {{{"ice", L"Ice", Rgb(0x72C9E8)},
       {"amber", L"Amber", Rgb(0xE2A53A)},
       {"crimson", L"Crimson", Rgb(0xD94B5B)}}}},
    {"purple-studio",
     {{{"orchid", L"Orchid", Rgb(0xC46DCE)},
       {"cyan", L"Cyan", Rgb(0x43BED2)},
       {"gold", L"Gold", Rgb(0xD4A844)}}}},
    {"prism",
     {{{"violet", L"Violet", Rgb(0x9674E8)},
       {"teal", L"Teal", Rgb(0x35B2A5)},
       {"amber", L"Amber", Rgb(0xE09B3D)}}}},
    {"rainbow",
     {{{"orange", L"Orange", Rgb(0xE17B38)},
       {"green", L"Green", Rgb(0x42A967)},
       {"blue", L"Blue", Rgb(0x527BD5)}}}},
    {"emo",
     {{{"crimson", L"Crimson", Rgb(0xE33362)},
       {"violet", L"Violet", Rgb(0xA855F7)},
       {"tangerine", L"Tangerine", Rgb(0xFF7A2F)}}}},
    {"light",
     {{{"teal", L"Teal", Rgb(0x16877E)},
       {"violet", L"Violet", Rgb(0x6D5BC4)},
       {"amber", L"Amber", Rgb(0xB56A18)}}}},
    {"light-pink",
     {{{"coral", L"Coral", Rgb(0xCC5F61)},
       {"lavender", L"Lavender", Rgb(0x8A68C7)},
       {"ruby", L"Ruby", Rgb(0xB83D67)}}}},
    {"creamy",
     {{{"moss", L"Moss", Rgb(0x596739)},
       {"terracotta", L"Terracotta", Rgb(0x995E48)},
       {"slate", L"Slate", Rgb(0x526778)}}}},
    {"win31",
     {{{"teal", L"Teal", Rgb(0x006E6E)},
       {"maroon", L"Maroon", Rgb(0x800040)},
       {"purple", L"Purple", Rgb(0x5B3F8C)}}}},
    {"win31-midnight",
     {{{"sky", L"Sky", Rgb(0x3C8DCE)},
       {"violet", L"Violet", Rgb(0xA18ADF)},
       {"teal", L"Teal", Rgb(0x2D9893)}}}},
    {"win31-hotdog",
     {{{"mustard", L"Mustard", Rgb(0x8D6D13)},
       {"blue", L"Blue", Rgb(0x315DAA)},
       {"green", L"Green", Rgb(0x3B8B45)}}}},
    {"macintosh",
     {{{"purple", L"Purple", Rgb(0x7654B5)},
       {"teal", L"Teal", Rgb(0x178A83)},
       {"red", L"Red", Rgb(0xB84B4B)}}}},
    {"macintosh-dark",
     {{{"violet", L"Violet", Rgb(0xA184E1)},
       {"teal", L"Teal", Rgb(0x3BAA9D)},
       {"orange", L"Orange", Rgb(0xD47C3A)}}}},
};

constexpr Alternatives kFallbackAlternatives = kAlternatives[0].choices;

}  // namespace

std::array<ThemeAccentChoice, 4> ThemeAccentChoicesFor(std::string_view themeId) {
    Color preset = palette::kAccent;
    for (const NamedTheme& entry : RegisteredThemes()) {
        if (entry.id == themeId) {
            preset = entry.theme.accent;
            break;
        }
    }
    const Alternatives* alternatives = &kFallbackAlternatives;
    for (const ThemeAlternatives& row : kAlternatives) {
        if (row.themeId == themeId) alternatives = &row.choices;
    }
    return {ThemeAccentChoice{kThemeAccentPresetId, L"Theme Preset", preset}, (*alternatives)[0],
            (*alternatives)[1], (*alternatives)[2]};
}

bool ThemeAccentKnown(std::string_view themeId, std::string_view accentId) {
    const auto choices = ThemeAccentChoicesFor(themeId);
    return std::any_of(choices.begin(), choices.end(), [&](const auto& c) { return c.id == accentId; });
}

Color PlayingTabTitleColor(const Theme& theme, double t) {
    // A pulse with a period of 2.8 units of t; held still when the system asks for less motion.
    const double k =
        SystemMotionEnabled() ? 0.18 + 0.42 * (0.5 + 0.5 * std::sin(t * 2.243994752564138)) : 0.28;
    return theme.tabPlayingGold.Lerp(theme.tabPlayingYellow, static_cast<float>(k));
}

float SteppedUiScale(float scale, int steps) {
    int nearest = 0;
    for (int i = 1; i < static_cast<int>(kUiScaleSteps.size()); ++i) {
        // Strictly closer only, so a tie keeps the smaller step.
        if (std::fabs(kUiScaleSteps[i] - scale) < std::fabs(kUiScaleSteps[nearest] - scale)) nearest = i;
    }
    const int index = std::clamp(nearest + steps, 0, static_cast<int>(kUiScaleSteps.size()) - 1);
    return kUiScaleSteps[index];
}

std::wstring UiScaleLabel(float scale) {
    return std::to_wstring(static_cast<int>(scale * 100.0f + 0.5f)) + L"%";
}

float UiScaleForTextSizeCategory(TextSizeCategory category) {
    static constexpr float kBodySizes[] = {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53};
    const int index = static_cast<int>(category);
    if (index < 0 || index >= static_cast<int>(std::size(kBodySizes))) return 1.0f;
    return std::clamp(kBodySizes[index] / 17.0f, kMinUiScale, kMaxUiScale);
}

bool IsAccessibilityTextSize(TextSizeCategory category) {
    return static_cast<int>(category) > 6;
}

namespace detail {

Theme ThemeWithAccent(const Theme& theme, const Color& accent) {
    const Color black = palette::kBlack;
    const Color white = palette::kWhite;
    Theme t = theme;
    t.accent = t.focusRing = t.accentAlt = t.dockDropTarget = t.accentTertiary = accent;
    const Color ink = ReadableOn(accent, black, white);
    const bool whiteInk = ink == white;
    t.textOnAccent = ink;
    t.accentHover = accent.Lerp(whiteInk ? black : white, 0.12f);
    t.accentPressed = accent.Lerp(black, whiteInk ? 0.24f : 0.18f);
    if (ContrastRatio(ink, t.accentPressed) < 4.5f) t.accentPressed = accent.Lerp(white, 0.24f);
    t.accentMuted = accent.Lerp(theme.window, 0.56f);
    t.selected = accent.Lerp(theme.window, 0.68f);
    t.controlText = ReadableInkOn(t.selected, theme.controlText, theme.text);
    return t;
}

void ScaleTheme(const Theme& base, float scale, Theme& active) {
    for (float Theme::*field : ThemeScaledFields()) active.*field = base.*field * scale;
}

void ApplyHighContrast(Theme& t) {
    t.border = t.separator = t.controlText = t.textMuted = t.textDim = t.scrollbar = t.track =
        t.trackDisabled = t.gridMinor = t.gridMajor = t.marquee = t.text;
    t.focusRing = t.accentPressed = t.accentTertiary = t.accent;
    t.textOnAccent = t.canvas = t.previewBackground = t.picture = t.viewerBackground = t.marqueeShade =
        t.window;
    t.tabPlayingYellow = t.tabPlayingGold = t.collideTrigger = t.attention;
    t.collideSolid = t.negative;
    t.collideOneWay = t.positive;
    t.inactivePictureOpacity = 0.65f;
    t.disabledOpacity = 1.0f;
}

}  // namespace detail

}  // namespace vy
