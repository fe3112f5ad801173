#include "editor/project/Transcript.h"

#include <gtest/gtest.h>

#include <utility>

#include "testing/ValueTesting.h"

namespace {

using kvr::project::Transcript;
using kvr::project::TranscriptCueStyleOverride;
using kvr::project::TranscriptOrigin;
using kvr::project::TranscriptRules;
using kvr::project::TranscriptWord;

Transcript SampleTranscript() {
    Transcript t;
    t.locale = L"en-GB";
    t.origin = TranscriptOrigin::Whisper;
    t.words = {{0, 100, L"Hello", 0.9f, false}, {120, 300, L"there", 0.75f, true}};
    t.breakTicks = {110};
    TranscriptCueStyleOverride cue;
    cue.sourceStart = 0;
    cue.preset = 2;
    cue.bold = {true, true};
    cue.align = 3;
    t.cueStyleOverrides = {cue};
    return t;
}

TEST(Transcript, DefaultTranscriptIsEmptyAndManual) {
    const Transcript t;
    EXPECT_TRUE(t.locale.empty());
    EXPECT_EQ(t.origin, TranscriptOrigin::Manual);
    EXPECT_FALSE(t.userEdited);
    EXPECT_TRUE(t.words.empty());
    EXPECT_TRUE(t.breakTicks.empty());
    EXPECT_TRUE(t.cueStyleOverrides.empty());
    EXPECT_EQ(sizeof(TranscriptCueStyleOverride), 16u);
}

TEST(Transcript, EqualityComparesEveryWordAndEveryOverrideField) {
    kvr::testing::ExpectEveryChangeBreaksEquality<Transcript>(
        SampleTranscript(),
        {
            {"locale", [](Transcript& t) { t.locale = L"en-US"; }},
            {"origin", [](Transcript& t) { t.origin = TranscriptOrigin::Imported; }},
            {"userEdited", [](Transcript& t) { t.userEdited = true; }},
            {"word count", [](Transcript& t) { t.words.pop_back(); }},
            {"word.sourceStart", [](Transcript& t) { t.words[1].sourceStart = 121; }},
            {"word.sourceEnd", [](Transcript& t) { t.words[1].sourceEnd = 301; }},
            {"word.text", [](Transcript& t) { t.words[1].text = L"There"; }},
            {"word.confidence", [](Transcript& t) { t.words[0].confidence = 0.91f; }},
            {"word.timeInterpolated", [](Transcript& t) { t.words[0].timeInterpolated = true; }},
            {"breakTicks", [](Transcript& t) { t.breakTicks[0] = 111; }},
            {"cue.sourceStart", [](Transcript& t) { t.cueStyleOverrides[0].sourceStart = 1; }},
            {"cue.preset", [](Transcript& t) { t.cueStyleOverrides[0].preset = 0; }},
            {"cue.bold presence", [](Transcript& t) { t.cueStyleOverrides[0].bold.present = false; }},
            {"cue.bold value", [](Transcript& t) { t.cueStyleOverrides[0].bold.value = false; }},
            {"cue.italic presence", [](Transcript& t) { t.cueStyleOverrides[0].italic.present = true; }},
            {"cue.italic value", [](Transcript& t) { t.cueStyleOverrides[0].italic.value = true; }},
            {"cue.align", [](Transcript& t) { t.cueStyleOverrides[0].align = 1; }},
        });
}

TEST(Transcript, RulesEqualityComparesEveryField) {
    const TranscriptRules base{32, 2, 100, 200, 10, 17.0};
    kvr::testing::ExpectEveryChangeBreaksEquality<TranscriptRules>(
        base, {
                  {"charsPerLine", [](TranscriptRules& r) { r.charsPerLine = 33; }},
                  {"maxLines", [](TranscriptRules& r) { r.maxLines = 3; }},
                  {"minDuration", [](TranscriptRules& r) { r.minDuration = 101; }},
                  {"maxDuration", [](TranscriptRules& r) { r.maxDuration = 201; }},
                  {"minGap", [](TranscriptRules& r) { r.minGap = 11; }},
                  {"charsPerSecond", [](TranscriptRules& r) { r.charsPerSecond = 17.5; }},
              });
}

TEST(Transcript, CopiesAreIndependentAndMovesTakeTheWords) {
    Transcript first = SampleTranscript();
    Transcript copy = first;
    copy.words[0].text = L"Goodbye";
    copy.cueStyleOverrides.clear();
    EXPECT_EQ(first.words[0].text, L"Hello");
    EXPECT_EQ(first.cueStyleOverrides.size(), 1u);

    Transcript moved = std::move(first);
    EXPECT_EQ(moved.words.size(), 2u);
    EXPECT_TRUE(first.words.empty());
    EXPECT_TRUE(first.breakTicks.empty());
    EXPECT_TRUE(first.cueStyleOverrides.empty());
}

}  // namespace
