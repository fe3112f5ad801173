#include "editor/project/ViewerChanges.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "editor/project/tests/ProjectTesting.h"

namespace {

using kvr::project::ChangesForViewer;
using kvr::project::ClipKind;
using kvr::project::PlaybackChangeRange;
using kvr::project::PlaybackChangeSet;
using kvr::project::Project;
using kvr::project::TrackKind;
using kvr::project::testing::MakeClip;
using kvr::project::testing::MakeMedia;
using kvr::project::testing::MakeSequence;
using kvr::project::testing::MakeSequenceOf;
using kvr::project::testing::MakeTrack;

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

PlaybackChangeSet Whole(uint64_t id) {
    return {false, {{id, kMin, kMax}}};
}

PlaybackChangeSet Ranges(std::vector<PlaybackChangeRange> ranges) {
    return {false, std::move(ranges)};
}

// 1 nests 2, 2 nests 3; 4 stands alone; 5 is played as sound by an audio clip of 1.
Project NestedProject() {
    Project project;
    project.AppendMediaForProjectIO(MakeMedia(50, "/m/a.wav"));
    project.AppendSequenceForProjectIO(
        MakeSequence(1, {{MakeTrack(11, TrackKind::Video, {MakeClip(100, ClipKind::Nested, 2)})},
                         {MakeTrack(12, TrackKind::Audio,
                                    {MakeClip(101, ClipKind::Audio, 5), MakeClip(102, ClipKind::Audio, 50)})},
                         {}}));
    project.AppendSequenceForProjectIO(MakeSequenceOf(2, {MakeClip(200, ClipKind::Nested, 3)}));
    project.AppendSequenceForProjectIO(MakeSequenceOf(3, {MakeClip(300, ClipKind::Video, 50)}));
    project.AppendSequenceForProjectIO(MakeSequenceOf(4, {}));
    project.AppendSequenceForProjectIO(MakeSequenceOf(5, {}));
    return project;
}

TEST(ViewerChanges, SimpleInputsFollowTheShortcuts) {
    const Project project = NestedProject();
    struct Case {
        const char* label;
        uint64_t viewer;
        PlaybackChangeSet changes;
        PlaybackChangeSet expected;
    };
    const std::vector<Case> cases = {
        {"no viewer", 0, Ranges({{1, 0, 10}}), {}},
        {"everything becomes the whole viewed range", 1, {true, {}}, Whole(1)},
        {"no ranges", 1, {}, {}},
        {"all in the viewed sequence keep their order", 1, Ranges({{1, 20, 30}, {1, 0, 10}}),
         Ranges({{1, 20, 30}, {1, 0, 10}})},
        {"unrelated sequence is dropped", 1, Ranges({{1, 0, 10}, {4, 5, 6}}), Ranges({{1, 0, 10}})},
        {"only unrelated changes", 1, Ranges({{4, 5, 6}}), {}},
        {"change two levels down", 1, Ranges({{3, 5, 6}}), Whole(1)},
        {"sequence played by an audio clip", 1, Ranges({{5, 0, 1}}), Whole(1)},
        {"the viewer of a nested sequence ignores its parent", 2, Ranges({{1, 0, 1}}), {}},
        {"unknown viewed sequence", 99, Ranges({{4, 0, 1}}), Whole(99)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const PlaybackChangeSet result = ChangesForViewer(project, c.viewer, c.changes);
        EXPECT_FALSE(result.all);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(ViewerChanges, AudioClipOfAMediaItemNestsNothing) {
    Project project;
    project.AppendMediaForProjectIO(MakeMedia(7, "/m/a.wav"));
    project.AppendSequenceForProjectIO(
        MakeSequence(1, {{}, {MakeTrack(11, TrackKind::Audio, {MakeClip(100, ClipKind::Audio, 7)})}, {}}));
    // A sequence that happens to share nothing with the viewer but exists.
    project.AppendSequenceForProjectIO(MakeSequenceOf(2, {}));
    EXPECT_EQ(ChangesForViewer(project, 1, Ranges({{2, 0, 1}, {1, 3, 4}})), Ranges({{1, 3, 4}}));
}

TEST(ViewerChanges, SelfNestingSequencesAreVisitedOnce) {
    Project project;
    project.AppendSequenceForProjectIO(MakeSequenceOf(1, {MakeClip(100, ClipKind::Nested, 2)}));
    project.AppendSequenceForProjectIO(
        MakeSequenceOf(2, {MakeClip(200, ClipKind::Nested, 1), MakeClip(201, ClipKind::Nested, 2)}));
    project.AppendSequenceForProjectIO(MakeSequenceOf(3, {}));
    EXPECT_EQ(ChangesForViewer(project, 1, Ranges({{1, 0, 5}, {3, 0, 5}})), Ranges({{1, 0, 5}}));
}

TEST(ViewerChanges, MoreThanSixtyFourReachableSequencesGiveTheWholeRange) {
    // A chain 1 -> 2 -> ... keeps the stack short, so only the visit bound can trip.
    for (const uint64_t chain : {64u, 65u}) {
        SCOPED_TRACE(chain);
        Project project;
        for (uint64_t id = 1; id <= chain; ++id) {
            project.AppendSequenceForProjectIO(
                id < chain ? MakeSequenceOf(id, {MakeClip(id * 10, ClipKind::Nested, id + 1)})
                           : MakeSequenceOf(id, {}));
        }
        project.AppendSequenceForProjectIO(MakeSequenceOf(500, {}));
        const PlaybackChangeSet result = ChangesForViewer(project, 1, Ranges({{1, 0, 1}, {500, 0, 1}}));
        EXPECT_EQ(result, chain == 64 ? Ranges({{1, 0, 1}}) : Whole(1));
    }
}

TEST(ViewerChanges, TooManyClipsOrTracksGiveTheWholeRange) {
    const auto media = [](size_t count) {
        std::vector<kvr::project::Clip> clips;
        for (size_t i = 0; i < count; ++i) clips.push_back(MakeClip(1000 + i, ClipKind::Video, 7));
        return clips;
    };
    for (const size_t clips : {size_t{4096}, size_t{4097}}) {
        SCOPED_TRACE(clips);
        Project project;
        project.AppendSequenceForProjectIO(MakeSequenceOf(1, media(clips)));
        project.AppendSequenceForProjectIO(MakeSequenceOf(2, {}));
        EXPECT_EQ(ChangesForViewer(project, 1, Ranges({{2, 0, 1}})),
                  clips == 4096 ? PlaybackChangeSet{} : Whole(1));
    }
    for (const size_t tracks : {size_t{256}, size_t{257}}) {
        SCOPED_TRACE(tracks);
        kvr::project::testing::SequenceTracks lists;
        for (size_t i = 0; i < tracks; ++i) lists.audio.push_back(MakeTrack(10 + i, TrackKind::Audio, {}));
        Project project;
        project.AppendSequenceForProjectIO(MakeSequence(1, lists));
        project.AppendSequenceForProjectIO(MakeSequenceOf(2, {}));
        EXPECT_EQ(ChangesForViewer(project, 1, Ranges({{2, 0, 1}})),
                  tracks == 256 ? PlaybackChangeSet{} : Whole(1));
    }
}

TEST(ViewerChanges, WideNestingOverflowsTheStack) {
    Project project;
    std::vector<kvr::project::Clip> clips;
    for (uint64_t i = 0; i < 65; ++i) clips.push_back(MakeClip(1000 + i, ClipKind::Nested, 2));
    project.AppendSequenceForProjectIO(MakeSequenceOf(1, clips));
    project.AppendSequenceForProjectIO(MakeSequenceOf(2, {}));
    project.AppendSequenceForProjectIO(MakeSequenceOf(3, {}));
    EXPECT_EQ(ChangesForViewer(project, 1, Ranges({{3, 0, 1}})), Whole(1));
    clips.pop_back();
    Project fewer;
    fewer.AppendSequenceForProjectIO(MakeSequenceOf(1, clips));
    fewer.AppendSequenceForProjectIO(MakeSequenceOf(2, {}));
    fewer.AppendSequenceForProjectIO(MakeSequenceOf(3, {}));
    EXPECT_EQ(ChangesForViewer(fewer, 1, Ranges({{3, 0, 1}})), PlaybackChangeSet{});
}

TEST(ViewerChanges, ProjectsWithMoreThan128SequencesGiveTheWholeRange) {
    for (const uint64_t count : {128u, 129u}) {
        SCOPED_TRACE(count);
        Project project;
        for (uint64_t id = 1; id <= count; ++id) project.AppendSequenceForProjectIO(MakeSequenceOf(id, {}));
        EXPECT_EQ(ChangesForViewer(project, 1, Ranges({{2, 0, 1}})),
                  count == 128 ? PlaybackChangeSet{} : Whole(1));
    }
}

}  // namespace
