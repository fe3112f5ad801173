#include "editor/project/TitleLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "editor/project/TokenTable.h"

namespace kvr::project {
namespace {

// Every layout keeps a margin of one tenth of the frame on each side.
double SafeMargin(double extent) {
    return 0.1 * extent;
}
double UsableWidth(double width) {
    return width - 2 * SafeMargin(width);
}

void WriteLayoutRow(TitleText& t, TitlePreset preset, int width, int height) {
    const double W = width;
    const double H = height;
    t.boxX = SafeMargin(W);
    t.boxWidth = UsableWidth(W);
    t.verticalAlign = TextVerticalAlign::Middle;
    t.align = TextAlign::Center;
    t.hugText = true;
    switch (preset) {
        case TitlePreset::LowerThird:
            t.boxY = H - SafeMargin(H) - 0.14 * H;
            t.boxHeight = 0.14 * H;
            t.fontSize = 0.055 * H;
            t.align = TextAlign::Left;
            t.shadowEnabled = true;
            break;
        case TitlePreset::CenteredCard:
            t.boxY = (H - 0.3 * H) * 0.5;
            t.boxHeight = 0.3 * H;
            t.fontSize = 0.09 * H;
            break;
        case TitlePreset::Subtitle:
            t.boxY = H - SafeMargin(H) - 0.12 * H;
            t.boxHeight = 0.12 * H;
            t.fontSize = 0.042 * H;
            t.verticalAlign = TextVerticalAlign::Bottom;
            break;
        case TitlePreset::Credits:
            t.boxY = SafeMargin(H);
            t.boxHeight = H - 2 * SafeMargin(H);
            t.fontSize = 0.045 * H;
            t.hugText = false;
            t.lineHeight = 1.35;
            break;
        default:
            t.boxY = (H - 0.3 * H) * 0.5;
            t.boxHeight = 0.3 * H;
            t.fontSize = 0.06 * H;
            break;
    }
}

bool Near(double a, double b, double tolerance) {
    return std::abs(a - b) <= tolerance;
}

}  // namespace

const wchar_t* TextAlignDisplayName(TextAlign align) {
    static constexpr std::array<const wchar_t*, 4> kNames = {L"Left", L"Center", L"Right", L"Justify"};
    return detail::TokenAt(kNames, align, kNames[1]);
}

const wchar_t* TextVerticalAlignDisplayName(TextVerticalAlign align) {
    static constexpr std::array<const wchar_t*, 3> kNames = {L"Top", L"Middle", L"Bottom"};
    return detail::TokenAt(kNames, align, kNames[1]);
}

const wchar_t* TitlePresetName(TitlePreset preset) {
    static constexpr std::array<const wchar_t*, 5> kNames = {L"Plain", L"Lower Third", L"Centered Card",
                                                             L"Subtitle", L"Credits"};
    return detail::TokenAt(kNames, preset, kNames[0]);
}

const wchar_t* TitlePresetDescription(TitlePreset preset) {
    static constexpr std::array<const wchar_t*, 5> kDescriptions = {
        L"Large text in the middle of the frame with no treatment.",
        L"Left-aligned text low in the frame with a shadow, for a name and role.",
        L"Text centered on the frame, for a card between shots.",
        L"Text low in the safe area on a dark plate that fits the words.",
        L"Centered lines with loose spacing, for names and roles.",
    };
    return detail::TokenAt(kDescriptions, preset, kDescriptions[0]);
}

void ApplyTitleLayoutPreset(TitleText& title, TitlePreset preset, int width, int height) {
    title.lineHeight = 1.2;
    const bool hadPlate = title.backgroundEnabled;
    WriteLayoutRow(title, preset, width, height);
    if (preset == TitlePreset::Subtitle) {
        title.backgroundEnabled = true;
        // A plate the user already styled keeps its corners.
        if (!hadPlate) title.backgroundRadius = 4;
    }
}

TitleText MakeTitle(TitlePreset preset, int width, int height, std::wstring text) {
    TitleText title;
    title.text = std::move(text);
    ApplyTitleLayoutPreset(title, preset, width, height);
    return title;
}

std::optional<TitlePreset> MatchTitleLayoutPreset(const TitleText& title, int width, int height) {
    for (const TitlePreset preset : {TitlePreset::Plain, TitlePreset::LowerThird, TitlePreset::CenteredCard,
                                     TitlePreset::Subtitle, TitlePreset::Credits}) {
        TitleText laidOut = title;
        ApplyTitleLayoutPreset(laidOut, preset, width, height);
        if (Near(title.boxX, laidOut.boxX, 0.1) && Near(title.boxY, laidOut.boxY, 0.1) &&
            Near(title.boxWidth, laidOut.boxWidth, 0.1) && Near(title.boxHeight, laidOut.boxHeight, 0.1) &&
            Near(title.fontSize, laidOut.fontSize, 0.05) &&
            Near(title.lineHeight, laidOut.lineHeight, 0.001) && title.align == laidOut.align &&
            title.verticalAlign == laidOut.verticalAlign && title.hugText == laidOut.hugText) {
            return preset;
        }
    }
    return std::nullopt;
}

TitlePreset PresetOf(const TitleText& title) {
    if (title.backgroundEnabled) return TitlePreset::Subtitle;
    if (title.align == TextAlign::Left) return TitlePreset::LowerThird;
    if (title.align == TextAlign::Center && title.lineHeight >= 1.3) return TitlePreset::Credits;
    return TitlePreset::CenteredCard;
}

void EnableTitleSizeToText(TitleText& title, int width, int height) {
    (void)height;
    if (title.hugText) return;
    title.hugText = true;
    if (width < 1 || !(title.boxWidth > 0)) return;
    const double m = SafeMargin(width);
    const double R = width - m;
    const double x = title.boxX;
    const double w = title.boxWidth;
    const double e = x + w;
    switch (title.align) {
        case TextAlign::Left:
        case TextAlign::Justify:
            title.boxWidth = std::max(e, R) - x;
            break;
        case TextAlign::Right:
            title.boxX = std::min(m, x);
            title.boxWidth = e - title.boxX;
            break;
        default: {
            const double c = (x + e) / 2;
            const double half = std::max(w / 2, std::min(R - c, c - m));
            title.boxX = c - half;
            title.boxWidth = 2 * half;
            break;
        }
    }
}

void TitleText::ResolveBox(int width, int height, double* x, double* y, double* w, double* h) const {
    (void)height;
    if (x) *x = boxX;
    if (y) *y = boxY;
    if (w) *w = boxWidth > 0 ? boxWidth : UsableWidth(width);
    if (h) *h = boxHeight;
}

void TitleText::LayoutAsLowerThird(int width, int height) {
    WriteLayoutRow(*this, TitlePreset::LowerThird, width, height);
}

void TitleText::LayoutAsCentered(int width, int height) {
    WriteLayoutRow(*this, TitlePreset::CenteredCard, width, height);
}

void TitleText::LayoutAsSubtitle(int width, int height) {
    WriteLayoutRow(*this, TitlePreset::Subtitle, width, height);
    backgroundEnabled = true;
    backgroundRadius = 4;
}

void TitleText::LayoutAsCredits(int width, int height) {
    WriteLayoutRow(*this, TitlePreset::Credits, width, height);
}

}  // namespace kvr::project
