#include <gtest/gtest.h>

#include "editor/project/commands/EditCommand.h"
#include "editor/project/commands/LiveState.h"
#include "editor/project/commands/tests/CommandTesting.h"

namespace kvr::project {
namespace {

using command_detail::EditResult;
using command_detail::ProjectEdit;

struct Fixture : testing::SequenceFixture {
    const MediaItem& Item() { return *std::as_const(project).FindMedia(media); }
    ProjectCommandPtr Edit(std::function<void(Project&)> change) {
        return std::make_unique<ProjectEdit>(
            L"Edit",
            [change = std::move(change)](Project& p) {
                change(p);
                return EditResult::Changed;
            },
            true);
    }
};

TEST(LiveStateTest, AnOptimizedCopyFinishedAfterAnEditSurvivesItsUndo) {
    Fixture f;
    ASSERT_EQ(f.Push(f.Edit([](Project& p) { p.AddBin(L"New", 0); })), 0);
    MediaItem* item = f.project.FindMedia(f.media);
    item->optimizedPath = "/cache/a.mov";
    item->optimizedState = MediaOptimizedState::Ready;
    ASSERT_TRUE(f.Undo());
    EXPECT_EQ(f.project.Bins().size(), 1u);
    EXPECT_EQ(f.Item().optimizedPath, "/cache/a.mov");
    EXPECT_EQ(f.Item().optimizedState, MediaOptimizedState::Ready);
    ASSERT_TRUE(f.Redo());
    EXPECT_EQ(f.Item().optimizedPath, "/cache/a.mov");
}

TEST(LiveStateTest, StateOfAnotherFileOrChangedByTheEditIsRestoredWithTheSnapshot) {
    struct Case {
        const char* label;
        std::function<void(Project&, std::uint64_t)> edit;
    };
    const Case cases[] = {
        {"relinked",
         [](Project& p, std::uint64_t id) { p.RelinkMedia(id, testing::MovieMedia("/m/b.mov")); }},
        {"offline set by the edit", [](Project& p, std::uint64_t id) { p.SetMediaOffline(id, true, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        const std::uint64_t id = f.media;
        ASSERT_EQ(f.Push(f.Edit([&c, id](Project& p) { c.edit(p, id); })), 0);
        MediaItem* item = f.project.FindMedia(id);
        item->offline = !item->offline;
        item->optimizedPath = "/cache/new.mov";
        ASSERT_TRUE(f.Undo());
        EXPECT_EQ(f.Item().path, "/m/a.mov");
        EXPECT_FALSE(f.Item().offline);
        if (std::string(c.label) == "relinked") {
            EXPECT_TRUE(f.Item().optimizedPath.empty());
        }
    }
}

TEST(LiveStateTest, TrackTargetingChangedAfterAProjectEditSurvivesUndoButMutingDoesNot) {
    Fixture f;
    ASSERT_EQ(f.Push(f.Edit([](Project& p) { p.AddBin(L"New", 0); })), 0);
    Track& track = f.project.FindSequence(f.sequence)->MutableData().videoTracks[0];
    track.MutableData().targeted = false;
    track.MutableData().muted = true;
    ASSERT_TRUE(f.Undo());
    const Track& restored = std::as_const(f.project).FindSequence(f.sequence)->data().videoTracks[0];
    EXPECT_FALSE(restored->targeted);
    EXPECT_FALSE(restored->muted);
}

TEST(LiveStateTest, NothingIsCopiedWhenNothingDiffers) {
    Project project = testing::MakeLargeProject(1, 10);
    for (int i = 0; i < 100; ++i)
        project.AddMedia(testing::MovieMedia("/m/" + std::to_string(i) + ".mov"), 0);
    const Project other = project;
    Project live = project;
    live.SetName(L"Changed elsewhere");
    Project restored = project;
    command_detail::KeepLiveTrackChoices(restored, other, live);
    command_detail::KeepLiveOperationalMedia(restored, other, live);
    EXPECT_TRUE(restored.SharesDataWith(project));

    live.FindMedia(live.MediaAt(5).id)->beats.present = false;  // copied, equal content
    live.EnsureUniqueSequences();
    command_detail::KeepLiveTrackChoices(restored, other, live);
    command_detail::KeepLiveOperationalMedia(restored, other, live);
    EXPECT_TRUE(restored.SharesDataWith(project));
}

TEST(LiveStateTest, SequenceChoicesDifferOnlyWhereTheRuleWouldTakeTheLiveValue) {
    Fixture f;
    const Sequence restored = *std::as_const(f.project).FindSequence(f.sequence);
    Sequence live = restored;
    EXPECT_FALSE(command_detail::LiveTrackChoicesDiffer(restored, restored, live));
    live.MutableData().activeAudioTrack = 0;
    EXPECT_TRUE(command_detail::LiveTrackChoicesDiffer(restored, restored, live));
    Sequence kept = restored;
    command_detail::KeepLiveTrackChoices(kept, restored, live);
    EXPECT_EQ(kept->activeAudioTrack, 0u);
}

}  // namespace
}  // namespace kvr::project
