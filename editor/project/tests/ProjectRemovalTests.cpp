#include <algorithm>

#include <gtest/gtest.h>

#include "editor/project/Project.h"
#include "editor/project/tests/ProjectTesting.h"

namespace kvr::project {
namespace {

using testing::ClipAtFrames;

Clip PlayOf(std::uint64_t id, std::int64_t first, std::uint64_t source, ClipKind kind = ClipKind::Video) {
    Clip clip = ClipAtFrames(id, first, 10, testing::kRate25, kind);
    clip.sourceId = source;
    return clip;
}

bool Has(const std::vector<std::uint64_t>& ids, std::uint64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Media M used by three clips of sequence A and by a transition sound in sequence B.
struct Fixture {
    Project project;
    std::uint64_t media = 0;
    std::uint64_t other = 0;
    std::uint64_t a = 0;
    std::uint64_t b = 0;

    Fixture() {
        media = project.AddMedia(testing::MakeMedia(0, "/m.mov"), 0)->id;
        other = project.AddMedia(testing::MakeMedia(0, "/n.mov"), 0)->id;
        project.AdoptId(1000);
        a = project
                .AddSequence(testing::MakeSequenceOf(0, {PlayOf(2001, 0, media), PlayOf(2002, 10, media),
                                                         PlayOf(2003, 20, media)}),
                             0)
                ->data()
                .id;
        Track track =
            testing::MakeTrack(3000, TrackKind::Video, {PlayOf(3001, 0, other), PlayOf(3002, 10, other)},
                               {{3003, testing::Frames(10), testing::Frames(4)}});
        track.EnsureUniqueTransitions();
        track.MutableData().transitions->front().soundMediaId = media;
        track.MutableData().transitions->front().soundId = "whoosh";
        project.AdoptId(4000);
        b = project.AddSequence(testing::MakeSequence(0, {{track}, {}, {}}), 0)->data().id;
    }
};

TEST(ProjectRemovalTest, MediaGoesWithItsClipsAndTransitionSounds) {
    Fixture f;
    const ProjectItemRemovalImpact impact = f.project.PreviewProjectItemRemoval({f.media, 999}, {}, {});
    EXPECT_EQ(impact.mediaIds, std::vector<std::uint64_t>{f.media});
    EXPECT_EQ(impact.clipCount, 4u);
    EXPECT_EQ(impact.refusal, RemovalRefusal::None);
    ASSERT_TRUE(f.project.RemoveProjectItems({f.media}, {}, {}));
    EXPECT_TRUE(f.project.FindSequence(f.a)->data().videoTracks[0].Clips().empty());
    const Track& track = f.project.FindSequence(f.b)->data().videoTracks[0];
    ASSERT_EQ(track.Transitions().size(), 1u);
    EXPECT_EQ(track.Transitions()[0].soundMediaId, 0u);
    EXPECT_TRUE(track.Transitions()[0].soundId.empty());
    const Bin& root = f.project.Bins().front();
    EXPECT_FALSE(Has(root.mediaIds, f.media));
    EXPECT_FALSE(Has(root.iconOrder, f.media));
    EXPECT_EQ(f.project.FindMedia(f.media), nullptr);
    EXPECT_NE(f.project.FindMedia(f.other), nullptr);
    EXPECT_TRUE(f.project.CheckInvariants());
}

TEST(ProjectRemovalTest, ALockedTrackRefusesAndNothingChanges) {
    Fixture f;
    f.project.FindSequence(f.a)->MutableData().videoTracks[0].MutableData().locked = true;
    const Project before = f.project;
    const ProjectItemRemovalImpact impact = f.project.PreviewProjectItemRemoval({f.media}, {}, {});
    EXPECT_EQ(impact.refusal, RemovalRefusal::LockedTrack);
    EXPECT_EQ(impact.refusalSequenceId, f.a);
    EXPECT_EQ(impact.refusalTrackId, std::as_const(f.project).FindSequence(f.a)->data().videoTracks[0]->id);
    EXPECT_FALSE(f.project.RemoveProjectItems({f.media}, {}, {}));
    EXPECT_TRUE(f.project.SharesDataWith(before));
}

TEST(ProjectRemovalTest, ClipsOfRemovedSequencesAreNotCountedOrRefused) {
    Fixture f;
    f.project.FindSequence(f.a)->MutableData().videoTracks[0].MutableData().locked = true;
    const ProjectItemRemovalImpact impact = f.project.PreviewProjectItemRemoval({f.media}, {f.a}, {});
    EXPECT_EQ(impact.refusal, RemovalRefusal::None);
    EXPECT_EQ(impact.clipCount, 1u);
    f.project.SetActiveSequenceId(f.a);
    ASSERT_TRUE(f.project.RemoveProjectItems({f.media}, {f.a}, {}));
    EXPECT_EQ(f.project.data().activeSequenceId, f.b);
}

TEST(ProjectRemovalTest, AFolderHoldingTheOnlySequenceIsRefused) {
    Project project;
    const std::uint64_t folder = project.AddBin(L"Folder", 0)->id;
    project.AddSequence(testing::MakeSequenceOf(0, {}), folder);
    const ProjectItemRemovalImpact impact = project.PreviewProjectItemRemoval({}, {}, {folder});
    EXPECT_EQ(impact.refusal, RemovalRefusal::LastSequence);
    EXPECT_EQ(impact.clipCount, 0u);
    EXPECT_TRUE(impact.selectedBinsHaveContent);
    EXPECT_FALSE(project.RemoveProjectItems({}, {}, {folder}));
}

TEST(ProjectRemovalTest, FoldersTakeTheirContentsAndChildrenOnce) {
    Fixture f;
    const std::uint64_t parent = f.project.AddBin(L"Parent", 0)->id;
    const std::uint64_t child = f.project.AddBin(L"Child", parent)->id;
    ASSERT_TRUE(f.project.MoveMediaToBin(f.other, child));
    const std::uint64_t root = f.project.Bins().front().id;
    const ProjectItemRemovalImpact impact =
        f.project.PreviewProjectItemRemoval({}, {}, {parent, child, parent, root, 999});
    EXPECT_EQ(impact.selectedBinCount, 2u);
    EXPECT_EQ(impact.binIds.size(), 2u);
    EXPECT_EQ(impact.mediaIds, std::vector<std::uint64_t>{f.other});
    EXPECT_EQ(impact.clipCount, 2u);
    ASSERT_TRUE(f.project.RemoveProjectItems({}, {}, {parent}));
    EXPECT_EQ(f.project.FindBin(child), nullptr);
    EXPECT_EQ(f.project.FindBin(parent), nullptr);
    EXPECT_TRUE(f.project.FindSequence(f.b)->data().videoTracks[0].Clips().empty());
    EXPECT_TRUE(f.project.CheckInvariants());
    EXPECT_EQ(f.project.PreviewProjectItemRemoval({}, {}, {root, 999}), ProjectItemRemovalImpact{});
    EXPECT_FALSE(f.project.RemoveProjectItems({999}, {}, {root}));
}

TEST(ProjectRemovalTest, RemovingANestedSequenceTakesItsClipsFromTheHost) {
    Fixture f;
    Sequence* host = f.project.FindSequence(f.b);
    host->MutableData().audioTracks.push_back(
        testing::MakeTrack(5000, TrackKind::Audio, {PlayOf(5001, 0, f.a, ClipKind::Audio)}));
    host->MutableData().videoTracks.push_back(testing::MakeTrack(
        5002, TrackKind::Video,
        {PlayOf(5003, 0, f.a, ClipKind::Nested), PlayOf(5004, 10, f.media, ClipKind::Title)}));
    f.project.AdoptId(6000);
    ASSERT_TRUE(f.project.CheckInvariants());
    ASSERT_TRUE(f.project.RemoveProjectItems({}, {f.a}, {}));
    const Sequence& after = *f.project.FindSequence(f.b);
    EXPECT_EQ(after.FindClip(5001), nullptr);
    EXPECT_EQ(after.FindClip(5003), nullptr);
    EXPECT_NE(after.FindClip(5004), nullptr);
}

}  // namespace
}  // namespace kvr::project
