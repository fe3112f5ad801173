#include "framework/core/FactoryThemes.h"

#include "framework/base/FontFamilies.h"

namespace vy {

using palette::Rgb;
using palette::Rgba;

namespace {

Color WithAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

Theme MakeDefaultTheme() {
    Theme t;
    t.dockSplitter = 12;
    t.dockGutter = 12;
    t.dockPanelRadius = 8;
    t.defaultWallpaper = "default";
    t.allowsBareTabStrip = true;
    t.glassTransparency = 0.18f;
    t.glassBlur = 18;
    t.glassFrost = 0.36f;
    return t;
}

Theme MakeElegantPinkTheme() {
    Theme t = MakeDefaultTheme();
    t.selected = Rgb(0x4A162D);
    t.focusRing = Rgb(0xEC3D96);
    t.accent = Rgb(0xEC3D96);
    t.accentHover = Rgb(0xF26DB5);
    t.accentPressed = Rgb(0xE5378E);
    t.accentMuted = Rgb(0x8E1A56);
    t.envelope = Rgb(0xC8F24E);
    t.envelopeKey = Rgb(0xF0FBC6);
    t.codeKeyword = Rgb(0xF07DBE);
    t.codeSelection = Rgba(0xED3D9673);
    t.codeSelectionIdle = Rgba(0xED3D9638);
    t.accentAlt = Rgb(0xEC3D96);
    t.dockDropTarget = Rgb(0xEC3D96);
    t.accentTertiary = Rgb(0xEC3D96);
    t.defaultWallpaper = "elegant-pink";
    t.surfaceMaterial = SurfaceMaterial::Gloss;
    t.glassTransparency = 0.22f;
    t.glassBlur = 24;
    t.glassFrost = 0.42f;
    return t;
}

Theme MakeLightTheme() {
    Theme t = MakeDefaultTheme();
    t.window = Rgb(0xE8ECF0);
    t.raised = Rgb(0xF7F9FA);
    t.popup = Rgb(0xF8FAFB);
    t.panel = Rgb(0xF0F3F5);
    t.hover = Rgb(0xDBE3E8);
    t.selected = Rgb(0xD5E9EE);
    t.input = Rgb(0xFCFDFD);
    t.disabled = Rgb(0xE1E6EA);
    t.readOnly = Rgb(0xEBEFF2);
    t.border = Rgb(0xB3BFC7);
    t.focusRing = Rgb(0x00758A);
    t.borderDisabled = Rgb(0xCED6DC);
    t.borderReadOnly = Rgb(0xBCC7CF);
    t.accent = Rgb(0x00758A);
    t.accentHover = Rgb(0x00667A);
    t.accentPressed = Rgb(0x005568);
    t.accentMuted = Rgb(0xB7DFE6);
    t.text = Rgb(0x25313A);
    t.textOnAccent = Rgb(0xFFFFFF);
    t.controlText = Rgb(0x25313A);
    t.textMuted = Rgb(0x425563);
    t.textHint = Rgb(0x425563);
    t.textDim = Rgb(0x536671);
    t.textDisabled = Rgb(0x44545D);
    t.textSubtle = Rgb(0x425563);
    t.scrollbarDisabled = Rgb(0x536671);
    t.track = Rgb(0x9CAAB4);
    t.trackDisabled = Rgb(0xCCD5DB);
    t.positive = Rgb(0x096D48);
    t.attention = Rgb(0x825600);
    t.negative = Rgb(0xB42334);
    t.folder = Rgb(0x7B5716);
    t.waveform = Rgb(0x185FA8);
    t.waveformBackground = Rgb(0xF7F9FA);
    t.waveformBandMid = Rgb(0x185FA8);
    t.playhead = Rgb(0x825600);
    t.scrollbar = Rgb(0x7A8A96);
    t.codeBackground = Rgb(0xF7F9FA);
    t.codeKeyword = Rgb(0x006C80);
    t.codeType = Rgb(0x156B46);
    t.codeBuiltin = Rgb(0x5B3F91);
    t.codeNumber = Rgb(0x7A4A00);
    t.codeString = Rgb(0x7B3F0A);
    t.codeComment = Rgb(0x52646E);
    t.codeOperator = Rgb(0x2E3C44);
    t.codePreprocessor = Rgb(0x7A325D);
    t.codeGutterText = Rgb(0x60717B);
    t.codeGutterActive = Rgb(0x25343C);
    t.codeCurrentLine = Rgb(0xE9F1F4);
    t.codeSelection = Rgb(0xB4DFE7);
    t.codeSelectionIdle = Rgb(0xD6E9ED);
    t.codeBracket = Rgb(0x70818B);
    t.codeIndentGuide = Rgb(0xD3DBDF);
    t.codeFindMatch = Rgb(0xF7EACA);
    t.codeFindCurrent = Rgb(0xF1DDAA);
    t.codeExecution = Rgb(0xDCECE3);
    t.separator = Rgb(0xD0D9DE);
    t.panelAlt = Rgb(0xF0F3F5);
    t.textAlt = Rgb(0x425563);
    t.scrim = Rgba(0x1A212961);
    t.shadow = Rgba(0x1A21292E);
    t.picture = Rgb(0x000000);
    t.timeline = Rgb(0xF0F3F5);
    t.trackHeader = Rgb(0xF7F9FA);
    t.trackVideo = Rgb(0xF3F4F6);
    t.trackAudio = Rgb(0xECEEF1);
    t.clipVideo = Rgb(0x2C6A8A);
    t.clipAudio = Rgb(0x2E7A5C);
    t.clipTitle = Rgb(0x6A4F8A);
    t.clipTranscript = Rgb(0x4A5870);
    t.clipAdjustment = Rgb(0x8A6A2C);
    t.clipPicked = Rgb(0xD5E9EE);
    t.clipBroken = Rgb(0xA84A52);
    t.accentAlt = Rgb(0x00758A);
    t.dockDropTarget = Rgb(0x00758A);
    t.canvas = Rgb(0xF0F3F5);
    t.gridMinor = Rgba(0x0000001A);
    t.gridMajor = Rgba(0x00000038);
    t.marquee = Rgba(0x000000E5);
    t.marqueeShade = Rgba(0xFFFFFFD9);
    t.transparencyLight = Rgb(0xDDDEE1);
    t.transparencyDark = Rgb(0xC7C9CD);
    t.tabPlayingYellow = Rgb(0x795D10);
    t.tabPlayingGold = Rgb(0x684D0B);
    t.accentTertiary = Rgb(0x00758A);
    t.collideSolid = Rgba(0xB423346B);
    t.collideTrigger = Rgba(0x8256006B);
    t.collideOneWay = Rgba(0x096D486B);
    t.radius = 7;
    t.defaultWallpaper = "light";
    t.surfaceLight = 0.68f;
    t.surfaceMaterial = SurfaceMaterial::Matte;
    t.viewerBackground = Rgb(0xF0F3F5);
    t.glassTransparency = 0.06f;
    t.glassBlur = 28;
    t.glassFrost = 0.88f;
    return t;
}

Theme MakeLightPinkTheme() {
    Theme t = MakeLightTheme();
    t.window = Rgb(0xEEE9EC);
    t.raised = Rgb(0xFBF7F9);
    t.popup = Rgb(0xFCF9FB);
    t.panel = Rgb(0xF5F0F3);
    t.hover = Rgb(0xE8DEE5);
    t.selected = Rgb(0xF9D3E6);
    t.input = Rgb(0xFDFBFC);
    t.disabled = Rgb(0xE6DEE4);
    t.readOnly = Rgb(0xF0E8ED);
    t.border = Rgb(0xC2B7BE);
    t.focusRing = Rgb(0xD6006E);
    t.borderDisabled = Rgb(0xD7CDD4);
    t.borderReadOnly = Rgb(0xCBBFC7);
    t.accent = Rgb(0xD6006E);
    t.accentHover = Rgb(0xBC0061);
    t.accentPressed = Rgb(0x9E0052);
    t.accentMuted = Rgb(0xF6C9DF);
    t.text = Rgb(0x302B32);
    t.controlText = Rgb(0x302B32);
    t.textMuted = Rgb(0x594F5B);
    t.textHint = Rgb(0x594F5B);
    t.textDim = Rgb(0x675B67);
    t.textDisabled = Rgb(0x665B67);
    t.textSubtle = Rgb(0x594F5B);
    t.scrollbarDisabled = Rgb(0x675B67);
    t.track = Rgb(0xAC9AA5);
    t.trackDisabled = Rgb(0xD4C8D1);
    t.waveformBackground = Rgb(0xFAF6F8);
    t.envelope = Rgb(0xC8F24E);
    t.envelopeKey = Rgb(0xF0FBC6);
    t.scrollbar = Rgb(0x8F7C89);
    t.codeBackground = Rgb(0xFAF6F8);
    t.codeKeyword = Rgb(0xBC0061);
    t.codeCurrentLine = Rgb(0xF0E5EC);
    t.codeSelection = Rgb(0xF3BFD9);
    t.codeSelectionIdle = Rgb(0xF8DAEA);
    t.codeIndentGuide = Rgb(0xDCCFD8);
    t.separator = Rgb(0xDCD2D8);
    t.panelAlt = Rgb(0xF5F0F3);
    t.textAlt = Rgb(0x594F5B);
    t.timeline = Rgb(0xF5F0F3);
    t.trackHeader = Rgb(0xFBF7F9);
    t.trackVideo = Rgb(0xF8F1F5);
    t.trackAudio = Rgb(0xEFE6EC);
    t.clipPicked = Rgb(0xF9D3E6);
    t.accentAlt = Rgb(0xD6006E);
    t.dockDropTarget = Rgb(0xD6006E);
    t.canvas = Rgb(0xF5F0F3);
    t.accentTertiary = Rgb(0xD6006E);
    t.defaultWallpaper = "light-pink";
    t.viewerBackground = Rgb(0xF5F0F3);
    t.glassBlur = 30;
    return t;
}

// The desktop-look themes set only their base colours; everything else derives from them here.
void FinishDesktopTheme(Theme& t, bool cupertino, bool dark) {
    t.disabled = t.panelAlt = t.trackHeader = t.codeCurrentLine = t.viewerBackground = t.panel;
    t.readOnly = t.timeline = t.canvas = t.window;
    t.borderReadOnly = t.trackDisabled = t.border;
    t.borderDisabled = t.codeIndentGuide = t.separator;
    t.trackAudio = t.raised;
    t.codeBackground = t.waveformBackground = t.trackVideo = t.marqueeShade = t.transparencyLight = t.input;
    t.transparencyDark = t.codeSelectionIdle = t.hover;

    t.focusRing = t.accentAlt = t.dockDropTarget = t.accentTertiary = t.accent;
    t.accentMuted = t.clipVideo = t.codeSelection = t.selected;

    t.textHint = t.textDim = t.textDisabled = t.textSubtle = t.textAlt = t.codeComment = t.codeGutterText =
        t.textMuted;
    t.clipPicked = t.marquee = t.codeOperator = t.codeGutterActive = t.codeBracket = t.text;
    t.gridMinor = WithAlpha(t.text, dark ? 0.08f : 0.07f);
    t.gridMajor = WithAlpha(t.text, dark ? 0.18f : 0.16f);

    t.scrollbarDisabled = t.scrollbar = t.track;

    t.codePreprocessor = t.codeBuiltin;
    t.waveform = t.waveformBandMid = t.codeType;
    t.waveformBandLow = t.codeKeyword;
    t.waveformBandHigh = t.codeNumber;
    t.playhead = t.negative;
    t.codeFindMatch = WithAlpha(t.attention, 0.16f);
    t.codeFindCurrent = WithAlpha(t.attention, 0.28f);
    t.codeExecution = WithAlpha(t.positive, 0.12f);

    t.collideSolid = WithAlpha(t.negative, 0.35f);
    t.collideTrigger = WithAlpha(t.attention, 0.35f);
    t.collideOneWay = WithAlpha(t.positive, 0.35f);

    t.previewBackground = palette::kBlack;
    t.picture = Rgb(0x0B0C0E);
    t.monitorGuide = Rgba(0xFFFFFF8C);
    t.clipAudio = Rgb(0x46786E);
    t.clipTitle = Rgb(0x786383);
    t.clipTranscript = Rgb(0x5A7282);
    t.clipAdjustment = Rgb(0x806C43);
    t.clipBroken = Rgb(0x95565D);
    t.scrim = WithAlpha(palette::kBlack, dark ? 0.48f : 0.24f);
    t.shadow = WithAlpha(palette::kBlack, dark ? 0.32f : 0.16f);

    if (dark) {
        t.tabPlayingYellow = t.attention;
        t.tabPlayingGold = t.attention.Lerp(palette::kBlack, 0.03f);
    } else {
        t.folder = Rgb(0x7B5716);
        t.tabPlayingYellow = Rgb(0x72570F);
        t.tabPlayingGold = Rgb(0x684D0B);
    }

    const bool redmond = !cupertino;
    t.uiFontFamily = redmond ? L"Helvetica" : kUiFontFamily;
    t.monoFontFamily = L"SF Mono";
    t.fontSize = redmond ? 12 : 13;
    t.fontSizeLarge = redmond ? 14 : 15;
    t.focusRingWidth = redmond ? 1.0f : 1.5f;
    t.scrollBarThickness = redmond ? 16 : 14;
    t.scrollStepperSize = redmond ? 16 : 0;
    t.checkBoxSize = redmond ? 15 : 16;
    t.sliderThumbSize = 14;
    t.titleBarHeight = redmond ? 28 : 32;
    t.captionButtonWidth = redmond ? 30 : 36;
    t.menuRowHeight = redmond ? 26 : 28;
    t.radiusSmall = redmond ? 0 : 5;
    t.radius = redmond ? 0 : 7;
    t.radiusLarge = redmond ? 0 : 10;
    t.rowHeight = redmond ? 26 : 28;
    t.controlHeight = redmond ? 28 : 32;
    t.chromeBarHeight = redmond ? 36 : 40;
    t.dockTabHeight = redmond ? 26 : 28;
    t.dockGutter = 8;
    t.dockPanelRadius = redmond ? 0 : 7;
    t.motionFastMs = redmond ? 60 : 90;
    t.motionMediumMs = redmond ? 100 : 150;
    t.surfaceLight = redmond ? 0.0f : 0.35f;
    t.defaultWallpaper = {};
    t.allowsBareTabStrip = false;
    t.glassTransparency = t.glassBlur = t.glassFrost = 0;

    if (redmond) t.scrollbar = t.window;
}

}  // namespace

Theme MakeMachiTheme() {
    Theme t = MakeDefaultTheme();
    t.selected = Rgb(0x20331A);
    t.focusRing = Rgb(0x5EC738);
    t.accent = Rgb(0x5EC738);
    t.accentHover = Rgb(0x7EE05A);
    t.accentPressed = Rgb(0x449E23);
    t.accentMuted = Rgb(0x3A612C);
    t.textOnAccent = Rgb(0x0D140A);
    t.codeKeyword = Rgb(0x7EDB5C);
    t.codeSelection = Rgba(0x5EC7386B);
    t.codeSelectionIdle = Rgba(0x5EC73833);
    t.accentAlt = Rgb(0x5EC738);
    t.dockDropTarget = Rgb(0x5EC738);
    t.accentTertiary = Rgb(0x5EC738);
    t.defaultWallpaper = "machi";
    t.glassTransparency = 0.2f;
    t.glassBlur = 20;
    t.glassFrost = 0.34f;
    return t;
}

Theme MakeBlackTheme() {
    Theme t = MakeDefaultTheme();
    t.window = Rgb(0x000000);
    t.raised = Rgb(0x111111);
    t.popup = Rgb(0x141414);
    t.panel = Rgb(0x0A0A0A);
    t.hover = Rgb(0x1A1A1A);
    t.selected = Rgb(0x222222);
    t.input = Rgb(0x000000);
    t.disabled = Rgb(0x0A0A0A);
    t.readOnly = Rgb(0x111111);
    t.border = Rgb(0x2A2A2A);
    t.focusRing = Rgb(0xF2F2F2);
    t.borderDisabled = Rgb(0x1A1A1A);
    t.borderReadOnly = Rgb(0x3A3A3A);
    t.accent = Rgb(0xF2F2F2);
    t.accentHover = Rgb(0xFFFFFF);
    t.accentPressed = Rgb(0xC8C8C8);
    t.accentMuted = Rgb(0x5A5A5A);
    t.text = Rgb(0xF0F0F0);
    t.textOnAccent = Rgb(0x000000);
    t.controlText = Rgb(0xF0F0F0);
    t.textMuted = Rgb(0xA8A8A8);
    t.textHint = Rgb(0xA8A8A8);
    t.textDim = Rgb(0x9A9A9A);
    t.textDisabled = Rgb(0xA8A8A8);
    t.textSubtle = Rgb(0xA8A8A8);
    t.scrollbarDisabled = Rgb(0x9A9A9A);
    t.track = Rgb(0x3A3A3A);
    t.trackDisabled = Rgb(0x2A2A2A);
    t.waveform = Rgb(0xD0D0D0);
    t.waveformBackground = Rgb(0x000000);
    t.waveformBandMid = Rgb(0xD0D0D0);
    t.scrollbar = Rgb(0x3A3A3A);
    t.codeBackground = Rgb(0x000000);
    t.codeKeyword = Rgb(0xD8D8D8);
    t.codeComment = Rgb(0x8A8A8A);
    t.codeOperator = Rgb(0xA8A8A8);
    t.codeGutterText = Rgb(0x8A8A8A);
    t.codeGutterActive = Rgb(0xF0F0F0);
    t.codeCurrentLine = Rgba(0xFFFFFF0A);
    t.codeSelection = Rgba(0xFFFFFF47);
    t.codeSelectionIdle = Rgba(0xFFFFFF24);
    t.codeBracket = Rgba(0xFFFFFF2E);
    t.codeIndentGuide = Rgba(0xFFFFFF0F);
    t.separator = Rgb(0x1A1A1A);
    t.panelAlt = Rgb(0x000000);
    t.textAlt = Rgb(0xA8A8A8);
    t.picture = Rgb(0x000000);
    t.timeline = Rgb(0x000000);
    t.trackHeader = Rgb(0x0A0A0A);
    t.trackVideo = Rgb(0x000000);
    t.trackAudio = Rgb(0x050505);
    t.clipVideo = Rgb(0x2A2A2A);
    t.clipAudio = Rgb(0x242424);
    t.clipTitle = Rgb(0x303030);
    t.clipTranscript = Rgb(0x2A2E36);
    t.clipAdjustment = Rgb(0x362E2A);
    t.clipPicked = Rgb(0xF0F0F0);
    t.accentAlt = Rgb(0xF2F2F2);
    t.dockDropTarget = Rgb(0xF2F2F2);
    t.canvas = Rgb(0x000000);
    t.accentTertiary = Rgb(0xF2F2F2);
    t.defaultWallpaper = "black";
    t.surfaceMaterial = SurfaceMaterial::Grain;
    t.glassTransparency = 0.14f;
    t.glassBlur = 14;
    t.glassFrost = 0.5f;
    return t;
}

Theme MakePurpleStudioTheme() {
    Theme t = MakeDefaultTheme();
    t.selected = Rgb(0x2C2748);
    t.focusRing = Rgb(0x8A7CF6);
    t.accent = Rgb(0x8A7CF6);
    t.accentHover = Rgb(0xA89BFA);
    t.accentPressed = Rgb(0x6A5CDE);
    t.accentMuted = Rgb(0x4A4088);
    t.textOnAccent = Rgb(0x0C0918);
    t.codeKeyword = Rgb(0xB4A8FF);
    t.codeSelection = Rgba(0x8A7DF56B);
    t.codeSelectionIdle = Rgba(0x8A7DF533);
    t.accentAlt = Rgb(0x8A7CF6);
    t.dockDropTarget = Rgb(0x8A7CF6);
    t.accentTertiary = Rgb(0x8A7CF6);
    t.sliderTrackHeight = 5;
    t.sliderThumbSize = 14;
    t.radiusSmall = 6;
    t.radius = 10;
    t.radiusLarge = 16;
    t.defaultWallpaper = "purple-studio";
    t.surfaceMaterial = SurfaceMaterial::Gloss;
    t.glassTransparency = 0.24f;
    t.glassBlur = 28;
    t.glassFrost = 0.42f;
    return t;
}

Theme MakePrismTheme() {
    Theme t = MakeDefaultTheme();
    t.selected = Rgb(0x3A1828);
    t.focusRing = Rgb(0xE0569A);
    t.accent = Rgb(0xE0569A);
    t.accentHover = Rgb(0xF07AB4);
    t.accentPressed = Rgb(0xB03A72);
    t.accentMuted = Rgb(0x6A2A48);
    t.textOnAccent = Rgb(0x14060C);
    t.envelope = Rgb(0xC8F24E);
    t.envelopeKey = Rgb(0xF0FBC6);
    t.codeKeyword = Rgb(0xF07AB4);
    t.codeSelection = Rgba(0xE057996B);
    t.codeSelectionIdle = Rgba(0xE0579933);
    t.accentAlt = Rgb(0xE0569A);
    t.dockDropTarget = Rgb(0xE0569A);
    t.accentTertiary = Rgb(0xE0569A);
    t.radiusSmall = 5;
    t.radius = 8;
    t.radiusLarge = 12;
    t.defaultWallpaper = "prism";
    t.surfaceMaterial = SurfaceMaterial::Gloss;
    t.glassTransparency = 0.26f;
    t.glassBlur = 24;
    return t;
}

Theme MakeRainbowTheme() {
    Theme t = MakeDefaultTheme();
    t.selected = Rgb(0x2E1424);
    t.focusRing = Rgb(0xC85AA0);
    t.accent = Rgb(0xC85AA0);
    t.accentHover = Rgb(0xDC78B4);
    t.accentPressed = Rgb(0x9A3A78);
    t.accentMuted = Rgb(0x5A2848);
    t.textOnAccent = Rgb(0x12080E);
    t.envelope = Rgb(0xC8F24E);
    t.envelopeKey = Rgb(0xF0FBC6);
    t.codeKeyword = Rgb(0xDC78B4);
    t.codeSelection = Rgba(0xC759A16B);
    t.codeSelectionIdle = Rgba(0xC759A133);
    t.accentAlt = Rgb(0xC85AA0);
    t.dockDropTarget = Rgb(0xC85AA0);
    t.accentTertiary = Rgb(0xC85AA0);
    t.radiusSmall = 5;
    t.radius = 8;
    t.radiusLarge = 12;
    t.defaultWallpaper = "rainbow";
    t.notchColors = {Rgb(0xE05454), Rgb(0xE08A3A), Rgb(0xC8B03A), Rgb(0x3A9A5A),
                     Rgb(0x4A6EC8), Rgb(0x8A4AAA), Rgb(0x000000), Rgb(0x000000)};
    t.notchColorCount = 6;
    t.surfaceMaterial = SurfaceMaterial::Gloss;
    t.glassTransparency = 0.22f;
    t.glassFrost = 0.35f;
    return t;
}

Theme MakeEmoTheme() {
    Theme t = MakeDefaultTheme();
    t.window = Rgb(0x0F0A15);
    t.raised = Rgb(0x1A1122);
    t.popup = Rgb(0x201529);
    t.panel = Rgb(0x140D1B);
    t.hover = Rgb(0x271932);
    t.selected = Rgb(0x2B0A1B);
    t.input = Rgb(0x0A0710);
    t.disabled = Rgb(0x140D1B);
    t.readOnly = Rgb(0x1A1122);
    t.border = Rgb(0x33243F);
    t.focusRing = Rgb(0xFF3D85);
    t.borderDisabled = Rgb(0x261A2F);
    t.borderReadOnly = Rgb(0x9C8BAA);
    t.accent = Rgb(0xFF3D85);
    t.accentHover = Rgb(0xFF6BA3);
    t.accentPressed = Rgb(0xD11C60);
    t.accentMuted = Rgb(0x7E1140);
    t.text = Rgb(0xF3ECF7);
    t.textOnAccent = Rgb(0x1A0410);
    t.controlText = Rgb(0xF3ECF7);
    t.textMuted = Rgb(0xB3A3BF);
    t.textHint = Rgb(0xB3A3BF);
    t.textDim = Rgb(0x9C8BAA);
    t.textDisabled = Rgb(0xB3A3BF);
    t.textSubtle = Rgb(0xB3A3BF);
    t.scrollbarDisabled = Rgb(0x9C8BAA);
    t.track = Rgb(0x4A3358);
    t.trackDisabled = Rgb(0x33243F);
    t.waveform = Rgb(0xFF6BA3);
    t.waveformBackground = Rgb(0x080510);
    t.waveformBandMid = Rgb(0xFF6BA3);
    t.envelope = Rgb(0xC8F24E);
    t.envelopeKey = Rgb(0xF0FBC6);
    t.codeKeyword = Rgb(0xFF6BA3);
    t.codeSelection = Rgba(0xFF3D856B);
    t.codeSelectionIdle = Rgba(0xFF3D8533);
    t.accentAlt = Rgb(0xFF3D85);
    t.dockDropTarget = Rgb(0xFF3D85);
    t.accentTertiary = Rgb(0xFF3D85);
    t.radiusSmall = 3;
    t.radius = 5;
    t.radiusLarge = 8;
    t.defaultWallpaper = "emo";
    t.notchColors = {Rgb(0xFF3D85), Rgb(0xFF7A2F), Rgb(0xA855F7), Rgb(0x000000),
                     Rgb(0x000000), Rgb(0x000000), Rgb(0x000000), Rgb(0x000000)};
    t.notchColorCount = 3;
    t.surfaceLight = 0.9f;
    t.surfaceMaterial = SurfaceMaterial::Grain;
    t.glassBlur = 16;
    t.glassFrost = 0.56f;
    return t;
}

Theme MakeCreamyTheme() {
    Theme t = MakeLightTheme();
    t.window = Rgb(0xE9E1D1);
    t.raised = Rgb(0xF5EFE4);
    t.popup = Rgb(0xF7F2E8);
    t.panel = Rgb(0xF0E9DC);
    t.hover = Rgb(0xE1D8C6);
    t.selected = Rgb(0xD8E5DA);
    t.input = Rgb(0xF9F4EA);
    t.disabled = Rgb(0xE3DBCB);
    t.readOnly = Rgb(0xEDE5D6);
    t.border = Rgb(0xB6AA92);
    t.focusRing = Rgb(0x416653);
    t.borderDisabled = Rgb(0xD3C7B1);
    t.borderReadOnly = Rgb(0xC4B89F);
    t.accent = Rgb(0x416653);
    t.accentHover = Rgb(0x365847);
    t.accentPressed = Rgb(0x2D493B);
    t.accentMuted = Rgb(0xCADBCB);
    t.text = Rgb(0x34332D);
    t.controlText = Rgb(0x34332D);
    t.textMuted = Rgb(0x5E5B4F);
    t.textHint = Rgb(0x5E5B4F);
    t.textDim = Rgb(0x605C51);
    t.textDisabled = Rgb(0x615C50);
    t.textSubtle = Rgb(0x5E5B4F);
    t.scrollbarDisabled = Rgb(0x605C51);
    t.track = Rgb(0xA39781);
    t.trackDisabled = Rgb(0xCEC3AD);
    t.positive = Rgb(0x286448);
    t.attention = Rgb(0x795319);
    t.negative = Rgb(0xA3393B);
    t.folder = Rgb(0x7B5516);
    t.waveformBackground = Rgb(0xF7F1E5);
    t.playhead = Rgb(0x795319);
    t.scrollbar = Rgb(0x83775F);
    t.codeBackground = Rgb(0xF7F1E5);
    t.codeKeyword = Rgb(0x3F6957);
    t.codeGutterText = Rgb(0x686858);
    t.codeGutterActive = Rgb(0x34332D);
    t.codeCurrentLine = Rgb(0xEBE4D5);
    t.codeSelection = Rgb(0xCBDED0);
    t.codeSelectionIdle = Rgb(0xDFE8D9);
    t.codeIndentGuide = Rgb(0xD6CEBD);
    t.separator = Rgb(0xD4C8B3);
    t.panelAlt = Rgb(0xF0E9DC);
    t.textAlt = Rgb(0x5E5B4F);
    t.scrim = Rgba(0x2E261A5C);
    t.shadow = Rgba(0x2E261A2E);
    t.timeline = Rgb(0xF0E9DC);
    t.trackHeader = Rgb(0xF5EFE4);
    t.trackVideo = Rgb(0xF4EEDF);
    t.trackAudio = Rgb(0xEBE4D5);
    t.clipPicked = Rgb(0xD8E5DA);
    t.accentAlt = Rgb(0x416653);
    t.dockDropTarget = Rgb(0x416653);
    t.canvas = Rgb(0xF0E9DC);
    t.transparencyLight = Rgb(0xE2DAC9);
    t.transparencyDark = Rgb(0xC7BDA9);
    t.tabPlayingYellow = Rgb(0x75570D);
    t.tabPlayingGold = Rgb(0x6B4D0F);
    t.accentTertiary = Rgb(0x416653);
    t.collideSolid = Rgba(0xA3393B6B);
    t.collideTrigger = Rgba(0x7953196B);
    t.collideOneWay = Rgba(0x2864486B);
    t.dockSplitter = 5;
    t.dockGutter = 0;
    t.dockPanelRadius = 0;
    t.defaultWallpaper = {};
    t.surfaceLight = 0.55f;
    t.viewerBackground = Rgb(0xF0E9DC);
    t.allowsBareTabStrip = false;
    t.glassTransparency = 0;
    t.glassBlur = 0;
    t.glassFrost = 0;
    return t;
}

Theme MakeWin31Theme() {
    Theme t;
    t.window = Rgb(0xC8C8C6);
    t.raised = Rgb(0xC8C8C6);
    t.popup = Rgb(0xD4D4D0);
    t.panel = Rgb(0xC8C8C6);
    t.hover = Rgb(0xE0E0DC);
    t.selected = Rgb(0x1A2E7C);
    t.input = Rgb(0xFFFFFF);
    t.border = Rgb(0x343638);
    t.separator = Rgb(0x858783);
    t.accent = Rgb(0x1A2E7C);
    t.accentHover = Rgb(0x253E91);
    t.accentPressed = Rgb(0x13245F);
    t.text = Rgb(0x202222);
    t.textOnAccent = Rgb(0xFAFAF7);
    t.controlText = Rgb(0xFAFAF7);
    t.textMuted = Rgb(0x444642);
    t.track = Rgb(0x686C69);
    t.positive = Rgb(0x1F593F);
    t.attention = Rgb(0x694C14);
    t.negative = Rgb(0x8F303B);
    t.codeKeyword = Rgb(0x285B88);
    t.codeType = Rgb(0x276C69);
    t.codeBuiltin = Rgb(0x78528B);
    t.codeNumber = Rgb(0x88611F);
    t.codeString = Rgb(0x99505A);
    FinishDesktopTheme(t, /*cupertino=*/false, /*dark=*/false);
    t.folder = Rgb(0x654D1C);
    t.tabPlayingYellow = Rgb(0x665018);
    t.tabPlayingGold = Rgb(0x5E4814);
    t.codeCurrentLine = Rgb(0xECEDE8);
    return t;
}

Theme MakeWin31MidnightTheme() {
    Theme t;
    t.window = Rgb(0x1B222C);
    t.raised = Rgb(0x2D3846);
    t.popup = Rgb(0x303B49);
    t.panel = Rgb(0x242D39);
    t.hover = Rgb(0x394B60);
    t.selected = Rgb(0x315E87);
    t.input = Rgb(0x161D26);
    t.border = Rgb(0x566577);
    t.separator = Rgb(0x3E4B5C);
    t.accent = Rgb(0x315E87);
    t.accentHover = Rgb(0x3C6C97);
    t.accentPressed = Rgb(0x274D70);
    t.text = Rgb(0xE9EFF6);
    t.textOnAccent = Rgb(0xF8FAFD);
    t.controlText = Rgb(0xF8FAFD);
    t.textMuted = Rgb(0xB5C2D1);
    t.track = Rgb(0x8A9BB0);
    t.positive = Rgb(0x8BC7A8);
    t.attention = Rgb(0xE4C17C);
    t.negative = Rgb(0xE69CA4);
    t.codeKeyword = Rgb(0xA1C8EF);
    t.codeType = Rgb(0x8CCBC4);
    t.codeBuiltin = Rgb(0xC9ACDF);
    t.codeNumber = Rgb(0xE4C17C);
    t.codeString = Rgb(0xE69CA4);
    t.folder = Rgb(0xD8B778);
    FinishDesktopTheme(t, /*cupertino=*/false, /*dark=*/true);
    t.focusRing = Rgb(0xA4C9EC);  // a lighter ring than its accent
    return t;
}

Theme MakeWin31HotdogTheme() {
    Theme t;
    t.window = Rgb(0xECE2D1);
    t.raised = Rgb(0xF7F0E3);
    t.popup = Rgb(0xFAF4E9);
    t.panel = Rgb(0xF2EADA);
    t.hover = Rgb(0xE6D5BD);
    t.selected = Rgb(0x873F43);
    t.input = Rgb(0xFBF6ED);
    t.border = Rgb(0xC2AF96);
    t.separator = Rgb(0xD7C8B3);
    t.accent = Rgb(0x873F43);
    t.accentHover = Rgb(0x75353A);
    t.accentPressed = Rgb(0x632C32);
    t.text = Rgb(0x3D3028);
    t.textOnAccent = Rgb(0xFFF9F0);
    t.controlText = Rgb(0xFFF9F0);
    t.textMuted = Rgb(0x6B5948);
    t.track = Rgb(0x8B785F);
    t.positive = Rgb(0x446747);
    t.attention = Rgb(0x815D22);
    t.negative = Rgb(0x9A3E42);
    t.codeKeyword = Rgb(0x425F7A);
    t.codeType = Rgb(0x3D695E);
    t.codeBuiltin = Rgb(0x795677);
    t.codeNumber = Rgb(0x815D22);
    t.codeString = Rgb(0x914C42);
    FinishDesktopTheme(t, /*cupertino=*/false, /*dark=*/false);
    return t;
}

Theme MakeMacintoshTheme() {
    Theme t;
    t.window = Rgb(0xE7EAEC);
    t.raised = Rgb(0xF6F7F8);
    t.popup = Rgb(0xFAFAFB);
    t.panel = Rgb(0xF0F2F3);
    t.hover = Rgb(0xD8E1E8);
    t.selected = Rgb(0x435D73);
    t.input = Rgb(0xFCFCFC);
    t.border = Rgb(0xB8C0C7);
    t.separator = Rgb(0xD1D7DC);
    t.accent = Rgb(0x435D73);
    t.accentHover = Rgb(0x384F63);
    t.accentPressed = Rgb(0x2D4052);
    t.text = Rgb(0x2E373F);
    t.textOnAccent = Rgb(0xFBFCFD);
    t.controlText = Rgb(0xFBFCFD);
    t.textMuted = Rgb(0x56636D);
    t.track = Rgb(0x79858F);
    t.positive = Rgb(0x326C53);
    t.attention = Rgb(0x856323);
    t.negative = Rgb(0xA14954);
    t.codeKeyword = Rgb(0x435D86);
    t.codeType = Rgb(0x326C69);
    t.codeBuiltin = Rgb(0x795A87);
    t.codeNumber = Rgb(0x856323);
    t.codeString = Rgb(0x935360);
    FinishDesktopTheme(t, /*cupertino=*/true, /*dark=*/false);
    return t;
}

Theme MakeMacintoshDarkTheme() {
    Theme t;
    t.window = Rgb(0x20252B);
    t.raised = Rgb(0x343C44);
    t.popup = Rgb(0x38414A);
    t.panel = Rgb(0x292F36);
    t.hover = Rgb(0x414F5D);
    t.selected = Rgb(0x455F77);
    t.input = Rgb(0x191E24);
    t.border = Rgb(0x5B6772);
    t.separator = Rgb(0x424D58);
    t.accent = Rgb(0xB0C8DD);
    t.accentHover = Rgb(0xC6DAE9);
    t.accentPressed = Rgb(0x9AB6CE);
    t.text = Rgb(0xEDF1F5);
    t.textOnAccent = Rgb(0x223442);
    t.controlText = Rgb(0xFBFCFD);
    t.textMuted = Rgb(0xBBC6CF);
    t.track = Rgb(0x96A3AE);
    t.positive = Rgb(0x9CCDB5);
    t.attention = Rgb(0xE3C58D);
    t.negative = Rgb(0xE2A5AF);
    t.codeKeyword = Rgb(0xAEC9EB);
    t.codeType = Rgb(0x9ACFC9);
    t.codeBuiltin = Rgb(0xCCB7DE);
    t.codeNumber = Rgb(0xE3C58D);
    t.codeString = Rgb(0xE2A5AF);
    t.folder = Rgb(0xD9BD87);
    FinishDesktopTheme(t, /*cupertino=*/true, /*dark=*/true);
    return t;
}

namespace detail {

std::vector<NamedTheme> FactoryThemeEntries() {
    auto modern = [](const char* id, const wchar_t* name, Theme theme) {
        return NamedTheme{id, name, theme, "default", false};
    };
    auto desktop = [](const char* id, const wchar_t* name, Theme theme, const char* family) {
        return NamedTheme{id, name, theme, family, true};
    };
    std::vector<NamedTheme> entries;
    entries.reserve(16);
    entries.push_back(modern("default", L"Default", MakeDefaultTheme()));
    entries.push_back(modern("elegant-pink", L"Elegant Pink", MakeElegantPinkTheme()));
    entries.push_back(modern("machi", L"Machi", MakeMachiTheme()));
    entries.push_back(modern("black", L"Film Noir", MakeBlackTheme()));
    entries.push_back(modern("purple-studio", L"Purple Studio", MakePurpleStudioTheme()));
    entries.push_back(modern("prism", L"Prism", MakePrismTheme()));
    entries.push_back(modern("rainbow", L"Rainbow", MakeRainbowTheme()));
    entries.push_back(modern("emo", L"Emo", MakeEmoTheme()));
    entries.push_back(modern("light", L"Light", MakeLightTheme()));
    entries.push_back(modern("light-pink", L"Light Pink", MakeLightPinkTheme()));
    entries.push_back(modern("creamy", L"Creamy", MakeCreamyTheme()));
    entries.push_back(desktop("win31", L"Redmond", MakeWin31Theme(), "win31"));
    entries.push_back(desktop("win31-midnight", L"Redmond Midnight", MakeWin31MidnightTheme(), "win31"));
    entries.push_back(desktop("win31-hotdog", L"Redmond Hotdog Stand", MakeWin31HotdogTheme(), "win31"));
    entries.push_back(desktop("macintosh", L"Cupertino", MakeMacintoshTheme(), "macintosh"));
    entries.push_back(
        desktop("macintosh-dark", L"Cupertino Midnight", MakeMacintoshDarkTheme(), "macintosh"));
    return entries;
}

}  // namespace detail

}  // namespace vy
