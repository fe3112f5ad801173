#pragma once

#include <cstdint>
#include <string>

#include "editor/project/TitleText.h"
#include "framework/core/Color.h"

namespace kvr::project {

enum class CaptionWindow : std::int32_t { Line = 0, Word = 1, Run = 2 };
enum class CaptionTextCase : std::int32_t { AsWritten = 0, Uppercase = 1, TitleCase = 2, Lowercase = 3 };
enum class CaptionAnchor : std::uint32_t { Bottom = 0, Top = 1, LowerThird = 2, Custom = 3 };

// Stored tokens; values outside the enumerations read as the default (line, as written).
const char* CaptionWindowToken(CaptionWindow window);
const char* CaptionTextCaseToken(CaptionTextCase textCase);

struct CaptionHighlight {
    bool enabled = false;
    vy::Color spokenFill{};
    vy::Color saidFill{};
    double comingOpacity = 0;
    double spokenScale = 0;
    std::int64_t attack = 0;

    bool operator==(const CaptionHighlight&) const = default;
};

struct CaptionStyle {
    std::uint64_t id = 0;  // never 0 in a project
    std::wstring name;
    bool builtIn = false;  // made from a ready-made preset; not stored in the project file
    TitleText look;
    double fontSizeFraction = 0;
    double opacity = 0;
    std::uint32_t anchor = 0;  // CaptionAnchor
    double marginFraction = 0;
    double sideMarginFraction = 0;
    double widthFraction = 0;
    double heightFraction = 0;
    double customX = 0;
    double customY = 0;
    CaptionHighlight highlight;
    CaptionWindow window = CaptionWindow::Line;
    std::int32_t runWords = 0;  // 0 = default
    CaptionTextCase textCase = CaptionTextCase::AsWritten;

    bool operator==(const CaptionStyle&) const = default;
};

}  // namespace kvr::project
