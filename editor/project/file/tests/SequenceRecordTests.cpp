#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "editor/project/file/DocumentRecords.h"
#include "testing/JsonTesting.h"

namespace {

using kvr::project::Clip;
using kvr::project::Project;
using kvr::project::Sequence;
using kvr::project::Track;
using kvr::project::TrackKind;
using kvr::testing::ParseJson;
using vy::platform::Json;

constexpr std::int64_t kFrame = 254'016'000'000 / 25;

Json Fixture(const char* name) {
    return kvr::testing::ReadJsonFile(std::filesystem::path(__FILE__).parent_path() / "fixtures" / name);
}

Clip ClipAt(std::uint64_t id, std::int64_t start) {
    Clip clip;
    clip.id = id;
    clip.timelineStart = start;
    clip.timelineDuration = kFrame;
    clip.sourceOut = kFrame;
    return clip;
}

// Two video tracks, an audio track and a transcript track, with clips, a transition and every list.
Sequence FullSequence() {
    Sequence sequence;
    Sequence::Data& data = sequence.MutableData();
    data.id = 1;
    data.name = L"Schnitt 1";
    data.kind = kvr::project::SequenceKind::TranscriptCut;
    data.frameRate = {30000, 1001};
    data.width = 1280;
    data.height = 720;
    data.blendSpace = kvr::project::BlendSpace::Gamma;
    data.channelCount = 6;
    data.previewDivisor = 4;
    data.workAreaIn = 10;
    data.workAreaOut = 20;
    data.outPoint = 5 * kFrame;
    data.transcriptLocale = L"de";
    data.captionsEnabled = true;
    data.captionSourceTrack = 40;
    data.readingRules = kvr::project::TranscriptRules{};
    data.readingRules->charsPerSecond = 15;
    data.markers->push_back({7, 30, 0, L"Beat", L"", 3, kvr::project::MarkerKind::Beat});
    data.transcriptGroups->push_back({8, L"Intro", 2, true, 0, 100});
    Track video(10, TrackKind::Video, L"V1");
    video.MutableData().showSceneColors = true;
    video.MutableData().height = 64;
    video.AppendClipForProjectIO(ClipAt(11, 0));
    video.AppendClipForProjectIO(ClipAt(12, kFrame));
    video.SortClips();
    video.EnsureUniqueTransitions();
    kvr::project::Transition transition =
        kvr::project::MakeTransition(kvr::project::TransitionType::CrossDissolve, 13);
    transition.cutPoint = kFrame;
    transition.duration = 4;
    transition.outgoingClipId = 11;
    transition.incomingClipId = 12;
    video.MutableData().transitions->push_back(transition);
    data.videoTracks = {video, Track(20, TrackKind::Video, L"V2")};
    Track audio(30, TrackKind::Audio, L"A1");
    audio.MutableData().muted = true;
    data.audioTracks = {audio};
    data.transcriptTracks = {Track(40, TrackKind::Transcript, L"Transcript")};
    data.activeVideoTrack = 20;
    data.activeAudioTrack = 30;
    data.activeTranscriptTrack = 40;
    data.selection = {12, 11};
    sequence.SetPlayhead(3 * kFrame);
    return sequence;
}

Sequence Read(const Json& value, Project& project, bool* hadTitleTracks = nullptr) {
    Sequence sequence;
    std::string message;
    EXPECT_TRUE(kvr::project::ReadSequence(value, &sequence, &project, &message, hadTitleTracks)) << message;
    return sequence;
}

Sequence Read(const Json& value) {
    Project project;
    return Read(value, project);
}

Json With(Json object, const char* key, Json value) {
    object.Set(key, std::move(value));
    return object;
}

std::string Refusal(const Json& value) {
    Project project;
    Sequence sequence = FullSequence();
    const std::string before = kvr::project::SequenceJson(sequence).Write();
    std::string message;
    if (kvr::project::ReadSequence(value, &sequence, &project, &message, nullptr)) return {};
    EXPECT_EQ(kvr::project::SequenceJson(sequence).Write(), before);
    return message;
}

std::vector<std::wstring> TrackNames(const std::vector<Track>& tracks) {
    std::vector<std::wstring> names;
    for (const Track& track : tracks) names.push_back(track->name);
    return names;
}

TEST(SequenceRecords, AFullSequenceSurvivesARoundTrip) {
    const Sequence sequence = FullSequence();
    const Json written = kvr::project::SequenceJson(sequence);
    Project project;
    const Sequence read = Read(ParseJson(written.Write()), project);
    EXPECT_EQ(kvr::project::SequenceJson(read).Write(), written.Write());
    EXPECT_EQ(read->selection, (std::vector<std::uint64_t>{12, 11}));
    EXPECT_EQ(read->videoTracks[0].Transitions().size(), 1u);
    EXPECT_GE(project.data().idCounter, 40u);
    EXPECT_FALSE(written.Has("pausedDivisor"));
    EXPECT_EQ(written["readingRules"].Write(), R"({"charsPerSecond":15})");
}

TEST(SequenceRecords, RefusalsNameTheFirstFailingCheck) {
    const Json base = kvr::project::SequenceJson(FullSequence());
    const std::string rate = "A sequence has invalid rate data.";
    const std::string track = "A track has an invalid id or kind.";
    const Json plainTrack = base["videoTracks"][1];
    const auto videoTracks = [&base](Json tracks) { return With(base, "videoTracks", std::move(tracks)); };
    Json withoutClips = Json::MakeObject();
    for (const auto& [key, value] : plainTrack.AsObject()) {
        if (key != "clips") withoutClips.Set(key, value);
    }
    struct Case {
        const char* label;
        Json value;
        std::string message;
    };
    const Case cases[] = {
        {"the full sequence", base, ""},
        {"not an object", Json(Json::Array{}), "Expected a sequence object."},
        {"id 0", With(base, "id", 0), "A sequence has an invalid id."},
        {"a kind in the wrong case", With(base, "kind", "Timeline"), "A sequence has an unsupported kind."},
        {"a rate over zero", With(base, "frameRate", ParseJson(R"({"num":30000,"den":0})")), rate},
        {"a rate of zero", With(base, "frameRate", ParseJson(R"({"num":0,"den":1})")), rate},
        {"no pixel aspect", With(base, "pixelAspect", Json()), rate},
        {"no video tracks", With(base, "videoTracks", Json()), "Sequence tracks must be arrays."},
        {"no video tracks at all", videoTracks(Json(Json::Array{})), ""},
        {"transcript tracks of another kind", With(base, "transcriptTracks", 3),
         "Sequence tracks must be arrays."},
        {"a track that is no object", videoTracks(Json(Json::Array{Json(1)})), "Expected a track object."},
        {"an audio track among the video tracks",
         videoTracks(Json(Json::Array{With(plainTrack, "kind", "audio")})), track},
        {"a track with id 0", videoTracks(Json(Json::Array{With(plainTrack, "id", 0)})), track},
        {"a track without clips", videoTracks(Json(Json::Array{withoutClips})),
         "Track clips must be an array."},
        {"a track without transitions",
         videoTracks(Json(Json::Array{With(plainTrack, "transitions", Json())})), ""},
        {"transitions of another kind", videoTracks(Json(Json::Array{With(plainTrack, "transitions", 1)})),
         "Track transitions must be an array."},
        {"a clip that does not read",
         videoTracks(Json(Json::Array{With(plainTrack, "clips", ParseJson("[1]"))})),
         "Expected a clip object."},
        {"a transition that does not read",
         videoTracks(Json(Json::Array{With(plainTrack, "transitions", ParseJson("[1]"))})),
         "Expected a transition object."},
        {"captions of another kind", With(base, "captions", Json(Json::Array{})),
         "Sequence captions must be an object."},
        {"rules of another kind", With(base, "readingRules", 2), "Sequence reading rules must be an object."},
        {"active tracks of another kind", With(base, "activeTracks", "V1"),
         "Sequence active tracks must be an object."},
        {"markers of another kind", With(base, "markers", Json::MakeObject()),
         "Sequence markers must be an array."},
        {"a marker that is no object", With(base, "markers", ParseJson("[3]")), "Expected a marker object."},
        {"a marker before the start", With(base, "markers", ParseJson(R"([{"time":-1}])")),
         "A marker contains an invalid time range."},
        {"a marker with a negative id", With(base, "markers", ParseJson(R"([{"id":-1}])")),
         "A marker has a negative id, which is not an id."},
        {"groups of another kind", With(base, "transcriptGroups", 1),
         "Sequence transcript groups must be an array."},
        {"a group that is no object", With(base, "transcriptGroups", ParseJson("[[]]")),
         "A transcript group must be an object."},
        {"selection of another kind", With(base, "selection", 5), "Sequence selection must be an array."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Refusal(c.value), c.message);
    }
}

TEST(SequenceRecords, SettingsOutsideTheirRangesAreClamped) {
    const Json base = kvr::project::SequenceJson(FullSequence());
    Json value = base;
    value.Set("kind", "")
        .Set("width", 0)
        .Set("sampleRate", 4000)
        .Set("channelCount", 12)
        .Set("previewDivisor", 3)
        .Set("pausedDivisor", 16)
        .Set("workAreaIn", -5)
        .Set("workAreaOut", -10)
        .Set("inPoint", Json())
        .Set("blendSpace", "Gamma")
        .Set("playhead", kFrame + 7)
        .Set("readingRules",
             ParseJson(R"({"maxDuration":5,"minDuration":100,"charsPerSecond":0,"minGap":-3})"));
    const Sequence read = Read(value);
    EXPECT_EQ(read->kind, kvr::project::SequenceKind::Timeline);
    EXPECT_EQ(read->width, 1);
    EXPECT_EQ(read->sampleRate, 8000);
    EXPECT_EQ(read->channelCount, 8);
    EXPECT_EQ(read->previewDivisor, 0);
    EXPECT_EQ(read->pausedDivisor, 16);
    EXPECT_EQ(read->workAreaIn, 0);
    EXPECT_EQ(read->workAreaOut, 0);
    EXPECT_EQ(read->inPoint, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(read->blendSpace, kvr::project::BlendSpace::Linear);
    ASSERT_TRUE(read->readingRules);
    EXPECT_EQ(read->readingRules->minDuration, 100);
    EXPECT_EQ(read->readingRules->maxDuration, 100);
    EXPECT_EQ(read->readingRules->charsPerSecond, 20);
    EXPECT_EQ(read->readingRules->minGap, 0);
    EXPECT_EQ(read->playhead % 1001, 0) << "the playhead snaps to a frame";
    EXPECT_LE(read->playhead, kFrame + 7);
    EXPECT_FALSE(kvr::project::SequenceJson(read).Has("previewDivisor"));

    const Sequence empty = Read(With(base, "readingRules", Json::MakeObject()));
    ASSERT_TRUE(empty->readingRules);
    EXPECT_EQ(*empty->readingRules, kvr::project::TranscriptRules{});
    EXPECT_EQ(kvr::project::SequenceJson(empty)["readingRules"].Write(), "{}");
}

TEST(SequenceRecords, CaptionLinksKeepOnlyWhatTheProjectHolds) {
    const Json base = kvr::project::SequenceJson(FullSequence());
    struct Case {
        const char* label;
        std::string captions;
        std::uint64_t track;
        std::uint64_t style;
    };
    const Case cases[] = {
        {"a transcript track", R"({"sourceTrack":40})", 40, 0},
        {"a video track", R"({"sourceTrack":10})", 0, 0},
        {"a missing track", R"({"sourceTrack":12})", 0, 0},
        {"a style the project lacks", R"({"style":77})", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Sequence read = Read(With(base, "captions", ParseJson(c.captions)));
        EXPECT_EQ(read->captionSourceTrack, c.track);
        EXPECT_EQ(read->captionStyle, c.style);
    }
}

TEST(SequenceRecords, ClipsAreSortedByStartKeepingTheDocumentOrderOfEqualStarts) {
    const Json base = kvr::project::SequenceJson(FullSequence());
    Json clips{Json::Array{}};
    const std::pair<std::uint64_t, std::int64_t> stored[] = {{51, 2 * kFrame}, {52, 0}, {53, 2 * kFrame}};
    for (const auto& [id, start] : stored) clips.Push(kvr::project::ClipJson(ClipAt(id, start)));
    Json track = With(base["videoTracks"][1], "clips", clips);
    const Sequence read = Read(With(base, "videoTracks", Json(Json::Array{track})));
    std::vector<std::uint64_t> order;
    for (const auto& clip : read->videoTracks[0].Clips()) order.push_back(clip->id);
    EXPECT_EQ(order, (std::vector<std::uint64_t>{52, 51, 53}));
}

TEST(SequenceRecords, MarkersAndGroupsWithoutIdsTakeNewOnesAfterTheList) {
    Json base = kvr::project::SequenceJson(FullSequence());
    base.Set("markers", ParseJson(R"([{"time":1},{"id":7,"kind":"Beat"},{"id":null}])"))
        .Set(
            "transcriptGroups",
            ParseJson(
                R"([{"start":0,"end":10},{"id":3,"start":5,"end":5},{"id":9,"start":-1,"end":4},{"start":2,"end":3}])"))
        .Set("selection", ParseJson("[12, 12, 0, 99]"));
    Project project;
    const std::uint64_t before = project.data().idCounter;
    ASSERT_LT(before, 5u);
    project.AdoptId(5);
    // The clips, transitions and tracks of the sequence take ids up to 40 first.
    const Sequence read = Read(base, project);
    std::vector<std::uint64_t> markerIds;
    for (const kvr::project::Marker& marker : *read->markers) markerIds.push_back(marker.id);
    EXPECT_EQ(markerIds, (std::vector<std::uint64_t>{41, 7, 42}));
    EXPECT_EQ((*read->markers)[1].kind, kvr::project::MarkerKind::Editorial);
    std::vector<std::uint64_t> groupIds;
    for (const kvr::project::TranscriptGroup& group : *read->transcriptGroups) groupIds.push_back(group.id);
    EXPECT_EQ(groupIds, (std::vector<std::uint64_t>{43, 44}));
    EXPECT_EQ(read->selection, (std::vector<std::uint64_t>{12}));
}

TEST(SequenceRecords, TitleTracksJoinTheVideoTracksWithPositionalNamesRenumbered) {
    Project project;
    bool hadTitleTracks = false;
    const Sequence read = Read(Fixture("title-tracks.json"), project, &hadTitleTracks);
    EXPECT_TRUE(hadTitleTracks);
    EXPECT_EQ(TrackNames(read->videoTracks), (std::vector<std::wstring>{L"V1", L"V2", L"V3", L"Titles"}));
    EXPECT_EQ(read->videoTracks[2]->kind, TrackKind::Video);
    EXPECT_EQ(read->videoTracks[2].Clips().size(), 1u);

    Json emptyTitles = Fixture("title-tracks.json");
    emptyTitles.Set("titleTracks", Json(Json::Array{}));
    hadTitleTracks = false;
    Project other;
    EXPECT_EQ(Read(emptyTitles, other, &hadTitleTracks)->videoTracks.size(), 2u);
    EXPECT_TRUE(hadTitleTracks);

    struct Case {
        const wchar_t* name;
        bool positional;
    };
    const Case names[] = {{L"T1", true},     {L"T27", true},  {L"T", false},
                          {L"Title", false}, {L"T1a", false}, {L"t1", false}};
    for (const Case& c : names) EXPECT_EQ(kvr::project::IsPositionalTitleName(c.name), c.positional);
}

}  // namespace
