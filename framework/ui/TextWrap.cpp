#include "framework/ui/TextWrap.h"

#include "framework/ui/TextMeasure.h"

namespace vy::ui {
namespace {

// Wide enough that the measurer never wraps a piece on its own.
constexpr float kUnwrappedWidth = 1000000.0f;

bool IsWrapSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n';
}
bool IsBreakAfter(wchar_t c) {
    return c == L'-' || c == L'/' || c == L'\u2010' || c == L'\u2013' || c == L'\u2014';
}

// A word runs to the next white space, or through a hyphen, slash or dash that more of the word follows.
size_t WordEnd(std::wstring_view text, size_t start) {
    size_t i = start;
    while (i < text.size() && !IsWrapSpace(text[i])) {
        if (IsBreakAfter(text[i]) && i + 1 < text.size() && !IsWrapSpace(text[i + 1])) return i + 1;
        ++i;
    }
    return i;
}

}  // namespace

std::vector<std::wstring> WrapUiText(std::wstring_view text, float size, float maxWidth, bool bold,
                                     FontFamily family, bool translate) {
    std::vector<std::wstring> lines;
    if (text.empty()) return lines;
    if (maxWidth <= 0) {
        lines.emplace_back(text);
        return lines;
    }
    auto fits = [&](std::wstring_view piece) {
        return MeasureUiText(piece, size, bold, kUnwrappedWidth, family, translate, false).width <= maxWidth;
    };

    std::wstring line;
    bool pendingSpace = false;
    // A word too wide for a line of its own is cut between characters; its last piece stays open.
    auto placeAlone = [&](std::wstring_view word) {
        if (fits(word)) {
            line.assign(word);
            return;
        }
        std::wstring piece;
        for (wchar_t c : word) {
            if (!piece.empty() && !fits(piece + c)) {
                lines.push_back(std::move(piece));
                piece.clear();
            }
            piece += c;
        }
        line = std::move(piece);
    };

    size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c == L' ' || c == L'\t') {
            if (!line.empty()) pendingSpace = true;
            ++i;
            continue;
        }
        if (c == L'\n') {
            lines.push_back(std::move(line));
            line.clear();
            pendingSpace = false;
            ++i;
            continue;
        }
        const size_t end = WordEnd(text, i);
        const std::wstring_view word = text.substr(i, end - i);
        i = end;
        if (line.empty()) {
            placeAlone(word);
        } else {
            std::wstring candidate = line;
            if (pendingSpace) candidate += L' ';
            candidate += word;
            if (fits(candidate)) {
                line = std::move(candidate);
            } else {
                lines.push_back(std::move(line));
                line.clear();
                placeAlone(word);
            }
        }
        pendingSpace = false;
    }
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace vy::ui
