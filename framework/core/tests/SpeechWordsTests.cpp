#include "framework/core/SpeechWords.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::wstring>;
using vy::SpeechPhraseMatch;

TEST(SpeechWords, NormalizingStripsOuterPunctuationAndLowerCases) {
    struct Case {
        const wchar_t* word;
        const wchar_t* normalized;
    };
    const Case cases[] = {
        {L"\u00A1Um!", L"um"},
        {L"---", L""},
        {L"", L""},
        {L"Don't", L"don't"},
        {L"(well-known).", L"well-known"},
        {L"\"UH,\"", L"uh"},
        {L"42nd", L"42nd"},
        {L"\u00C9t\u00E9", L"t"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vy::NormalizeSpeechWord(c.word), c.normalized)
            << testing::PrintToString(std::wstring(c.word));
    }
}

TEST(SpeechWords, EnglishIsTheDefaultFillerListForEnglishAndEmptyCodes) {
    const Words english = {L"um", L"uh", L"umm", L"uhh", L"erm", L"er", L"ah", L"hmm", L"mmm", L"mm"};
    for (const wchar_t* code : {L"en", L"EN", L"en-US", L"en_GB", L""}) {
        const auto list = vy::DefaultFillerPhrases(code);
        EXPECT_EQ(Words(list.begin(), list.end()), english) << testing::PrintToString(std::wstring(code));
    }
    for (const wchar_t* code : {L"de", L"fr-FR", L"eng"}) {
        EXPECT_TRUE(vy::DefaultFillerPhrases(code).empty()) << testing::PrintToString(std::wstring(code));
    }
}

TEST(SpeechWords, LongerPhrasesWinAndMatchesNeverOverlap) {
    const Words phrases = {L"you", L"you know"};
    EXPECT_EQ(vy::FindSpeechPhraseMatches(Words{L"You", L"know", L"what"}, phrases),
              (std::vector<SpeechPhraseMatch>{{0, 2}}));
    EXPECT_EQ(vy::FindSpeechPhraseMatches(Words{L"you", L"you"}, phrases),
              (std::vector<SpeechPhraseMatch>{{0, 1}, {1, 1}}));
    EXPECT_EQ(vy::FindSpeechPhraseMatches(Words{L"so", L"um,", L"you", L"know", L"UH"},
                                          Words{L"um", L"uh", L"you know"}),
              (std::vector<SpeechPhraseMatch>{{1, 1}, {2, 2}, {4, 1}}));
}

TEST(SpeechWords, EqualLengthPhrasesKeepTheirOrder) {
    // Both two-word phrases start at word 0; the first given wins.
    EXPECT_EQ(vy::FindSpeechPhraseMatches(Words{L"a", L"b", L"c"}, Words{L"a b", L"a b"}),
              (std::vector<SpeechPhraseMatch>{{0, 2}}));
    EXPECT_EQ(vy::FindSpeechPhraseMatches(Words{L"a", L"b", L"b"}, Words{L"b b", L"a b"}),
              (std::vector<SpeechPhraseMatch>{{0, 2}}));
}

TEST(SpeechWords, PhrasesAreNormalizedLikeWords) {
    const Words words = {L"I", L"mean,", L"sort", L"of"};
    EXPECT_EQ(vy::FindSpeechPhraseMatches(words, Words{L"  \"I   mean\"\t"}),
              (std::vector<SpeechPhraseMatch>{{0, 2}}));
    EXPECT_EQ(vy::FindSpeechPhraseMatches(words, Words{L"sort - of"}),
              (std::vector<SpeechPhraseMatch>{{2, 2}}));
}

TEST(SpeechWords, EmptyInputsAndEmptyWordsMatchNothing) {
    EXPECT_TRUE(vy::FindSpeechPhraseMatches(Words{}, Words{L"um"}).empty());
    EXPECT_TRUE(vy::FindSpeechPhraseMatches(Words{L"um"}, Words{}).empty());
    EXPECT_TRUE(vy::FindSpeechPhraseMatches(Words{L"--", L"..."}, Words{L"--", L"", L"  "}).empty());
    EXPECT_TRUE(vy::FindSpeechPhraseMatches(Words{L"you"}, Words{L"you know"}).empty());
}

}  // namespace
