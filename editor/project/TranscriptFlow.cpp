#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/Saturating.h"
#include "editor/project/Transcript.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {

namespace {

// Beyond this many words or tokens the middle of an edit is not aligned word by word.
constexpr std::size_t kAlignmentLimit = 512;

bool IsFlowSpace(wchar_t c) {
    return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ';
}

wchar_t AsciiLower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// The part of a text its comparison key is made from.
std::wstring_view KeyCore(std::wstring_view text) {
    std::size_t first = 0;
    std::size_t end = text.size();
    while (first < end && IsWordEdgePunctuation(text[first])) ++first;
    while (end > first && IsWordEdgePunctuation(text[end - 1])) --end;
    return first == end ? text : text.substr(first, end - first);
}

TranscriptWord Retexted(const TranscriptWord& word, const std::wstring& text) {
    TranscriptWord out = word;
    out.text = text;
    return out;
}

struct Reconciler {
    const std::vector<TranscriptWord>& old;
    const std::vector<std::wstring>& tokens;
    std::int64_t minimum;
    std::vector<TranscriptWord> out;

    // Unmatched old words [a, b) and tokens [c, d).
    void Run(std::size_t a, std::size_t b, std::size_t c, std::size_t d) {
        if (c == d) return;
        if (b - a == d - c) {
            for (std::size_t k = 0; k < d - c; ++k) {
                TranscriptWord word = Retexted(old[a + k], tokens[c + k]);
                word.confidence = 0;
                word.timeInterpolated = true;
                out.push_back(std::move(word));
            }
            return;
        }
        std::int64_t ws = 0;
        std::int64_t we = 0;
        if (a < b) {
            ws = old[a].sourceStart;
            we = old[b - 1].sourceEnd;
        } else {
            ws = a > 0 ? old[a - 1].sourceEnd : old.front().sourceStart;
            we = a < old.size() ? old[a].sourceStart : old.back().sourceEnd;
        }
        detail::AppendInterpolatedRun(out, tokens, c, d, ws, we, minimum);
    }
};

}  // namespace

std::wstring MatchKey(std::wstring_view text) {
    std::wstring key(KeyCore(text));
    for (wchar_t& c : key) c = AsciiLower(c);
    return key;
}

bool MatchKeysEqual(std::wstring_view a, std::wstring_view b) {
    const std::wstring_view ka = KeyCore(a);
    const std::wstring_view kb = KeyCore(b);
    if (ka.size() != kb.size()) return false;
    for (std::size_t i = 0; i < ka.size(); ++i) {
        if (AsciiLower(ka[i]) != AsciiLower(kb[i])) return false;
    }
    return true;
}

void MakeTranscriptWordsMonotonic(std::vector<TranscriptWord>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        TranscriptWord& word = words[i];
        if (i > 0 && word.sourceStart < words[i - 1].sourceStart) word.sourceStart = words[i - 1].sourceStart;
        if (word.sourceEnd < word.sourceStart) word.sourceEnd = word.sourceStart;
    }
}

std::vector<std::wstring> TokenizeTranscriptFlowText(std::wstring_view text,
                                                     const std::vector<TranscriptWord>& words) {
    std::vector<std::wstring> tokens;
    std::size_t cursor = 0;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && IsFlowSpace(text[i])) ++i;
        if (i == text.size()) break;
        const std::wstring_view rest = text.substr(i);
        bool found = false;
        for (std::size_t w = cursor; w < words.size(); ++w) {
            const std::wstring& candidate = words[w].text;
            if (candidate.empty() || !rest.starts_with(candidate)) continue;
            if (candidate.size() < rest.size() && !IsFlowSpace(rest[candidate.size()])) continue;
            tokens.push_back(candidate);
            i += candidate.size();
            cursor = w + 1;
            found = true;
            break;
        }
        if (found) continue;
        const std::size_t start = i;
        while (i < text.size() && !IsFlowSpace(text[i])) ++i;
        tokens.emplace_back(text.substr(start, i - start));
    }
    return tokens;
}

std::vector<std::wstring> TokenizeTranscriptFlowText(std::wstring_view text) {
    return TokenizeTranscriptFlowText(text, {});
}

void detail::AppendInterpolatedRun(std::vector<TranscriptWord>& out, const std::vector<std::wstring>& tokens,
                                   std::size_t first, std::size_t end, std::int64_t windowStart,
                                   std::int64_t windowEnd, std::int64_t minimumWordDuration) {
    if (first >= end) return;
    const std::size_t n = end - first;
    const std::int64_t windowLast = std::max(windowStart, windowEnd);
    auto add = [&](std::size_t k, std::int64_t start, std::int64_t stop) {
        TranscriptWord word;
        word.sourceStart = start;
        word.sourceEnd = stop;
        word.text = tokens[k];
        word.confidence = 0;
        word.timeInterpolated = true;
        out.push_back(std::move(word));
    };
    if (n == 1 && windowEnd > windowStart) {
        add(first, windowStart, windowEnd);
        return;
    }
    const std::int64_t d = std::max<std::int64_t>(0, minimumWordDuration);
    std::int64_t total = 0;
    for (std::size_t k = first; k < end; ++k) total += static_cast<std::int64_t>(tokens[k].size());
    const std::int64_t span = SaturatingSub(windowLast, windowStart);
    const auto count = static_cast<std::int64_t>(n);
    std::int64_t cursor = windowStart;
    if (total == 0 || span < SaturatingMul(d, count)) {
        for (std::size_t k = first; k < end; ++k) {
            const std::int64_t stop = SaturatingAdd(cursor, d);
            add(k, cursor, stop);
            cursor = stop;
        }
        return;
    }
    for (std::size_t k = first; k < end; ++k) {
        std::int64_t stop = 0;
        if (k + 1 == end) {
            stop = std::max(windowLast, cursor);
        } else {
            const auto left = static_cast<std::int64_t>(end - 1 - k);
            const std::int64_t share =
                vy::detail::MulDivTruncate(span, static_cast<std::int64_t>(tokens[k].size()), total);
            stop = std::min(SaturatingSub(windowLast, SaturatingMul(d, left)),
                            SaturatingAdd(cursor, std::max(d, share)));
            stop = std::max(stop, cursor);
        }
        add(k, cursor, stop);
        cursor = stop;
    }
}

std::vector<TranscriptWord> ReconcileTranscriptWords(const std::vector<TranscriptWord>& oldWords,
                                                     const std::vector<std::wstring>& tokens,
                                                     std::int64_t minimumWordDuration,
                                                     std::int64_t fallbackStart, std::int64_t fallbackEnd) {
    if (tokens.empty()) return {};
    const std::int64_t minimum = std::max<std::int64_t>(0, minimumWordDuration);
    Reconciler r{oldWords, tokens, minimum, {}};
    r.out.reserve(tokens.size());
    const std::size_t n = oldWords.size();
    const std::size_t m = tokens.size();
    if (n == 0) {
        detail::AppendInterpolatedRun(r.out, tokens, 0, m, fallbackStart,
                                      std::max(fallbackStart, fallbackEnd), minimum);
        MakeTranscriptWordsMonotonic(r.out);
        return std::move(r.out);
    }
    const std::size_t shorter = std::min(n, m);
    std::size_t prefix = 0;
    while (prefix < shorter && MatchKeysEqual(oldWords[prefix].text, tokens[prefix])) ++prefix;
    std::size_t suffix = 0;
    while (prefix + suffix < shorter &&
           MatchKeysEqual(oldWords[n - 1 - suffix].text, tokens[m - 1 - suffix])) {
        ++suffix;
    }
    for (std::size_t k = 0; k < prefix; ++k) r.out.push_back(Retexted(oldWords[k], tokens[k]));

    const std::size_t oldEnd = n - suffix;
    const std::size_t tokenEnd = m - suffix;
    const std::size_t rows = oldEnd - prefix;
    const std::size_t cols = tokenEnd - prefix;
    std::size_t a = prefix;
    std::size_t c = prefix;
    if (rows <= kAlignmentLimit && cols <= kAlignmentLimit && rows > 0 && cols > 0) {
        std::vector<std::wstring> oldKeys(rows);
        std::vector<std::wstring> tokenKeys(cols);
        for (std::size_t i = 0; i < rows; ++i) oldKeys[i] = MatchKey(oldWords[prefix + i].text);
        for (std::size_t j = 0; j < cols; ++j) tokenKeys[j] = MatchKey(tokens[prefix + j]);
        const std::size_t stride = cols + 1;
        std::vector<std::uint16_t> table((rows + 1) * stride, 0);
        auto cell = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return table[i * stride + j]; };
        for (std::size_t i = rows; i-- > 0;) {
            for (std::size_t j = cols; j-- > 0;) {
                cell(i, j) = oldKeys[i] == tokenKeys[j] ? static_cast<std::uint16_t>(cell(i + 1, j + 1) + 1)
                                                        : std::max(cell(i + 1, j), cell(i, j + 1));
            }
        }
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < rows && j < cols) {
            if (oldKeys[i] == tokenKeys[j]) {
                r.Run(a, prefix + i, c, prefix + j);
                r.out.push_back(Retexted(oldWords[prefix + i], tokens[prefix + j]));
                ++i;
                ++j;
                a = prefix + i;
                c = prefix + j;
            } else if (cell(i + 1, j) >= cell(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    r.Run(a, oldEnd, c, tokenEnd);
    for (std::size_t k = 0; k < suffix; ++k)
        r.out.push_back(Retexted(oldWords[oldEnd + k], tokens[tokenEnd + k]));
    MakeTranscriptWordsMonotonic(r.out);
    return std::move(r.out);
}

std::vector<TranscriptWord> ApplyTranscriptFlowText(const std::vector<TranscriptWord>& words,
                                                    std::wstring_view text, std::int64_t minimumWordDuration,
                                                    std::int64_t fallbackStart, std::int64_t fallbackEnd) {
    return ReconcileTranscriptWords(words, TokenizeTranscriptFlowText(text, words), minimumWordDuration,
                                    fallbackStart, fallbackEnd);
}

std::vector<std::int64_t> InsertTranscriptBreak(const Transcript& transcript, std::size_t wordIndex) {
    std::vector<std::int64_t> breaks = transcript.breakTicks;
    if (wordIndex == 0 || wordIndex >= transcript.words.size()) return breaks;
    const std::int64_t tick = transcript.words[wordIndex].sourceStart;
    if (std::find(breaks.begin(), breaks.end(), tick) != breaks.end()) return breaks;
    breaks.push_back(tick);
    std::sort(breaks.begin(), breaks.end());
    return breaks;
}

std::vector<std::int64_t> MergeTranscriptCue(const Transcript& transcript, std::size_t wordIndex) {
    std::vector<std::int64_t> breaks = transcript.breakTicks;
    if (breaks.empty() || wordIndex >= transcript.words.size()) return breaks;
    const std::int64_t tick = transcript.words[wordIndex].sourceStart;
    // The greatest break at or before the word governs it, whatever order the list is in.
    const std::int64_t* governing = nullptr;
    for (const std::int64_t& b : breaks) {
        if (b <= tick && (!governing || b > *governing)) governing = &b;
    }
    if (!governing) return breaks;
    const std::int64_t value = *governing;
    std::erase(breaks, value);
    return breaks;
}

std::size_t TranscriptWordIndexFromFlowCaret(std::wstring_view text, std::size_t caret) {
    caret = std::min(caret, text.size());
    std::size_t index = 0;
    std::size_t tokens = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsFlowSpace(text[i])) ++i;
        if (i == text.size()) break;
        while (i < text.size() && !IsFlowSpace(text[i])) ++i;
        if (i > caret) return tokens;
        index = tokens;
        ++tokens;
    }
    return index;
}

std::size_t TranscriptWordIndexAtSource(const std::vector<TranscriptWord>& words, std::int64_t sourceTicks) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (sourceTicks < words[i].sourceEnd) return i;
        if (i + 1 < words.size() && sourceTicks < words[i + 1].sourceStart) return i + 1;
    }
    return words.empty() ? 0 : words.size() - 1;
}

}  // namespace kvr::project
