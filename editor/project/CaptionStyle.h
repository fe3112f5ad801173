#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/project/TitleText.h"
#include "editor/project/Transcript.h"
#include "framework/core/Color.h"

namespace kvr::project {

enum class CaptionWindow : std::int32_t { Line = 0, Word = 1, Run = 2 };
enum class CaptionTextCase : std::int32_t { AsWritten = 0, Uppercase = 1, TitleCase = 2, Lowercase = 3 };
enum class CaptionAnchor : std::uint32_t { Bottom = 0, Top = 1, LowerThird = 2, Custom = 3 };

// Stored tokens; values outside the enumerations read as the default (line, as written, bottom).
const char* CaptionWindowToken(CaptionWindow window);
const char* CaptionTextCaseToken(CaptionTextCase textCase);
const char* CaptionAnchorToken(CaptionAnchor anchor);

// Where the caption block sits in the frame; fractions of the frame size.
struct CaptionPlacement {
    CaptionAnchor anchor = CaptionAnchor::Bottom;
    double marginFraction = 0.1;
    double sideMarginFraction = -1.0;  // negative = not set
    double widthFraction = 0.0;
    double heightFraction = 0.12;
    double customX = 0.0;
    double customY = 0.0;

    bool operator==(const CaptionPlacement&) const = default;
};

// The spoken-word highlight.
struct CaptionHighlight {
    bool enabled = false;
    vy::Color spokenFill{53.0f / 255.0f, 212.0f / 255.0f, 1.0f, 1.0f};  // #35D4FF
    vy::Color saidFill{1, 1, 1, 1};
    double comingOpacity = 1.0;
    double spokenScale = 1.0;
    std::int64_t attack = 21'168'000'000;  // one twelfth of a second

    bool operator==(const CaptionHighlight&) const = default;
};

struct CaptionStyle {
    std::uint64_t id = 0;  // never 0 in a project
    std::wstring name;
    bool builtIn = false;  // made from a ready-made preset; not stored in the project file
    TitleText look;
    double fontSizeFraction = 0.042;
    double opacity = 100.0;
    CaptionPlacement placement;
    CaptionHighlight highlight;
    CaptionWindow window = CaptionWindow::Line;
    std::int32_t runWords = 4;
    CaptionTextCase textCase = CaptionTextCase::AsWritten;

    bool operator==(const CaptionStyle&) const = default;
};

// The ready-made caption looks; values outside the table make and name Broadcast.
enum class CaptionStylePreset : std::uint32_t {
    Broadcast = 0,
    OpenCaption,
    Newsroom,
    BoldSocial,
    Minimal,
    Spoken,
    SpokenPop,
    LinePulse,
    UpperRun,
    Clear,
    QuietPanel,
    Editorial,
    Signal,
    WordFocus,
    SoftPulse,
    InkLabel,
    Studio,
    VioletLine,
    WordStep,
    RunningLine,
    WarmVoice,
};
inline constexpr int kCaptionStylePresetCount = 21;

class Project;
class Sequence;

// A rectangle in frame pixels.
struct CaptionRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const CaptionRect&) const = default;
};

CaptionStyle MakeCaptionStyle(CaptionStylePreset preset);
const wchar_t* CaptionStylePresetName(CaptionStylePreset preset);
// Empty for values outside the table.
const wchar_t* CaptionStylePresetSummary(CaptionStylePreset preset);
// Built once, on first use, and shared by every caller.
const CaptionStyle& BroadcastCaptionStyle();
// The project style the sequence names, or the shared broadcast style.
const CaptionStyle& CaptionStyleFor(const Project& project, const Sequence& sequence);
// style with a cue's override applied; override may be null.
CaptionStyle CaptionStyleForCue(const CaptionStyle& style, const TranscriptCueStyleOverride* override);

const wchar_t* CaptionAnchorDisplayName(CaptionAnchor anchor);
const wchar_t* CaptionWindowDisplayName(CaptionWindow window);
const wchar_t* CaptionTextCaseDisplayName(CaptionTextCase textCase);
// Exact, case-sensitive; the empty token reads as the default. A null out only validates.
bool ReadCaptionWindowToken(std::string_view token, CaptionWindow* window);
bool ReadCaptionTextCaseToken(std::string_view token, CaptionTextCase* textCase);

int NormalizeCaptionRunWords(int n);
// Clamps the run length and drops a marquee; null does nothing.
void SanitizeCaptionStyle(CaptionStyle* style);
// Whether captions in this style can only be drawn into the picture.
bool CaptionStyleNeedsBurnIn(const CaptionStyle& style);

CaptionRect CaptionUsableArea(double frameWidth, double frameHeight, double margin, double sideMargin);
// Writes the box and vertical alignment only; null does nothing.
void ApplyCaptionPlacement(const CaptionPlacement& placement, double frameWidth, double frameHeight,
                           TitleText* title);
TitleText CaptionTitleFor(const CaptionStyle& style, std::wstring text, int frameWidth, int frameHeight);
// As CaptionTitleFor, keeping the style look's own word wrap.
TitleText CaptionEffectTitleFor(const CaptionStyle& style, std::wstring text, int frameWidth,
                                int frameHeight);
TitleText CaptionTitleFor(std::wstring text, int frameWidth, int frameHeight);

}  // namespace kvr::project
