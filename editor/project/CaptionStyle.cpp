#include "editor/project/CaptionStyle.h"

#include <algorithm>
#include <array>

#include "editor/project/Project.h"
#include "editor/project/Sequence.h"
#include "editor/project/TitleAnimation.h"
#include "editor/project/TitleLayout.h"
#include "editor/project/TitleUnitFrames.h"
#include "editor/project/TokenTable.h"

namespace kvr::project {

namespace {

using P = CaptionStylePreset;

// #RRGGBBAA, each channel n / 255.
vy::Color Rgba(std::uint32_t value) {
    auto channel = [value](int shift) { return static_cast<float>((value >> shift) & 0xFF) / 255.0f; };
    return {channel(24), channel(16), channel(8), channel(0)};
}
vy::Color Rgb(std::uint32_t value) {
    return Rgba((value << 8) | 0xFF);
}

constexpr std::int64_t kTicksPerSecond = 254'016'000'000;

void Padding(TitleText& look, double left, double top, double right, double bottom) {
    look.paddingLeft = left;
    look.paddingTop = top;
    look.paddingRight = right;
    look.paddingBottom = bottom;
}

void Shadow(TitleText& look, double offsetY, double blur, double opacity) {
    look.shadowEnabled = true;
    look.shadowOffsetX = 0;
    look.shadowOffsetY = offsetY;
    look.shadowBlur = blur;
    look.shadowOpacity = opacity;
    look.shadowColor = Rgb(0x000000);
}

void Animate(TitleText& look, TitleAnimationPreset preset, TitleAnimationUnit unit) {
    look.animation.enabled = true;
    look.animation.preset = preset;
    look.animation.unit = unit;
}

void Highlight(CaptionStyle& s, std::uint32_t spokenFill, double spokenScale) {
    s.highlight.enabled = true;
    s.highlight.spokenFill = Rgb(spokenFill);
    s.highlight.spokenScale = spokenScale;
}

// The parent a preset is built from; Broadcast stands for the plain base.
P ParentOf(P preset) {
    switch (preset) {
        case P::Spoken:
        case P::SpokenPop:
            return P::BoldSocial;
        case P::UpperRun:
        case P::Clear:
        case P::Editorial:
        case P::Signal:
        case P::WordFocus:
        case P::SoftPulse:
        case P::VioletLine:
            return P::OpenCaption;
        case P::Studio:
            return P::Newsroom;
        case P::WordStep:
            return P::SpokenPop;
        case P::RunningLine:
            return P::UpperRun;
        default:
            return P::Broadcast;
    }
}

void ApplyChanges(P preset, CaptionStyle& s) {
    TitleText& look = s.look;
    switch (preset) {
        case P::Broadcast:
            break;
        case P::OpenCaption:
            look.backgroundEnabled = false;
            look.strokeEnabled = true;
            look.strokeWidth = 5;
            look.strokeColor = Rgb(0x000000);
            Shadow(look, 3, 2, 80);
            break;
        case P::Newsroom:
            look.align = TextAlign::Left;
            look.backgroundColor = Rgba(0x101010D9);
            look.backgroundRadius = 0;
            Padding(look, 32, 16, 32, 16);
            s.fontSizeFraction = 0.04;
            s.placement.heightFraction = 0.14;
            break;
        case P::BoldSocial:
            look.bold = true;
            look.backgroundColor = Rgba(0x000000E6);
            look.backgroundRadius = 16;
            Padding(look, 28, 16, 28, 16);
            s.fontSizeFraction = 0.062;
            s.placement.marginFraction = 0.3;
            s.placement.heightFraction = 0.16;
            break;
        case P::Minimal:
            look.backgroundEnabled = false;
            Shadow(look, 2, 10, 70);
            s.fontSizeFraction = 0.034;
            break;
        case P::Spoken:
            s.highlight.enabled = true;
            break;
        case P::SpokenPop:
            s.window = CaptionWindow::Word;
            s.highlight.enabled = true;
            s.highlight.spokenScale = 1.12;
            Animate(look, TitleAnimationPreset::WordPop, TitleAnimationUnit::Word);
            look.animation.motion.unitDuration = kTicksPerSecond * 12 / 100;
            s.placement.marginFraction = 0.36;
            s.placement.heightFraction = 0.18;
            break;
        case P::LinePulse:
            look.bold = true;
            s.highlight.enabled = true;
            s.highlight.comingOpacity = 0.55;
            s.highlight.spokenScale = 1.08;
            break;
        case P::UpperRun:
            s.window = CaptionWindow::Run;
            s.runWords = 4;
            s.textCase = CaptionTextCase::Uppercase;
            s.highlight.enabled = true;
            s.highlight.comingOpacity = 0.35;
            s.highlight.spokenScale = 1.0;
            look.bold = true;
            Animate(look, TitleAnimationPreset::FadeUnits, TitleAnimationUnit::Word);
            look.animation.motion.unitDuration = kTicksPerSecond * 8 / 100;
            break;
        case P::Clear:
            look.bold = true;
            s.fontSizeFraction = 0.045;
            break;
        case P::QuietPanel:
            look.backgroundEnabled = true;
            look.backgroundColor = Rgba(0x1C222BD9);
            look.backgroundRadius = 18;
            Animate(look, TitleAnimationPreset::FadeUnits, TitleAnimationUnit::Line);
            look.animation.entranceDuration = kTicksPerSecond * 16 / 100;
            break;
        case P::Editorial:
            look.fontFamily = L"Georgia";
            look.fill = Rgb(0xFFF4DE);
            look.tracking = 1.2;
            look.strokeWidth = 2;
            break;
        case P::Signal:
            look.bold = true;
            look.fill = Rgb(0xFFE66D);
            s.fontSizeFraction = 0.054;
            break;
        case P::WordFocus:
            Highlight(s, 0x66E6FF, 1.0);
            look.bold = true;
            break;
        case P::SoftPulse:
            Highlight(s, 0xABEFAF, 1.06);
            look.bold = true;
            break;
        case P::InkLabel:
            look.fill = Rgb(0x14202B);
            look.backgroundColor = Rgb(0xF6EFD8);
            look.backgroundRadius = 4;
            look.shadowEnabled = false;
            look.strokeEnabled = false;
            look.bold = true;
            Animate(look, look.animation.preset, TitleAnimationUnit::Line);
            look.animation.entranceDuration = kTicksPerSecond * 16 / 100;
            look.animation.motion.ease = static_cast<std::uint32_t>(TitleUnitEase::OutCubic);
            look.animation.motion.offsetY = 0.012;
            break;
        case P::Studio:
            look.backgroundColor = Rgba(0x182532EB);
            s.placement.anchor = CaptionAnchor::LowerThird;
            break;
        case P::VioletLine:
            Highlight(s, 0xD8B6FF, 1.0);
            look.bold = true;
            break;
        case P::WordStep:
            look.backgroundEnabled = false;
            look.strokeEnabled = true;
            look.strokeWidth = 5;
            s.highlight.spokenScale = 1.0;
            s.highlight.spokenFill = Rgb(0xFFE66D);
            break;
        case P::RunningLine:
            s.highlight.spokenFill = Rgb(0x7EE8E2);
            s.runWords = 3;
            break;
        case P::WarmVoice:
            Highlight(s, 0xFFD090, 1.0);
            look.bold = true;
            look.backgroundColor = Rgba(0x201D24ED);
            look.backgroundRadius = 18;
            break;
    }
}

constexpr std::array<const char*, 3> kWindowTokens = {"line", "word", "run"};
constexpr std::array<const char*, 4> kTextCaseTokens = {"asWritten", "uppercase", "titleCase", "lowercase"};

bool InTable(P preset) {
    return static_cast<int>(preset) >= 0 && static_cast<int>(preset) < kCaptionStylePresetCount;
}

}  // namespace

CaptionStyle MakeCaptionStyle(CaptionStylePreset preset) {
    if (!InTable(preset)) preset = P::Broadcast;
    CaptionStyle style;
    if (preset == P::Broadcast) {
        style.builtIn = true;
        style.look = MakeTitle(TitlePreset::Subtitle, 1920, 1080, L"");
    } else {
        style = MakeCaptionStyle(ParentOf(preset));
        ApplyChanges(preset, style);
    }
    style.name = CaptionStylePresetName(preset);
    return style;
}

const wchar_t* CaptionStylePresetName(CaptionStylePreset preset) {
    static constexpr std::array<const wchar_t*, kCaptionStylePresetCount> kNames = {
        L"Broadcast",  L"Open Caption", L"Newsroom",   L"Bold Social", L"Minimal",     L"Spoken",
        L"Spoken Pop", L"Line Pulse",   L"Upper Run",  L"Clear",       L"Quiet Panel", L"Editorial",
        L"Signal",     L"Word Focus",   L"Soft Pulse", L"Ink Label",   L"Studio",      L"Violet Line",
        L"Word Step",  L"Running Line", L"Warm Voice",
    };
    return detail::TokenAt(kNames, preset, kNames[0]);
}

const wchar_t* CaptionStylePresetSummary(CaptionStylePreset preset) {
    static constexpr std::array<const wchar_t*, kCaptionStylePresetCount> kSummaries = {
        L"White on a plate, bottom center inside title safe.",
        L"No plate. An outline and a shadow carry the contrast.",
        L"Left aligned on one square plate, in the lower third.",
        L"Large and heavy, high on the frame, on an opaque plate.",
        L"Small, no plate, one soft shadow.",
        L"Spoken Word on, in the Bold Social placement.",
        L"Window Word, Word Pop motion.",
        L"The spoken word grows a little. Words to come sit dimmed.",
        L"A run of four words in uppercase, each fading in.",
        L"White type with a firm outline, bottom centered.",
        L"A soft dark plate with a brief entrance.",
        L"Warm serif lettering with generous spacing.",
        L"Bold yellow type with a dark outline.",
        L"A stable line with a cyan speaking word.",
        L"A stable line with restrained spoken-word emphasis.",
        L"Dark lettering on a pale plate.",
        L"Left-aligned white lettering on a dark panel.",
        L"A stable line with violet spoken-word emphasis.",
        L"One outlined word at a time.",
        L"A short uppercase running phrase.",
        L"Warm spoken-word emphasis on a dark plate.",
    };
    return detail::TokenAt(kSummaries, preset, L"");
}

const CaptionStyle& BroadcastCaptionStyle() {
    static const CaptionStyle style = MakeCaptionStyle(CaptionStylePreset::Broadcast);
    return style;
}

const CaptionStyle& CaptionStyleFor(const Project& project, const Sequence& sequence) {
    if (sequence->captionStyle != 0) {
        if (const CaptionStyle* style = project.FindCaptionStyle(sequence->captionStyle)) return *style;
    }
    return BroadcastCaptionStyle();
}

CaptionStyle CaptionStyleForCue(const CaptionStyle& style, const TranscriptCueStyleOverride* override) {
    CaptionStyle out = style;
    if (!override) return out;
    if (override->preset >= 1 && override->preset <= 5) {
        out = MakeCaptionStyle(static_cast<CaptionStylePreset>(override->preset - 1));
    }
    if (override->bold.present) out.look.bold = override->bold.value;
    if (override->italic.present) out.look.italic = override->italic.value;
    if (override->align >= 1 && override->align <= 3)
        out.look.align = static_cast<TextAlign>(override->align - 1);
    return out;
}

const char* CaptionWindowToken(CaptionWindow window) {
    return detail::TokenAt(kWindowTokens, window, kWindowTokens[0]);
}

const char* CaptionTextCaseToken(CaptionTextCase textCase) {
    return detail::TokenAt(kTextCaseTokens, textCase, kTextCaseTokens[0]);
}

const char* CaptionAnchorToken(CaptionAnchor anchor) {
    static constexpr std::array<const char*, 4> kTokens = {"bottom", "top", "lowerThird", "custom"};
    return detail::TokenAt(kTokens, anchor, kTokens[0]);
}

const wchar_t* CaptionAnchorDisplayName(CaptionAnchor anchor) {
    static constexpr std::array<const wchar_t*, 4> kNames = {L"Bottom", L"Top", L"Lower Third", L"Custom"};
    return detail::TokenAt(kNames, anchor, kNames[0]);
}

const wchar_t* CaptionWindowDisplayName(CaptionWindow window) {
    static constexpr std::array<const wchar_t*, 3> kNames = {L"Line", L"Word", L"Run"};
    return detail::TokenAt(kNames, window, kNames[0]);
}

const wchar_t* CaptionTextCaseDisplayName(CaptionTextCase textCase) {
    static constexpr std::array<const wchar_t*, 4> kNames = {L"As Written", L"Uppercase", L"Title Case",
                                                             L"Lowercase"};
    return detail::TokenAt(kNames, textCase, kNames[0]);
}

namespace {

template <typename Enum, std::size_t N>
bool ReadToken(std::string_view token, const std::array<const char*, N>& tokens, Enum* out) {
    if (token.empty()) token = tokens[0];
    for (std::size_t i = 0; i < N; ++i) {
        if (token == tokens[i]) {
            if (out) *out = static_cast<Enum>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ReadCaptionWindowToken(std::string_view token, CaptionWindow* window) {
    return ReadToken(token, kWindowTokens, window);
}

bool ReadCaptionTextCaseToken(std::string_view token, CaptionTextCase* textCase) {
    return ReadToken(token, kTextCaseTokens, textCase);
}

int NormalizeCaptionRunWords(int n) {
    return std::min(std::max(n, 2), 8);
}

void SanitizeCaptionStyle(CaptionStyle* style) {
    if (!style) return;
    style->runWords = NormalizeCaptionRunWords(style->runWords);
    if (TitleAnimationUsesMarquee(style->look.animation.preset)) {
        style->look.animation.preset = TitleAnimationPreset::None;
        style->look.animation.enabled = false;
    }
}

bool CaptionStyleNeedsBurnIn(const CaptionStyle& style) {
    return style.highlight.enabled || style.window != CaptionWindow::Line ||
           TitleAnimationHasUnitMotion(style.look.animation);
}

CaptionRect CaptionUsableArea(double frameWidth, double frameHeight, double margin, double sideMargin) {
    const double side = sideMargin >= 0 ? sideMargin : margin;
    CaptionRect area;
    area.x = side * frameWidth;
    area.y = margin * frameHeight;
    area.width = frameWidth - 2 * area.x;
    area.height = frameHeight - 2 * area.y;
    return area;
}

void ApplyCaptionPlacement(const CaptionPlacement& placement, double frameWidth, double frameHeight,
                           TitleText* title) {
    if (!title) return;
    const double side =
        (placement.sideMarginFraction >= 0 ? placement.sideMarginFraction : placement.marginFraction) *
        frameWidth;
    title->boxWidth =
        placement.widthFraction > 0 ? placement.widthFraction * frameWidth : frameWidth - 2 * side;
    title->boxHeight = placement.heightFraction > 0 ? placement.heightFraction * frameHeight : 0;
    switch (placement.anchor) {
        case CaptionAnchor::Custom:
            title->boxX = placement.customX * frameWidth;
            title->boxY = placement.customY * frameHeight;
            title->verticalAlign = TextVerticalAlign::Top;
            break;
        case CaptionAnchor::Top:
            title->boxX = side;
            title->boxY = placement.marginFraction * frameHeight;
            title->verticalAlign = TextVerticalAlign::Top;
            break;
        case CaptionAnchor::LowerThird:
        default:
            title->boxX = side;
            title->boxY = frameHeight - placement.marginFraction * frameHeight - title->boxHeight;
            title->verticalAlign = placement.anchor == CaptionAnchor::LowerThird ? TextVerticalAlign::Middle
                                                                                 : TextVerticalAlign::Bottom;
            break;
    }
}

TitleText CaptionTitleFor(const CaptionStyle& style, std::wstring text, int frameWidth, int frameHeight) {
    TitleText title = style.look;
    title.text = std::move(text);
    title.fontSize = style.fontSizeFraction * frameHeight;
    ApplyCaptionPlacement(style.placement, frameWidth, frameHeight, &title);
    title.multiline = true;
    title.wordWrap = true;
    title.hugText = false;
    return title;
}

TitleText CaptionEffectTitleFor(const CaptionStyle& style, std::wstring text, int frameWidth,
                                int frameHeight) {
    TitleText title = CaptionTitleFor(style, std::move(text), frameWidth, frameHeight);
    title.wordWrap = style.look.wordWrap;
    return title;
}

TitleText CaptionTitleFor(std::wstring text, int frameWidth, int frameHeight) {
    TitleText title = MakeTitle(TitlePreset::Subtitle, frameWidth, frameHeight, std::move(text));
    title.hugText = false;
    title.multiline = true;
    title.wordWrap = true;
    return title;
}

}  // namespace kvr::project
