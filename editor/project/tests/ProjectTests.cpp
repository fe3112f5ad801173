#include "editor/project/Project.h"

#include <gtest/gtest.h>

#include <utility>

#include "editor/project/tests/ProjectTesting.h"

namespace {

using kvr::project::MediaItem;
using kvr::project::MediaOfflineReason;
using kvr::project::Project;
using kvr::project::testing::MakeMedia;
using kvr::project::testing::MakeSequence;

Project ProjectWithMedia() {
    Project project;
    project.AppendMediaForProjectIO(MakeMedia(5, "/media/a.mov", L"A"));
    project.AppendMediaForProjectIO(MakeMedia(9, "/media/b.mov", L"B"));
    return project;
}

TEST(Project, NewProjectHoldsOnlyItsRootBinAndIsUnmodified) {
    const Project project;
    EXPECT_EQ(project.data().name, L"Untitled Project");
    EXPECT_TRUE(project.data().path.empty());
    EXPECT_EQ(project.data().fileState, kvr::project::ProjectFileState{});
    EXPECT_EQ(project.data().idCounter, 1u);
    EXPECT_EQ(project.data().activeSequenceId, 0u);
    ASSERT_EQ(project.Bins().size(), 1u);
    EXPECT_EQ(project.Bins()[0].id, 1u);
    EXPECT_EQ(project.Bins()[0].name, L"Project");
    EXPECT_EQ(project.Bins()[0].parentId, 0u);
    EXPECT_FALSE(project.Bins()[0].manualIconOrder);
    EXPECT_TRUE(project.GraphicDefinitions().empty());
    EXPECT_TRUE(project.CaptionStyles().empty());
    EXPECT_TRUE(project.FontFilesSnapshot()->empty());
    EXPECT_EQ(project.MediaCount(), 0u);
    EXPECT_TRUE(project.Sequences().empty());
    EXPECT_FALSE(project.modified());
    EXPECT_EQ(project.FindMedia(1), nullptr);
    EXPECT_EQ(project.FindMediaByPath("/x"), nullptr);
    EXPECT_EQ(project.FindSequence(1), nullptr);
}

TEST(Project, LoadedMediaIsFoundByIdAndPathInStoredOrder) {
    const Project project = ProjectWithMedia();
    ASSERT_EQ(project.MediaCount(), 2u);
    EXPECT_EQ(project.MediaAt(0).id, 5u);
    EXPECT_EQ(project.MediaAt(1).id, 9u);
    ASSERT_NE(project.FindMedia(9), nullptr);
    EXPECT_EQ(project.FindMedia(9)->name, L"B");
    EXPECT_EQ(project.FindMedia(7), nullptr);
    EXPECT_FALSE(project.modified());
}

TEST(Project, PathLookupFoldsDotSegmentsButKeepsCase) {
    const Project project = ProjectWithMedia();
    const MediaItem* found = project.FindMediaByPath("/media/x/../a.mov");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, 5u);
    EXPECT_NE(project.FindMediaByPath("/media//b.mov"), nullptr);
    EXPECT_EQ(project.FindMediaByPath("/Media/a.mov"), nullptr);
    EXPECT_EQ(project.MediaIndexByPath("/nothing.mov"), Project::kNoIndex);
}

TEST(Project, StalePathIndexFallsBackToAScan) {
    Project project = ProjectWithMedia();
    // Changing a path through the item leaves the index behind until it is rebuilt.
    project.MutableMediaAt(1).path = "/moved/b.mov";
    EXPECT_EQ(project.MediaIndexByPath("/moved/b.mov"), 1u);
    EXPECT_EQ(project.FindMediaByPath("/media/b.mov"), nullptr);
    project.RebuildMediaIndices();
    EXPECT_EQ(project.MediaIndexByPath("/moved/b.mov"), 1u);
}

TEST(Project, WritesThroughOneCopyLeaveTheOtherAlone) {
    const Project original = ProjectWithMedia();
    Project copy = original;
    EXPECT_TRUE(copy.SharesDataWith(original));

    MediaItem* item = copy.FindMedia(5);
    ASSERT_NE(item, nullptr);
    item->name = L"Renamed";
    EXPECT_FALSE(copy.SharesDataWith(original));
    EXPECT_EQ(original.FindMedia(5)->name, L"A");
    EXPECT_EQ(copy.FindMedia(5)->name, L"Renamed");
    // The untouched item is still shared.
    EXPECT_EQ(&original.MediaAt(1), &std::as_const(copy).MediaAt(1));
    EXPECT_EQ(original.data().sequences, copy.data().sequences);
}

TEST(Project, SetMediaOfflineSetsFlagAndReasonTogether) {
    Project project = ProjectWithMedia();
    const Project before = project;
    EXPECT_TRUE(project.SetMediaOffline(5, true, MediaOfflineReason::FileMissing));
    EXPECT_TRUE(project.modified());
    EXPECT_TRUE(project.FindMedia(5)->offline);
    EXPECT_EQ(project.FindMedia(5)->offlineReason, MediaOfflineReason::FileMissing);
    EXPECT_FALSE(before.FindMedia(5)->offline);

    EXPECT_FALSE(project.SetMediaOffline(5, true, MediaOfflineReason::FileMissing));
    EXPECT_TRUE(project.SetMediaOffline(5, true, MediaOfflineReason::VolumeUnreachable));
    // Online items keep no reason.
    EXPECT_TRUE(project.SetMediaOffline(5, false, MediaOfflineReason::FileChanged));
    EXPECT_FALSE(project.FindMedia(5)->offline);
    EXPECT_EQ(project.FindMedia(5)->offlineReason, MediaOfflineReason::None);
    EXPECT_FALSE(project.SetMediaOffline(5, false, MediaOfflineReason::FileChanged));
    EXPECT_FALSE(project.SetMediaOffline(77, true, MediaOfflineReason::FileMissing));
}

TEST(Project, SequencesAreFoundByIdAndCopiedOnWrite) {
    Project project;
    project.AppendSequenceForProjectIO(MakeSequence(3));
    project.AppendSequenceForProjectIO(MakeSequence(4));
    const Project snapshot = project;
    ASSERT_EQ(project.Sequences().size(), 2u);
    ASSERT_NE(std::as_const(project).FindSequence(4), nullptr);
    EXPECT_EQ(std::as_const(project).FindSequence(8), nullptr);

    project.FindSequence(4)->MutableData().name = L"Edited";
    EXPECT_EQ(project.FindSequence(4)->data().name, L"Edited");
    EXPECT_TRUE(snapshot.FindSequence(4)->data().name.empty());
}

}  // namespace
