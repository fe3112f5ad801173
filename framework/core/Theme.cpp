#include "framework/core/Theme.h"

#include <cstring>

namespace vy {

SurfaceMaterial SurfaceMaterialFromToken(const char* token) {
    if (!token) return SurfaceMaterial::Satin;
    if (std::strcmp(token, "matte") == 0) return SurfaceMaterial::Matte;
    if (std::strcmp(token, "gloss") == 0) return SurfaceMaterial::Gloss;
    if (std::strcmp(token, "flat") == 0) return SurfaceMaterial::Flat;
    if (std::strcmp(token, "grain") == 0) return SurfaceMaterial::Grain;
    return SurfaceMaterial::Satin;
}

const char* SurfaceMaterialToken(SurfaceMaterial material) {
    switch (material) {
        case SurfaceMaterial::Matte:
            return "matte";
        case SurfaceMaterial::Gloss:
            return "gloss";
        case SurfaceMaterial::Flat:
            return "flat";
        case SurfaceMaterial::Grain:
            return "grain";
        default:
            return "satin";
    }
}

namespace detail {

std::span<const ThemeColorField> ThemeColorFields() {
    static constexpr ThemeColorField kFields[] = {
        {"window", &Theme::window},
        {"raised", &Theme::raised},
        {"popup", &Theme::popup},
        {"panel", &Theme::panel},
        {"hover", &Theme::hover},
        {"selected", &Theme::selected},
        {"input", &Theme::input},
        {"disabled", &Theme::disabled},
        {"readOnly", &Theme::readOnly},
        {"border", &Theme::border},
        {"focusRing", &Theme::focusRing},
        {"borderDisabled", &Theme::borderDisabled},
        {"borderReadOnly", &Theme::borderReadOnly},
        {"accent", &Theme::accent},
        {"accentHover", &Theme::accentHover},
        {"accentPressed", &Theme::accentPressed},
        {"accentMuted", &Theme::accentMuted},
        {"text", &Theme::text},
        {"textOnAccent", &Theme::textOnAccent},
        {"controlText", &Theme::controlText},
        {"textMuted", &Theme::textMuted},
        {"textHint", &Theme::textHint},
        {"textDim", &Theme::textDim},
        {"textDisabled", &Theme::textDisabled},
        {"textSubtle", &Theme::textSubtle},
        {"scrollbarDisabled", &Theme::scrollbarDisabled},
        {"track", &Theme::track},
        {"trackDisabled", &Theme::trackDisabled},
        {"positive", &Theme::positive},
        {"attention", &Theme::attention},
        {"negative", &Theme::negative},
        {"folder", &Theme::folder},
        {"waveform", &Theme::waveform},
        {"waveformBackground", &Theme::waveformBackground},
        {"waveformBandLow", &Theme::waveformBandLow},
        {"waveformBandMid", &Theme::waveformBandMid},
        {"waveformBandHigh", &Theme::waveformBandHigh},
        {"envelope", &Theme::envelope},
        {"envelopeKey", &Theme::envelopeKey},
        {"envelopeShadow", &Theme::envelopeShadow},
        {"playhead", &Theme::playhead},
        {"scrollbar", &Theme::scrollbar},
        {"codeBackground", &Theme::codeBackground},
        {"codeKeyword", &Theme::codeKeyword},
        {"codeType", &Theme::codeType},
        {"codeBuiltin", &Theme::codeBuiltin},
        {"codeNumber", &Theme::codeNumber},
        {"codeString", &Theme::codeString},
        {"codeComment", &Theme::codeComment},
        {"codeOperator", &Theme::codeOperator},
        {"codePreprocessor", &Theme::codePreprocessor},
        {"codeGutterText", &Theme::codeGutterText},
        {"codeGutterActive", &Theme::codeGutterActive},
        {"codeCurrentLine", &Theme::codeCurrentLine},
        {"codeSelection", &Theme::codeSelection},
        {"codeSelectionIdle", &Theme::codeSelectionIdle},
        {"codeBracket", &Theme::codeBracket},
        {"codeIndentGuide", &Theme::codeIndentGuide},
        {"codeFindMatch", &Theme::codeFindMatch},
        {"codeFindCurrent", &Theme::codeFindCurrent},
        {"codeExecution", &Theme::codeExecution},
        {"separator", &Theme::separator},
        {"panelAlt", &Theme::panelAlt},
        {"textAlt", &Theme::textAlt},
        {"scrim", &Theme::scrim},
        {"shadow", &Theme::shadow},
        {"previewBackground", &Theme::previewBackground},
        {"codeMatrixDark", &Theme::codeMatrixDark},
        {"codeMatrixLight", &Theme::codeMatrixLight},
        {"picture", &Theme::picture},
        {"monitorGuide", &Theme::monitorGuide},
        {"timeline", &Theme::timeline},
        {"trackHeader", &Theme::trackHeader},
        {"trackVideo", &Theme::trackVideo},
        {"trackAudio", &Theme::trackAudio},
        {"clipVideo", &Theme::clipVideo},
        {"clipAudio", &Theme::clipAudio},
        {"clipTitle", &Theme::clipTitle},
        {"clipTranscript", &Theme::clipTranscript},
        {"clipAdjustment", &Theme::clipAdjustment},
        {"clipPicked", &Theme::clipPicked},
        {"clipBroken", &Theme::clipBroken},
        {"accentAlt", &Theme::accentAlt},
        {"dockDropTarget", &Theme::dockDropTarget},
        {"canvas", &Theme::canvas},
        {"gridMinor", &Theme::gridMinor},
        {"gridMajor", &Theme::gridMajor},
        {"marquee", &Theme::marquee},
        {"marqueeShade", &Theme::marqueeShade},
        {"transparencyLight", &Theme::transparencyLight},
        {"transparencyDark", &Theme::transparencyDark},
        {"tabPlayingYellow", &Theme::tabPlayingYellow},
        {"tabPlayingGold", &Theme::tabPlayingGold},
        {"accentTertiary", &Theme::accentTertiary},
        {"collideSolid", &Theme::collideSolid},
        {"collideTrigger", &Theme::collideTrigger},
        {"collideOneWay", &Theme::collideOneWay},
    };
    static_assert(std::size(kFields) == 97);
    return kFields;
}

std::span<float Theme::*const> ThemeScaledFields() {
    static constexpr float Theme::*kFields[] = {
        &Theme::fontSize,
        &Theme::fontSizeSmall,
        &Theme::fontSizeLarge,
        &Theme::codeFontSize,
        &Theme::borderWidth,
        &Theme::focusRingWidth,
        &Theme::spacingXxs,
        &Theme::spacingXs,
        &Theme::spacingSm,
        &Theme::spacingMd,
        &Theme::spacingLg,
        &Theme::iconSize,
        &Theme::iconSizeLarge,
        &Theme::spacingXl,
        &Theme::minHitTarget,
        &Theme::scrollBarThickness,
        &Theme::scrollStepperSize,
        &Theme::checkBoxSize,
        &Theme::sliderTrackHeight,
        &Theme::sliderThumbSize,
        &Theme::titleBarHeight,
        &Theme::captionButtonWidth,
        &Theme::menuRowHeight,
        &Theme::radiusSmall,
        &Theme::radius,
        &Theme::radiusLarge,
        &Theme::rowHeight,
        &Theme::controlHeight,
        &Theme::chromeBarHeight,
        &Theme::sidePanelWidth,
        &Theme::dockTabHeight,
        &Theme::dockSplitter,
        &Theme::dockGutter,
        &Theme::dockPanelRadius,
        &Theme::toolButtonSize,
        &Theme::settingsColumnWidth,
        &Theme::settingsMinWidth,
        &Theme::playheadHandleSize,
        &Theme::timelineRulerHeight,
        &Theme::trackHeightVideo,
        &Theme::trackHeightAudio,
        &Theme::trackHeightTranscript,
        &Theme::trackHeaderWidth,
        &Theme::trackGap,
        &Theme::newTrackPromptInset,
    };
    return kFields;
}

}  // namespace detail

}  // namespace vy
