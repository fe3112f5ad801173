#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/project/file/DocumentRecords.h"
#include "testing/JsonTesting.h"

namespace {

using kvr::project::Transcript;
using kvr::project::TranscriptCueStyleOverride;
using kvr::project::TranscriptWord;
using kvr::testing::ParseJson;
using kvr::testing::RefusalOf;
using vy::platform::Json;

Transcript Read(const std::string& text) {
    Transcript transcript;
    std::string message;
    EXPECT_TRUE(kvr::project::ReadTranscript(ParseJson(text), &transcript, &message)) << message;
    return transcript;
}

std::vector<std::int64_t> Starts(const std::vector<TranscriptCueStyleOverride>& cues) {
    std::vector<std::int64_t> starts;
    for (const TranscriptCueStyleOverride& cue : cues) starts.push_back(cue.sourceStart);
    return starts;
}

TEST(TranscriptRecords, AFullTranscriptSurvivesARoundTrip) {
    Transcript transcript;
    transcript.locale = L"de-DE";
    transcript.origin = kvr::project::TranscriptOrigin::Whisper;
    transcript.userEdited = true;
    transcript.words = {{0, 100, L"Grüß", 0.25f, false}, {100, 250, L"dich", 1, true}};
    transcript.breakTicks = {500, 200, 500};
    transcript.cueStyleOverrides = {{100, 4, {true, false}, {}, 0}, {300, 0, {}, {true, true}, 3}};
    const Json written = kvr::project::TranscriptJson(transcript);
    EXPECT_EQ(Read(written.Write()), transcript);
    EXPECT_FALSE(written["words"][1].Has("confidence"));
    EXPECT_EQ(written["words"][0]["confidence"].AsDouble(0), 0.25);
    EXPECT_EQ(written["cueStyleOverrides"][0].Write(),
              R"({"bold":false,"preset":"boldSocial","sourceStart":100})");
}

TEST(TranscriptRecords, DefaultsAreNeitherNeededNorWritten) {
    const Transcript empty = Read(R"({"origin":"manual","words":null})");
    EXPECT_EQ(empty, Transcript{});
    EXPECT_EQ(Read(R"({"origin":""})"), Transcript{});
    EXPECT_EQ(kvr::project::TranscriptJson(empty).Write(), R"({"words":[]})");
    const Transcript word = Read(R"({"words":[{"text":"a"}]})");
    ASSERT_EQ(word.words.size(), 1u);
    EXPECT_EQ(word.words[0].confidence, 1.0f);

    Transcript unset;
    unset.cueStyleOverrides = {{100, 0, {}, {}, 0}};
    EXPECT_FALSE(kvr::project::TranscriptJson(unset).Has("cueStyleOverrides"));
}

TEST(TranscriptRecords, RefusalsNameTheFirstFailingCheck) {
    struct Case {
        const char* label;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"not an object", "7", "Expected a transcript object."},
        {"an origin in the wrong case", R"({"origin":"Whisper"})", "A transcript has an invalid origin."},
        {"words of another kind", R"({"words":{}})", "Transcript words must be an array."},
        {"a word that is no object", R"({"words":["hi"]})", "A transcript word must be an object."},
        {"break ticks of another kind", R"({"breakTicks":5})", "Transcript break ticks must be an array."},
        {"overrides of another kind", R"({"cueStyleOverrides":{}})",
         "Transcript cue style overrides must be an array."},
        {"an override that is no object", R"({"cueStyleOverrides":[1]})",
         "A transcript cue style override must be an object."},
        {"an unknown preset", R"({"cueStyleOverrides":[{"preset":"bold"}]})",
         "A transcript cue style has an invalid preset."},
        {"an unknown alignment", R"({"cueStyleOverrides":[{"align":"middle"}]})",
         "A transcript cue style has an invalid alignment."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RefusalOf<Transcript>(kvr::project::ReadTranscript, ParseJson(c.text)), c.message);
    }
}

TEST(TranscriptRecords, WordTimesAreMadeMonotonic) {
    const Transcript read = Read(
        R"({"words":[{"sourceStart":100,"sourceEnd":50},{"sourceStart":40,"sourceEnd":60},{"sourceStart":300,"sourceEnd":400}]})");
    ASSERT_EQ(read.words.size(), 3u);
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{100, 100}, {100, 100}, {300, 400}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(read.words[i].sourceStart, expected[i].first) << i;
        EXPECT_EQ(read.words[i].sourceEnd, expected[i].second) << i;
    }
}

TEST(TranscriptRecords, OverridesThatSetNothingAreDroppedAndTheRestSortedStably) {
    const Transcript read = Read(R"({"breakTicks":[500,200,500],"cueStyleOverrides":[
        {"sourceStart":300,"align":"right"},
        {"sourceStart":100,"italic":true},
        {"sourceStart":50},
        {"sourceStart":60,"preset":"inherit","align":"inherit","bold":null},
        {"sourceStart":200,"bold":false},
        {"sourceStart":100,"preset":"minimal"}]})");
    EXPECT_EQ(Starts(read.cueStyleOverrides), (std::vector<std::int64_t>{100, 100, 200, 300}));
    EXPECT_TRUE(read.cueStyleOverrides[0].italic.present);
    EXPECT_EQ(read.cueStyleOverrides[1].preset, 5);
    EXPECT_TRUE(read.cueStyleOverrides[2].bold.present);
    EXPECT_FALSE(read.cueStyleOverrides[2].bold.value);
    EXPECT_EQ(read.breakTicks, (std::vector<std::int64_t>{500, 200, 500}));
    EXPECT_EQ(kvr::project::TranscriptJson(read)["breakTicks"].Write(), "[500,200,500]");
}

}  // namespace
