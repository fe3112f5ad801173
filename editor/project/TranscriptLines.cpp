#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/Saturating.h"
#include "editor/project/Transcript.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {

namespace {

bool IsCjk(wchar_t c) {
    const auto u = static_cast<std::uint32_t>(c);
    return (u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF);
}

bool IsPhraseSpace(wchar_t c) {
    return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ';
}
bool IsLineSpace(wchar_t c) {
    return c == L' ' || c == L'\t';
}

wchar_t AsciiLower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool IsClosingMark(wchar_t c) {
    switch (static_cast<std::uint32_t>(c)) {
        case 0x22:
        case 0x27:
        case 0x29:
        case 0x5D:
        case 0x7D:
        case 0xBB:
        case 0x2019:
        case 0x201D:
            return true;
        default:
            return false;
    }
}

// Ending a line on a sentence end is welcome, on an article unwelcome.
double BreakWeight(std::wstring_view word) {
    if (IsArticleText(word)) return 9;
    std::size_t end = word.size();
    while (end > 0 && IsClosingMark(word[end - 1])) --end;
    if (end == 0) return 0;
    switch (static_cast<std::uint32_t>(word[end - 1])) {
        case L'.':
        case L'!':
        case L'?':
        case 0x2026:
        case 0x3002:
        case 0xFF01:
        case 0xFF1F:
            return -9;
        case L',':
        case L':':
        case L';':
        case 0x3001:
        case 0xFF0C:
        case 0xFF1A:
        case 0xFF1B:
            return -4;
        default:
            return 0;
    }
}

std::vector<std::wstring_view> SplitWords(std::wstring_view paragraph) {
    std::vector<std::wstring_view> words;
    std::size_t i = 0;
    while (i < paragraph.size()) {
        while (i < paragraph.size() && IsLineSpace(paragraph[i])) ++i;
        const std::size_t start = i;
        while (i < paragraph.size() && !IsLineSpace(paragraph[i])) ++i;
        if (i > start) words.push_back(paragraph.substr(start, i - start));
    }
    return words;
}

// The K-line layout of least cost; empty when none is reachable.
std::vector<std::wstring> BalancedLines(const std::vector<std::wstring_view>& words, std::size_t lines,
                                        std::size_t width, std::size_t total) {
    const std::size_t n = words.size();
    std::vector<std::size_t> prefix(n + 1, 0);
    std::vector<double> weight(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        prefix[i + 1] = prefix[i] + words[i].size();
        weight[i] = BreakWeight(words[i]);
    }
    const double average =
        (static_cast<double>(total) - static_cast<double>(lines) + 1.0) / static_cast<double>(lines);
    const double inf = std::numeric_limits<double>::infinity();
    const std::size_t stride = n + 1;
    std::vector<double> cost((lines + 1) * stride, inf);
    std::vector<std::size_t> choice((lines + 1) * stride, 0);
    cost[n] = 0;  // no lines left at the last word
    for (std::size_t k = 1; k <= lines; ++k) {
        for (std::size_t i = 0; i < n; ++i) {
            double best = inf;
            std::size_t bestEnd = 0;
            for (std::size_t j = i + 1; j <= n; ++j) {
                const double rest = cost[(k - 1) * stride + j];
                if (rest == inf) continue;
                const std::size_t length = prefix[j] - prefix[i] + (j - i - 1);
                const double shape = static_cast<double>(length) - average;
                double lineCost = shape * shape;
                if (length > width) lineCost += 1'000'000.0 * static_cast<double>(length - width);
                if (j < n) lineCost += weight[j - 1];
                if (rest + lineCost < best) {
                    best = rest + lineCost;
                    bestEnd = j;
                }
            }
            cost[k * stride + i] = best;
            choice[k * stride + i] = bestEnd;
        }
    }
    if (cost[lines * stride] == inf) return {};
    std::vector<std::wstring> out;
    std::size_t i = 0;
    for (std::size_t k = lines; k > 0; --k) {
        const std::size_t j = choice[k * stride + i];
        out.push_back(detail::JoinWords(words, i, j));
        i = j;
    }
    return out;
}

void ParagraphLines(std::wstring_view paragraph, std::size_t width, std::vector<std::wstring>& out) {
    if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.remove_suffix(1);
    const std::vector<std::wstring_view> words = SplitWords(paragraph);
    const std::size_t n = words.size();
    if (n == 0) return;
    std::size_t total = n - 1;
    for (const auto& w : words) total += w.size();
    if (n == 1 || total <= width) {
        out.push_back(detail::JoinWords(words, 0, n));
        return;
    }
    std::vector<std::wstring> firstFit = detail::FirstFitLines(words, width);
    if (n > 256) {
        std::move(firstFit.begin(), firstFit.end(), std::back_inserter(out));
        return;
    }
    const std::size_t lines = firstFit.size();
    if (lines <= 1) {
        out.push_back(detail::JoinWords(words, 0, n));
        return;
    }
    std::vector<std::wstring> balanced = BalancedLines(words, lines, width, total);
    std::vector<std::wstring>& chosen = balanced.empty() ? firstFit : balanced;
    std::move(chosen.begin(), chosen.end(), std::back_inserter(out));
}

}  // namespace

TranscriptRules RulesForWords(const std::vector<TranscriptWord>& words) {
    std::uint64_t cjk = 0;
    std::uint64_t all = 0;
    for (const TranscriptWord& word : words) {
        all += word.text.size();
        for (const wchar_t c : word.text) cjk += IsCjk(c) ? 1 : 0;
    }
    TranscriptRules rules;
    if (all > 0 && 2 * cjk >= all) {
        rules.charsPerLine = 16;
        rules.charsPerSecond = 8.0;
    }
    return rules;
}

std::vector<TranscriptWord> ExpandPhraseWords(const std::vector<TranscriptWord>& words) {
    std::vector<TranscriptWord> out;
    out.reserve(words.size());
    std::vector<std::wstring_view> pieces;
    for (const TranscriptWord& word : words) {
        pieces.clear();
        const std::wstring_view text = word.text;
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && IsPhraseSpace(text[i])) ++i;
            const std::size_t start = i;
            while (i < text.size() && !IsPhraseSpace(text[i])) ++i;
            if (i > start) pieces.push_back(text.substr(start, i - start));
        }
        if (pieces.empty()) {
            out.push_back(word);
            continue;
        }
        if (pieces.size() == 1) {
            TranscriptWord copy = word;
            copy.text.assign(pieces[0]);
            out.push_back(std::move(copy));
            continue;
        }
        const std::int64_t span =
            std::max<std::int64_t>(0, detail::SaturatingSub(word.sourceEnd, word.sourceStart));
        std::int64_t total = 0;
        for (const auto& p : pieces) total += static_cast<std::int64_t>(p.size());
        std::int64_t cursor = word.sourceStart;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            TranscriptWord piece;
            piece.text.assign(pieces[k]);
            piece.confidence = word.confidence;
            piece.timeInterpolated = true;
            piece.sourceStart = cursor;
            if (k + 1 < pieces.size()) {
                const std::int64_t share =
                    vy::detail::MulDivTruncate(span, static_cast<std::int64_t>(pieces[k].size()), total);
                piece.sourceEnd = detail::SaturatingAdd(cursor, std::max<std::int64_t>(1, share));
                cursor = piece.sourceEnd;
            } else {
                piece.sourceEnd = std::max(word.sourceEnd, cursor);
            }
            out.push_back(std::move(piece));
        }
    }
    return out;
}

bool IsArticleText(std::wstring_view text) {
    auto is = [text](std::wstring_view article) {
        if (text.size() != article.size()) return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (AsciiLower(text[i]) != article[i]) return false;
        }
        return true;
    };
    return is(L"a") || is(L"an") || is(L"the");
}

bool IsWordEdgePunctuation(wchar_t c) {
    switch (static_cast<std::uint32_t>(c)) {
        case 0x21:
        case 0x22:
        case 0x27:
        case 0x28:
        case 0x29:
        case 0x2C:
        case 0x2D:
        case 0x2E:
        case 0x3A:
        case 0x3B:
        case 0x3C:
        case 0x3E:
        case 0x3F:
        case 0x5B:
        case 0x5D:
        case 0x60:
        case 0x7B:
        case 0x7D:
        case 0xA1:
        case 0xAB:
        case 0xBB:
        case 0xBF:
        case 0x2010:
        case 0x2013:
        case 0x2014:
        case 0x2018:
        case 0x2019:
        case 0x201C:
        case 0x201D:
        case 0x2026:
        case 0x3001:
        case 0x3002:
        case 0xFF01:
        case 0xFF0C:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF1F:
            return true;
        default:
            return false;
    }
}

std::wstring detail::JoinWords(const std::vector<std::wstring_view>& words, std::size_t first,
                               std::size_t end) {
    std::wstring line;
    for (std::size_t i = first; i < end && i < words.size(); ++i) {
        if (i > first) line += L' ';
        line += words[i];
    }
    return line;
}

std::vector<std::wstring> detail::FirstFitLines(const std::vector<std::wstring_view>& words,
                                                std::size_t width) {
    std::vector<std::wstring> lines;
    std::size_t first = 0;
    std::size_t length = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i == first) {
            length = words[i].size();
            continue;
        }
        if (length + 1 + words[i].size() <= width) {
            length += 1 + words[i].size();
            continue;
        }
        lines.push_back(JoinWords(words, first, i));
        first = i;
        length = words[i].size();
    }
    if (first < words.size()) lines.push_back(JoinWords(words, first, words.size()));
    return lines;
}

std::vector<std::wstring> CaptionLines(std::wstring_view text, const TranscriptRules& rules) {
    const std::size_t width = rules.charsPerLine < 1 ? 1 : static_cast<std::size_t>(rules.charsPerLine);
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        ParagraphLines(text.substr(start, end - start), width, lines);
        start = end + 1;
    }
    return lines;
}

std::wstring CaptionLineText(std::wstring_view text, const TranscriptRules& rules) {
    std::wstring joined;
    for (const std::wstring& line : CaptionLines(text, rules)) {
        if (!joined.empty()) joined += L'\n';
        joined += line;
    }
    return joined;
}

}  // namespace kvr::project
