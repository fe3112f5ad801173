#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vy {

// Strips leading and trailing characters that are not ASCII letters or digits, then lower-cases.
std::wstring NormalizeSpeechWord(std::wstring_view word);

// The default filler phrases for a language code ("en", "en-US", "en_GB"...); empty for other languages.
std::span<const std::wstring> DefaultFillerPhrases(std::wstring_view language);

struct SpeechPhraseMatch {
    size_t first = 0;  // index of the first matched word
    size_t count = 0;  // number of words matched
    friend bool operator==(const SpeechPhraseMatch&, const SpeechPhraseMatch&) = default;
};

// Non-overlapping matches in word order; at each word the longest phrase that matches wins.
std::vector<SpeechPhraseMatch> FindSpeechPhraseMatches(std::span<const std::wstring> words,
                                                       std::span<const std::wstring> phrases);

}  // namespace vy
