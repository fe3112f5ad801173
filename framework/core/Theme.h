#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/base/FontFamilies.h"
#include "framework/core/Color.h"

namespace vy {

namespace palette {

constexpr Color Rgb(uint32_t rrggbb) {
    return Color{static_cast<float>((rrggbb >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((rrggbb >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(rrggbb & 0xFF) / 255.0f, 1.0f};
}
constexpr Color Rgba(uint32_t rrggbbaa) {
    Color c = Rgb(rrggbbaa >> 8);
    c.a = static_cast<float>(rrggbbaa & 0xFF) / 255.0f;
    return c;
}

// The framework's base palette; several theme fields share one colour.
inline constexpr Color kSurface = Rgb(0x0E1013);
inline constexpr Color kRaised = Rgb(0x16191E);
inline constexpr Color kPopup = Rgb(0x1A1E24);
inline constexpr Color kSurfaceAlt = Rgb(0x121519);
inline constexpr Color kHover = Rgb(0x1D2229);
inline constexpr Color kAccentSunk = Rgb(0x1C3A44);
inline constexpr Color kInk = Rgb(0x090B0E);
inline constexpr Color kEdge = Rgb(0x262C33);
inline constexpr Color kAccent = Rgb(0x22C8E0);
inline constexpr Color kLine = Rgb(0x1E242A);
inline constexpr Color kSlate = Rgb(0x788C98);
inline constexpr Color kAccentLift = Rgb(0x55D9EC);
inline constexpr Color kAccentDeep = Rgb(0x15616F);
inline constexpr Color kPaper = Rgb(0xE6EEF2);
inline constexpr Color kOnAccent = Rgb(0x061012);
inline constexpr Color kMist = Rgb(0x8EA2AE);
inline constexpr Color kSteel = Rgb(0x33424E);
inline constexpr Color kPositive = Rgb(0x3DDC97);
inline constexpr Color kAttention = Rgb(0xFFB020);
inline constexpr Color kNegative = Rgb(0xFF5C6A);
inline constexpr Color kFolder = Rgb(0xE4B44A);
inline constexpr Color kWaveform = Rgb(0x4F9FE8);
inline constexpr Color kInkDeep = Rgb(0x0A0D10);
inline constexpr Color kBlack = Rgb(0x000000);
inline constexpr Color kWhite = Rgb(0xFFFFFF);
inline constexpr Color kWaveformBandLow = Rgb(0x3D7FD9);
inline constexpr Color kWaveformBandHigh = Rgb(0xE0A040);
inline constexpr Color kEnvelope = Rgb(0xFF6BD6);
inline constexpr Color kEnvelopeKey = Rgb(0xFFD9F2);
inline constexpr Color kEnvelopeShadow = Rgba(0x000000A6);
inline constexpr Color kCodeKeyword = Rgb(0x6FD3E6);
inline constexpr Color kCodeType = Rgb(0x7FD1A8);
inline constexpr Color kCodeBuiltin = Rgb(0xB9A6E8);
inline constexpr Color kCodeNumber = Rgb(0xF2B366);
inline constexpr Color kCodeString = Rgb(0xE8AE79);
inline constexpr Color kCodeComment = Rgb(0x8A9BA7);
inline constexpr Color kCodeOperator = Rgb(0xC3D2DA);
inline constexpr Color kCodePreprocessor = Rgb(0xD79BC0);
inline constexpr Color kCodeGutterText = Rgb(0x6E7D86);
inline constexpr Color kCodeGutterActive = Rgb(0xB6C6D0);
inline constexpr Color kCodeCurrentLine = Rgba(0xFFFFFF0B);
inline constexpr Color kCodeSelection = Rgba(0x218CA173);
inline constexpr Color kCodeSelectionIdle = Rgba(0x218CA138);
inline constexpr Color kCodeBracket = Rgba(0xFFFFFF33);
inline constexpr Color kCodeIndentGuide = Rgba(0xFFFFFF12);
inline constexpr Color kCodeFindMatch = Rgba(0xFFB0214D);
inline constexpr Color kCodeFindCurrent = Rgba(0xFFB0219E);
inline constexpr Color kCodeExecution = Rgba(0x3DDB9629);
inline constexpr Color kScrim = Rgba(0x000000AD);
inline constexpr Color kShadow = Rgba(0x00000059);
inline constexpr Color kPicture = Rgb(0x0B0C0E);
inline constexpr Color kMonitorGuide = Rgba(0xFFFFFF66);
inline constexpr Color kTimeline = Rgb(0x0B0D10);
inline constexpr Color kTrackHeader = Rgb(0x15191E);
inline constexpr Color kTrackVideo = Rgb(0x11151A);
inline constexpr Color kTrackAudio = Rgb(0x0F1418);
inline constexpr Color kClipVideo = Rgb(0x2C4A63);
inline constexpr Color kClipAudio = Rgb(0x2A5145);
inline constexpr Color kClipTitle = Rgb(0x54406B);
inline constexpr Color kClipTranscript = Rgb(0x3F4A62);
inline constexpr Color kClipAdjustment = Rgb(0x634A2C);
inline constexpr Color kClipPicked = Rgb(0xE0E8EE);
inline constexpr Color kClipBroken = Rgb(0x5A2A2E);
inline constexpr Color kCanvas = Rgb(0x08090B);
inline constexpr Color kGridMinor = Rgba(0xFFFFFF0F);
inline constexpr Color kGridMajor = Rgba(0xFFFFFF24);
inline constexpr Color kMarquee = Rgba(0xFFFFFFF2);
inline constexpr Color kMarqueeShade = Rgba(0x000000BF);
inline constexpr Color kTransparencyLight = Rgb(0x5E6168);
inline constexpr Color kTransparencyDark = Rgb(0x4B4E54);
inline constexpr Color kTabPlayingYellow = Rgb(0xE6C95C);
inline constexpr Color kTabPlayingGold = Rgb(0xC49A2A);
inline constexpr Color kCollideSolid = Rgba(0xFF5C6A6B);
inline constexpr Color kCollideTrigger = Rgba(0xFFB0206B);
inline constexpr Color kCollideOneWay = Rgba(0x3DDC976B);

}  // namespace palette

enum class SurfaceMaterial : uint8_t { Satin = 0, Matte = 1, Gloss = 2, Flat = 3, Grain = 4 };

// Null and unknown tokens give Satin; comparison is exact.
SurfaceMaterial SurfaceMaterialFromToken(const char* token);
const char* SurfaceMaterialToken(SurfaceMaterial material);

// The one value that styles the interface. A plain value: the font families and the wallpaper id view
// text that lives for the whole process.
struct Theme {
    Color window = palette::kSurface;                       // window background
    Color raised = palette::kRaised;                        // raised surfaces
    Color popup = palette::kPopup;                          // popup surfaces
    Color panel = palette::kSurfaceAlt;                     // panel bodies
    Color hover = palette::kHover;                          // hovered rows and controls
    Color selected = palette::kAccentSunk;                  // selected rows and items
    Color input = palette::kInk;                            // text fields and other input wells
    Color disabled = palette::kSurfaceAlt;                  // disabled control face
    Color readOnly = palette::kRaised;                      // read-only control face
    Color border = palette::kEdge;                          // control and panel borders
    Color focusRing = palette::kAccent;                     // keyboard-focus outline of controls
    Color borderDisabled = palette::kLine;                  // border of disabled controls
    Color borderReadOnly = palette::kSlate;                 // border of read-only controls
    Color accent = palette::kAccent;                        // accent colour
    Color accentHover = palette::kAccentLift;               // accent under the pointer
    Color accentPressed = palette::kAccentDeep;             // accent while pressed
    Color accentMuted = palette::kAccentDeep;               // quiet accent fill
    Color text = palette::kPaper;                           // primary text and icons
    Color textOnAccent = palette::kOnAccent;                // text drawn on the accent colour
    Color controlText = palette::kPaper;                    // text on buttons, check boxes and numeric fields
    Color textMuted = palette::kMist;                       // secondary text
    Color textHint = palette::kMist;                        // hint and placeholder text, guide lines
    Color textDim = palette::kSlate;                        // tertiary text
    Color textDisabled = palette::kMist;                    // text of disabled controls
    Color textSubtle = palette::kMist;                      // muted text variant
    Color scrollbarDisabled = palette::kSlate;              // scroll-bar thumb inside a disabled element
    Color track = palette::kSteel;                          // slider and progress tracks
    Color trackDisabled = palette::kEdge;                   // tracks of disabled controls
    Color positive = palette::kPositive;                    // success state
    Color attention = palette::kAttention;                  // warning state
    Color negative = palette::kNegative;                    // error state
    Color folder = palette::kFolder;                        // folder icons
    Color waveform = palette::kWaveform;                    // audio waveform
    Color waveformBackground = palette::kInkDeep;           // background behind waveforms
    Color waveformBandLow = palette::kWaveformBandLow;      // low band of a three-band waveform
    Color waveformBandMid = palette::kWaveform;             // middle band of a three-band waveform
    Color waveformBandHigh = palette::kWaveformBandHigh;    // high band of a three-band waveform
    Color envelope = palette::kEnvelope;                    // automation envelope line
    Color envelopeKey = palette::kEnvelopeKey;              // envelope key points
    Color envelopeShadow = palette::kEnvelopeShadow;        // shadow under envelope lines
    Color playhead = palette::kAttention;                   // playhead line on waveforms and scrub bars
    Color scrollbar = palette::kSteel;                      // scroll-bar thumb
    Color codeBackground = palette::kInkDeep;               // code editor background
    Color codeKeyword = palette::kCodeKeyword;              // code: keywords
    Color codeType = palette::kCodeType;                    // code: type names
    Color codeBuiltin = palette::kCodeBuiltin;              // code: built-in names
    Color codeNumber = palette::kCodeNumber;                // code: numbers
    Color codeString = palette::kCodeString;                // code: strings
    Color codeComment = palette::kCodeComment;              // code: comments
    Color codeOperator = palette::kCodeOperator;            // code: operators
    Color codePreprocessor = palette::kCodePreprocessor;    // code: preprocessor lines
    Color codeGutterText = palette::kCodeGutterText;        // code: line numbers
    Color codeGutterActive = palette::kCodeGutterActive;    // code: line number of the caret line
    Color codeCurrentLine = palette::kCodeCurrentLine;      // code: caret line band
    Color codeSelection = palette::kCodeSelection;          // code: selection while focused
    Color codeSelectionIdle = palette::kCodeSelectionIdle;  // code: selection while unfocused
    Color codeBracket = palette::kCodeBracket;              // code: matching bracket
    Color codeIndentGuide = palette::kCodeIndentGuide;      // code: indent guides
    Color codeFindMatch = palette::kCodeFindMatch;          // code: find matches
    Color codeFindCurrent = palette::kCodeFindCurrent;      // code: current find match
    Color codeExecution = palette::kCodeExecution;          // code: executing line
    Color separator = palette::kLine;                       // separator lines
    Color panelAlt = palette::kSurface;                     // alternate panel surface
    Color textAlt = palette::kPaper;                        // alternate text colour
    Color scrim = palette::kScrim;                          // modal backdrop
    Color shadow = palette::kShadow;                        // drop shadows
    Color previewBackground = palette::kBlack;    // stage behind previews (capture stage, export and
                                                  // teleprompter previews, galleries)
    Color codeMatrixDark = palette::kBlack;       // dark modules of a two-dimensional code drawn in dialogs
    Color codeMatrixLight = palette::kWhite;      // light background of that code
    Color picture = palette::kPicture;            // monitor picture background
    Color monitorGuide = palette::kMonitorGuide;  // monitor guides and overlays
    Color timeline = palette::kTimeline;          // timeline background
    Color trackHeader = palette::kTrackHeader;    // track header background
    Color trackVideo = palette::kTrackVideo;      // video track lane
    Color trackAudio = palette::kTrackAudio;      // audio track lane
    Color clipVideo = palette::kClipVideo;        // video clips
    Color clipAudio = palette::kClipAudio;        // audio clips
    Color clipTitle = palette::kClipTitle;        // title clips
    Color clipTranscript = palette::kClipTranscript;        // transcript clips
    Color clipAdjustment = palette::kClipAdjustment;        // adjustment clips
    Color clipPicked = palette::kClipPicked;                // picked (selected) clips
    Color clipBroken = palette::kClipBroken;                // clips whose media is missing
    Color accentAlt = palette::kAccent;                     // second accent slot (follows the accent)
    Color dockDropTarget = palette::kAccent;                // dock drop preview fill and outline
    Color canvas = palette::kCanvas;                        // canvas and graph backgrounds
    Color gridMinor = palette::kGridMinor;                  // minor grid lines
    Color gridMajor = palette::kGridMajor;                  // major grid lines
    Color marquee = palette::kMarquee;                      // marquee selection outline
    Color marqueeShade = palette::kMarqueeShade;            // marquee selection shade
    Color transparencyLight = palette::kTransparencyLight;  // light checkerboard square
    Color transparencyDark = palette::kTransparencyDark;    // dark checkerboard square
    Color tabPlayingYellow = palette::kTabPlayingYellow;    // playing-tab title pulse, bright end
    Color tabPlayingGold = palette::kTabPlayingGold;        // playing-tab title pulse, dark end
    Color accentTertiary = palette::kAccent;                // third accent slot (follows the accent)
    Color collideSolid = palette::kCollideSolid;            // collision overlay: solid
    Color collideTrigger = palette::kCollideTrigger;        // collision overlay: trigger
    Color collideOneWay = palette::kCollideOneWay;          // collision overlay: one-way
    std::wstring_view uiFontFamily = kUiFontFamily;         // interface font family
    std::wstring_view monoFontFamily = L"SF Mono";          // monospaced font family
    // Metrics in points are stored multiplied by the interface scale in the active theme; fractions,
    // opacities and durations never are.
    float fontSize = 13.0f;             // body text size
    float fontSizeSmall = 11.0f;        // small text size
    float fontSizeLarge = 15.0f;        // large text size (headings, empty states)
    float codeFontSize = 12.0f;         // code editor and console text size
    int32_t textRendering = 0;          // 1: text drawing scales sizes itself and snaps whole pixels
    float borderWidth = 1.0f;           // hairline border width
    float focusRingWidth = 1.5f;        // focus outline width
    float spacingXxs = 2.0f;            // spacing step
    float spacingXs = 4.0f;             // spacing step
    float spacingSm = 8.0f;             // spacing step
    float spacingMd = 12.0f;            // spacing step
    float spacingLg = 16.0f;            // spacing step
    float iconSize = 16.0f;             // small icon and chevron box
    float iconSizeLarge = 20.0f;        // large glyph size (menu rows, text box clear zone, drop zones)
    float spacingXl = 24.0f;            // large spacing step (drop zones, galleries)
    float minHitTarget = 24.0f;         // minimum hit target edge
    float scrollBarThickness = 12.0f;   // scroll bar thickness
    float scrollStepperSize = 0.0f;     // scroll-bar arrow button length; 0 means no arrow buttons
    float checkBoxSize = 16.0f;         // check box and radio button edge
    float sliderTrackHeight = 4.0f;     // slider track thickness
    float sliderThumbSize = 12.0f;      // slider thumb size
    float titleBarHeight = 32.0f;       // painted caption band height
    float captionButtonWidth = 46.0f;   // painted caption button width
    float menuRowHeight = 0.0f;         // menu row height; 0 means use rowHeight
    float radiusSmall = 4.0f;           // small corner radius
    float radius = 6.0f;                // corner radius
    float radiusLarge = 10.0f;          // large corner radius
    float rowHeight = 28.0f;            // list, tree and menu row height
    float controlHeight = 32.0f;        // text box and field height
    float chromeBarHeight = 44.0f;      // menu bar and chrome bar height
    float sidePanelWidth = 140.0f;      // side column width; 140 in every factory theme
    float dockTabHeight = 26.0f;        // dock tab strip height
    float dockSplitter = 5.0f;          // gap between docked panes (splitter)
    float dockGutter = 0.0f;            // gutter over a wallpaper; 0 means 12 times the interface scale
    float dockPanelRadius = 0.0f;       // corner radius of docked panels and their tabs
    std::string_view defaultWallpaper;  // wallpaper id; empty for none
    // Colour cycle for notch marks, opaque black by default.
    std::array<Color, 8> notchColors = {palette::kBlack, palette::kBlack, palette::kBlack, palette::kBlack,
                                        palette::kBlack, palette::kBlack, palette::kBlack, palette::kBlack};
    uint8_t notchColorCount = 0;           // number of notchColors in use; 0 in most themes
    float toolButtonSize = 30.0f;          // tool button and segmented control segment width
    float settingsColumnWidth = 236.0f;    // settings panel layout: column width
    float settingsSplitFraction = 0.46f;   // settings panel layout: split fraction
    float settingsMinWidth = 200.0f;       // settings panel layout: minimum width
    float playheadHandleSize = 10.0f;      // ruler playhead handle and work-area band size
    float timelineRulerHeight = 34.0f;     // timeline ruler height
    float trackHeightVideo = 60.0f;        // default video track height
    float trackHeightAudio = 48.0f;        // default audio track height
    float trackHeightTranscript = 56.0f;   // default transcript track height
    float trackHeaderWidth = 168.0f;       // timeline track header width
    float trackGap = 6.0f;                 // track row spacing
    float newTrackPromptInset = 3.0f;      // inset of the new-track prompt
    float dimmedAlpha = 0.26f;             // alpha of dimmed content
    float inactivePictureOpacity = 0.35f;  // opacity of an inactive hosted picture
    float disabledOpacity = 0.72f;         // opacity multiplied into a disabled element while it paints
    float motionFastMs = 90.0f;            // short animation duration in milliseconds
    float motionMediumMs = 160.0f;         // medium animation duration in milliseconds
    float motionSlowMs = 340.0f;           // long animation duration in milliseconds
    float surfaceLight = 1.0f;             // strength of the surface light effect
    SurfaceMaterial surfaceMaterial = SurfaceMaterial::Satin;  // surface material
    Color viewerBackground = palette::kRaised;  // background around pictures in viewers and previews
    bool allowsBareTabStrip = false;            // whether the bare dock tab strip preference may apply
    float glassTransparency = 0.0f;             // panel glass preset: transparency (0 to 0.45)
    float glassBlur = 0.0f;                     // panel glass preset: wallpaper blur radius (0 to 40)
    float glassFrost = 0.0f;                    // panel glass preset: frost strength (0 to 1)

    // The base values every factory theme starts from.
    Theme() = default;
    friend bool operator==(const Theme&, const Theme&) = default;
};

// One registry entry: the theme's values unscaled, with its stable id and English display name.
struct NamedTheme {
    std::string id;
    std::wstring name;
    Theme theme;
    std::string family;  // "default", "win31" or "macintosh"
    bool desktopChrome = false;
};

namespace detail {

struct ThemeColorField {
    const char* name;
    Color Theme::*member;
};
// The 97 named colours from window to collideOneWay, in declaration order.
std::span<const ThemeColorField> ThemeColorFields();
// The metrics the interface scale multiplies.
std::span<float Theme::*const> ThemeScaledFields();

}  // namespace detail

}  // namespace vy
