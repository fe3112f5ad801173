#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editor/project/file/DocumentRecords.h"
#include "testing/JsonTesting.h"

namespace {

using kvr::project::Clip;
using kvr::project::Project;
using kvr::project::Sequence;
using vy::platform::Json;

constexpr std::int64_t kFrame = 254'016'000'000 / 25;

Json Fixture(const char* name) {
    return kvr::testing::ReadJsonFile(std::filesystem::path(__FILE__).parent_path() / "fixtures" / name);
}

// The sequences of the values read in order into one project, as the document reader appends them.
Project Assemble(const std::vector<Json>& sequences, bool* hadTitleTracks = nullptr) {
    Project project;
    for (const Json& value : sequences) {
        Sequence sequence;
        std::string message;
        EXPECT_TRUE(kvr::project::ReadSequence(value, &sequence, &project, &message, hadTitleTracks))
            << message;
        project.AppendSequenceForProjectIO(sequence);
    }
    return project;
}

const Clip* FindClip(const Project& project, std::uint64_t id) {
    for (const Sequence& sequence : project.Sequences()) {
        if (const Clip* clip = sequence.FindClip(id)) return clip;
    }
    return nullptr;
}

// A project of one sequence at 25 frames a second with one video track holding the clips.
Project ProjectOf(const std::vector<Clip>& clips) {
    kvr::project::Track track(2, kvr::project::TrackKind::Video, L"V1");
    for (const Clip& clip : clips) track.AppendClipForProjectIO(clip);
    track.SortClips();
    Sequence sequence;
    sequence.MutableData().id = 1;
    sequence.MutableData().frameRate = {25, 1};
    sequence.MutableData().videoTracks = {track};
    Project project;
    project.AppendSequenceForProjectIO(sequence);
    return project;
}

Clip ClipOf(std::uint64_t id, std::int64_t start, std::int64_t duration, std::int64_t sourceLength) {
    Clip clip;
    clip.id = id;
    clip.timelineStart = start;
    clip.timelineDuration = duration;
    clip.sourceOut = sourceLength;
    return clip;
}

TEST(ProjectMigrations, OnlyTheTitleTrackAndGraphicAudioStepsAct) {
    struct Case {
        const char* label;
        int version;
        bool titleTracks;
        bool migrated;
    };
    const Case cases[] = {
        {"the current version", 15, true, false},
        {"version 14", 14, true, false},
        {"version 9", 9, false, false},
        {"version 6 with title tracks", 6, true, false},
        {"version 5 with title tracks", 5, true, true},
        {"version 1 with title tracks", 1, true, true},
        {"version 5 without title tracks", 5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bool hadTitleTracks = false;
        Project project =
            Assemble({Fixture(c.titleTracks ? "title-tracks.json" : "clip-rates.json")}, &hadTitleTracks);
        EXPECT_EQ(hadTitleTracks, c.titleTracks);
        bool removed = true;
        EXPECT_EQ(kvr::project::ApplyProjectMigrations(c.version, project, hadTitleTracks, &removed),
                  c.migrated);
        EXPECT_EQ(removed, c.version > 8) << "the graphic audio step reports only when it runs";
    }
}

TEST(ProjectMigrations, GraphicAudioLeavesGraphicClipsWithoutSound) {
    Project project = Assemble({Fixture("graphic-audio.json")});
    bool removed = false;
    EXPECT_TRUE(kvr::project::ApplyProjectMigrations(8, project, false, &removed));
    EXPECT_TRUE(removed);
    EXPECT_EQ(FindClip(project, 5), nullptr) << "the hosted audio clip is gone";
    ASSERT_NE(FindClip(project, 6), nullptr);
    EXPECT_EQ(FindClip(project, 6)->linkGroupId, 0u) << "its link partner is alone now";
    const Clip* graphic = FindClip(project, 3);
    ASSERT_NE(graphic, nullptr);
    EXPECT_FALSE(graphic->graphicAudioOnTrack);
    ASSERT_EQ(graphic->graphic.overrides.size(), 1u);
    EXPECT_EQ(graphic->graphic.overrides[0].parameterId, "headline");

    // A second run finds nothing left to change.
    removed = true;
    EXPECT_FALSE(kvr::project::ApplyProjectMigrations(8, project, false, &removed));
    EXPECT_FALSE(removed);
}

TEST(LoadRepair, StoredRatesReadWithTheirSignOnTheNumeratorAndRepairFlipsIt) {
    Project project = Assemble({Fixture("clip-rates.json")});
    struct Case {
        std::uint64_t id;
        vy::Rational read;
        vy::Rational repaired;
        bool reverse;
    };
    const Case cases[] = {
        {10, {-1, 1}, {1, 1}, true},
        {11, {-1, 1}, {1, 1}, true},
        {12, {0, 1}, {0, 1}, false},
        {13, {1, 1}, {1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Clip* clip = FindClip(project, c.id);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->rate.num, c.read.num);
        EXPECT_EQ(clip->rate.den, c.read.den);
    }
    int trimmed = 0;
    EXPECT_EQ(kvr::project::RepairLoadedProject(project, &trimmed), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Clip* clip = FindClip(project, c.id);
        EXPECT_EQ(clip->rate.num, c.repaired.num);
        EXPECT_EQ(clip->rate.den, c.repaired.den);
        EXPECT_EQ(clip->reverse, c.reverse);
        EXPECT_EQ(clip->timelineDuration, kFrame);
    }
    EXPECT_EQ(kvr::project::RepairLoadedProject(project, &trimmed), 0) << "nothing is left for a second run";
}

TEST(LoadRepair, EachClipIsCountedOnceForItsRateDurationAndFades) {
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* label;
        std::vector<Clip> clips;
        std::function<void(Clip&)> change;  // of the first clip
        vy::Rational rate;
        bool reverse;
        std::int64_t duration;
        int repaired;
        int trimmed;
    };
    const auto rate = [](std::int64_t num, std::int64_t den) {
        return [num, den](Clip& c) { c.rate = {num, den}; };
    };
    const Clip one = ClipOf(5, 0, kFrame, kFrame);
    const Case cases[] = {
        {"a negative numerator", {one}, rate(-1, 1), {1, 1}, true, kFrame, 1, 0},
        {"a negative denominator", {one}, rate(1, -1), {1, 1}, true, kFrame, 1, 0},
        {"both negative", {one}, rate(-2, -2), {2, 2}, false, kFrame, 1, 0},
        {"zero over a negative",
         {ClipOf(5, 0, 3 * kFrame, kFrame)},
         rate(0, -3),
         {0, 3},
         false,
         3 * kFrame,
         1,
         0},
        {"a negative over zero", {one}, rate(-1, 0), {-1, 0}, false, kFrame, 0, 0},
        {"zero over zero", {one}, rate(0, 0), {0, 0}, false, kFrame, 0, 0},
        {"a sound rate", {one}, rate(1, 1), {1, 1}, false, kFrame, 0, 0},
        {"the last clip grows to its source",
         {ClipOf(5, 0, kFrame, 4 * kFrame)},
         rate(1, 1),
         {1, 1},
         false,
         4 * kFrame,
         1,
         0},
        {"a clip grows into its gap",
         {ClipOf(5, 0, kFrame, 2 * kFrame), ClipOf(6, 5 * kFrame, kFrame, kFrame)},
         rate(1, 1),
         {1, 1},
         false,
         2 * kFrame,
         1,
         0},
        {"a clip is trimmed before its neighbour",
         {ClipOf(5, 0, kFrame, 4 * kFrame), ClipOf(6, 2 * kFrame, kFrame, kFrame)},
         rate(1, 1),
         {1, 1},
         false,
         2 * kFrame,
         1,
         1},
        {"a fade longer than the clip",
         {one},
         [](Clip& c) { c.fadeIn = 5 * kFrame; },
         {1, 1},
         false,
         kFrame,
         1,
         0},
        {"a rate and a fade",
         {one},
         [](Clip& c) {
             c.rate = {-1, 1};
             c.fadeOut = 5 * kFrame;
         },
         {1, 1},
         true,
         kFrame,
         1,
         0},
        {"an end past the largest tick",
         {ClipOf(5, largest - kFrame, kFrame, 4 * kFrame)},
         rate(1, 1),
         {1, 1},
         false,
         kFrame,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Clip> clips = c.clips;
        c.change(clips[0]);
        Project project = ProjectOf(clips);
        int trimmed = 0;
        EXPECT_EQ(kvr::project::RepairLoadedProject(project, &trimmed), c.repaired);
        EXPECT_EQ(trimmed, c.trimmed);
        const Clip* clip = FindClip(project, 5);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->rate.num, c.rate.num);
        EXPECT_EQ(clip->rate.den, c.rate.den);
        EXPECT_EQ(clip->reverse, c.reverse);
        EXPECT_EQ(clip->timelineDuration, c.duration);
        EXPECT_LE(clip->fadeIn + clip->fadeOut, clip->timelineDuration);
    }
}

TEST(NestedAudioOwnership, OnlyASequenceReadEarlierMarksItsNestedClips) {
    struct Case {
        const char* fixture;
        std::int64_t audioStart;  // of the host's audio clip of the nested sequence
        bool marked;
    };
    const Case cases[] = {
        {"nested-audio-source-first.json", 5 * kFrame, true},
        {"nested-audio-source-after.json", 5 * kFrame, false},
        {"nested-audio-source-first.json", 10 * kFrame, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const Json both = Fixture(c.fixture);
        std::vector<Json> sequences = both.AsArray();
        for (Json& sequence : sequences) {
            if (sequence["id"].AsUint(0) != 20) continue;
            // Move the host's audio clip: touching the nested clip's end is no overlap.
            Project scratch = Assemble({sequence});
            Sequence host = scratch.Sequences()[0];
            kvr::project::Track& audio = host.MutableData().audioTracks[0];
            audio.MutableClipAt(0).timelineStart = c.audioStart;
            sequence = kvr::project::SequenceJson(host);
        }
        const Project project = Assemble(sequences);
        const Clip* nested = FindClip(project, 22);
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(nested->nestedAudioOnTrack, c.marked);
    }
}

}  // namespace
