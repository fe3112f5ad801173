#include "framework/core/SpeechWords.h"

#include <algorithm>

namespace vy {
namespace {

// The C library's classification in the default locale: ASCII only.
bool IsAsciiAlnum(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}
bool IsAsciiSpace(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}
wchar_t AsciiLower(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
}

std::vector<std::wstring> PhraseTokens(std::wstring_view phrase) {
    std::vector<std::wstring> tokens;
    size_t pos = 0;
    while (pos < phrase.size()) {
        while (pos < phrase.size() && IsAsciiSpace(phrase[pos])) ++pos;
        const size_t start = pos;
        while (pos < phrase.size() && !IsAsciiSpace(phrase[pos])) ++pos;
        if (pos > start) {
            std::wstring token = NormalizeSpeechWord(phrase.substr(start, pos - start));
            if (!token.empty()) tokens.push_back(std::move(token));
        }
    }
    return tokens;
}

}  // namespace

std::wstring NormalizeSpeechWord(std::wstring_view word) {
    size_t begin = 0;
    size_t end = word.size();
    while (begin < end && !IsAsciiAlnum(word[begin])) ++begin;
    while (end > begin && !IsAsciiAlnum(word[end - 1])) --end;
    std::wstring out(word.substr(begin, end - begin));
    for (wchar_t& c : out) c = AsciiLower(c);
    return out;
}

std::span<const std::wstring> DefaultFillerPhrases(std::wstring_view language) {
    static const std::vector<std::wstring> kEnglish = {L"um", L"uh", L"umm", L"uhh", L"erm",
                                                       L"er", L"ah", L"hmm", L"mmm", L"mm"};
    std::wstring code;
    for (wchar_t c : language) {
        if (c == L'_' || c == L'-') break;
        code += AsciiLower(c);
    }
    if (code.empty() || code == L"en") return kEnglish;
    return {};
}

std::vector<SpeechPhraseMatch> FindSpeechPhraseMatches(std::span<const std::wstring> words,
                                                       std::span<const std::wstring> phrases) {
    std::vector<SpeechPhraseMatch> matches;
    if (words.empty() || phrases.empty()) return matches;

    std::vector<std::wstring> normalized;
    normalized.reserve(words.size());
    for (const std::wstring& word : words) normalized.push_back(NormalizeSpeechWord(word));

    std::vector<std::vector<std::wstring>> tokenized;
    for (const std::wstring& phrase : phrases) {
        auto tokens = PhraseTokens(phrase);
        if (!tokens.empty()) tokenized.push_back(std::move(tokens));
    }
    std::stable_sort(tokenized.begin(), tokenized.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });

    size_t index = 0;
    while (index < normalized.size()) {
        size_t matched = 0;
        for (const auto& tokens : tokenized) {
            if (tokens.size() > normalized.size() - index) continue;
            if (std::equal(tokens.begin(), tokens.end(),
                           normalized.begin() + static_cast<ptrdiff_t>(index))) {
                matched = tokens.size();
                break;
            }
        }
        if (matched > 0) {
            matches.push_back({index, matched});
            index += matched;
        } else {
            ++index;
        }
    }
    return matches;
}

}  // namespace vy
