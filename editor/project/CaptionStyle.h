#pragma once

#include <cstdint>
#include <string>

#include "editor/project/TitleText.h"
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
    vy::Color spokenFill{0.2078431f, 0.8313726f, 1.0f, 1.0f};  // #35D4FF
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

}  // namespace kvr::project
