#include <limits>

#include <gtest/gtest.h>

#include "editor/project/Project.h"
#include "editor/project/tests/ProjectTesting.h"

namespace kvr::project {
namespace {

using testing::MakeMedia;

constexpr std::int64_t kNoPoster = std::numeric_limits<std::int64_t>::min();

MediaItem VideoMedia(std::uint64_t id, const std::filesystem::path& path) {
    MediaItem item = MakeMedia(id, path);
    item.videoStreams = 1;
    item.duration = 100;
    return item;
}

TEST(ProjectMediaTest, AddingTakesOrKeepsIdsAndRaisesTheCounterAtMostToTwoToTheFortyEighth) {
    struct Case {
        const char* label;
        std::uint64_t carried;
        std::uint64_t expectedId;
        std::uint64_t expectedCounter;
    };
    const Case cases[] = {
        {"new id", 0, 11, 11},
        {"carried id", 500, 500, 500},
        {"huge id", std::uint64_t{1} << 60, std::uint64_t{1} << 60, Project::kMaxIdCounter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Project project;
        project.AdoptId(10);
        const MediaItem* item = project.AddMedia(MakeMedia(c.carried, "/m/a.mov"), 0);
        EXPECT_EQ(item->id, c.expectedId);
        EXPECT_EQ(project.data().idCounter, c.expectedCounter);
        EXPECT_EQ(project.FindMedia(c.expectedId), item);
    }
}

TEST(ProjectMediaTest, AddingNamesFromThePathFilesInTheRootForUnknownBinsAndLeavesCopiesAlone) {
    Project project;
    const Project before = project;
    const MediaItem* item = project.AddMedia(MakeMedia(0, "/clips/take 1.mov"), 999);
    EXPECT_EQ(item->fileName, L"take 1.mov");
    EXPECT_EQ(item->name, L"take 1.mov");
    EXPECT_EQ(project.Bins().front().mediaIds, std::vector<std::uint64_t>{item->id});
    EXPECT_TRUE(project.modified());
    EXPECT_EQ(before.MediaCount(), 0u);
    EXPECT_TRUE(before.Bins().front().mediaIds.empty());
    EXPECT_FALSE(before.modified());
    EXPECT_EQ(before.data().sequences, project.data().sequences);

    EXPECT_EQ(project.AddMedia(MakeMedia(0, "/clips/b.mov", L"Given"), 0)->name, L"Given");
}

TEST(ProjectMediaTest, PathLookupsUseTheLexicalFormAndKeepCase) {
    Project project;
    project.AddMedia(MakeMedia(0, "/a/c.mov"), 0);
    EXPECT_NE(project.FindMediaByPath("/a/b/../c.mov"), nullptr);
    EXPECT_EQ(project.FindMediaByPath("/A/c.mov"), nullptr);
    EXPECT_EQ(project.MediaIndexByPath("/x.mov"), Project::kNoIndex);
}

TEST(ProjectMediaTest, MutableLookupCopiesTheItemAwayFromACopyOfTheDocument) {
    Project project;
    const std::uint64_t id = project.AddMedia(MakeMedia(0, "/a.mov", L"A"), 0)->id;
    const Project copy = project;
    project.FindMedia(id)->name = L"B";
    EXPECT_EQ(copy.FindMedia(id)->name, L"A");
}

TEST(ProjectMediaTest, RemovingTakesTheItemOutOfEveryBinButLeavesClips) {
    Project project;
    const std::uint64_t a = project.AddMedia(MakeMedia(0, "/a.mov"), 0)->id;
    const std::uint64_t b = project.AddMedia(MakeMedia(0, "/b.mov"), 0)->id;
    ASSERT_TRUE(project.SaveFreeformLayout(project.Bins().front().id, L"Mine"));
    project.AddSequence(testing::MakeSequenceOf(0, {testing::MakeClip(900, ClipKind::Video, a, 10)}), 0);

    EXPECT_TRUE(project.RemoveMedia(a));
    EXPECT_FALSE(project.RemoveMedia(a));
    EXPECT_EQ(project.FindMedia(a), nullptr);
    EXPECT_EQ(project.FindMedia(b), &project.MediaAt(0));
    EXPECT_EQ(project.FindMediaByPath("/b.mov"), &project.MediaAt(0));
    const Bin& root = project.Bins().front();
    for (const auto* list : {&root.mediaIds, &root.iconOrder}) {
        EXPECT_EQ(std::count(list->begin(), list->end(), a), 0);
    }
    for (const FreeformItemPlacement& placement : root.freeformItems) EXPECT_NE(placement.itemId, a);
    for (const FreeformItemPlacement& placement : root.freeformLayouts.front().items)
        EXPECT_NE(placement.itemId, a);
    EXPECT_NE(project.Sequences().front().FindClip(900), nullptr);
}

TEST(ProjectMediaTest, RenamingRefusesEmptyOrUnchangedNames) {
    Project project;
    const std::uint64_t id = project.AddMedia(MakeMedia(0, "/a.mov", L"A"), 0)->id;
    project.SetModified(false);
    EXPECT_FALSE(project.RenameMedia(id, L"A"));
    EXPECT_FALSE(project.RenameMedia(id, L""));
    EXPECT_FALSE(project.RenameMedia(id + 100, L"B"));
    EXPECT_FALSE(project.modified());
    EXPECT_TRUE(project.RenameMedia(id, L"B"));
    EXPECT_EQ(project.FindMedia(id)->name, L"B");
    EXPECT_EQ(project.FindMedia(id)->fileName, L"a.mov");
    EXPECT_TRUE(project.modified());
}

TEST(ProjectMediaTest, GeometryIsNormalizedAndTakesTheSizeOnlyWhileUnknown) {
    Project project;
    MediaItem item = VideoMedia(0, "/a.mov");
    const std::uint64_t id = project.AddMedia(item, 0)->id;
    struct Case {
        const char* label;
        std::int32_t rotation;
        std::int32_t storedRotation;
    };
    const Case cases[] = {{"negative", -90, 270}, {"above a turn", 450, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(project.SetMediaGeometry(id, {0, 1}, MediaFieldOrder::Source, MediaAlphaMode::Source,
                                             c.rotation, 640, 480));
        const MediaItem& stored = *std::as_const(project).FindMedia(id);
        EXPECT_EQ(stored.pixelAspect, (vy::Rational{1, 1}));
        EXPECT_EQ(stored.fieldOrder, MediaFieldOrder::Progressive);
        EXPECT_EQ(stored.alphaMode, MediaAlphaMode::Straight);
        EXPECT_EQ(stored.rotationDegrees, c.storedRotation);
        EXPECT_EQ(stored.width, 640);
        EXPECT_TRUE(stored.geometryKnown);
    }
    EXPECT_FALSE(project.SetMediaGeometry(id, {2, 2}, MediaFieldOrder::Progressive, MediaAlphaMode::Straight,
                                          90, 1920, 1080));
    EXPECT_EQ(std::as_const(project).FindMedia(id)->width, 640);

    const std::uint64_t sound = project.AddMedia(MakeMedia(0, "/s.wav"), 0)->id;
    EXPECT_TRUE(project.SetMediaGeometry(sound, {1, 1}, MediaFieldOrder::Progressive,
                                         MediaAlphaMode::Straight, 0, 640, 480));
    EXPECT_EQ(std::as_const(project).FindMedia(sound)->width, 0);
    EXPECT_FALSE(project.SetMediaGeometry(999, {1, 1}, MediaFieldOrder::Progressive, MediaAlphaMode::Straight,
                                          0, 1, 1));
}

TEST(ProjectMediaTest, IdentityBringsTheItemOnlineAndRefusesUnchangedValues) {
    Project project;
    const std::uint64_t id = project.AddMedia(MakeMedia(0, "/a.mov"), 0)->id;
    ASSERT_TRUE(project.SetMediaOffline(id, true, MediaOfflineReason::FileMissing));
    EXPECT_TRUE(project.SetMediaIdentity(id, 1, 2, 3, 4, 5, 6, 48000, 2));
    const MediaItem& item = *std::as_const(project).FindMedia(id);
    EXPECT_FALSE(item.offline);
    EXPECT_EQ(item.offlineReason, MediaOfflineReason::None);
    EXPECT_EQ(item.sampleRate, 48000);
    EXPECT_FALSE(project.SetMediaIdentity(id, 1, 2, 3, 4, 5, 6, 48000, 2));
    EXPECT_TRUE(project.SetMediaIdentity(id, 1, 2, 3, 4, 5, 6, 0, 0));
    EXPECT_EQ(std::as_const(project).FindMedia(id)->sampleRate, 48000);
}

TEST(ProjectMediaTest, PosterFramesClampIntoTheDurationAndNeedVideo) {
    Project project;
    const std::uint64_t video = project.AddMedia(VideoMedia(0, "/a.mov"), 0)->id;
    const std::uint64_t sound = project.AddMedia(MakeMedia(0, "/s.wav"), 0)->id;
    EXPECT_TRUE(project.SetMediaPosterFrame(video, 1000));
    EXPECT_EQ(std::as_const(project).FindMedia(video)->posterFrame, 99);
    EXPECT_FALSE(project.SetMediaPosterFrame(video, 99));
    EXPECT_TRUE(project.SetMediaPosterFrame(video, kNoPoster));
    EXPECT_EQ(std::as_const(project).FindMedia(video)->posterFrame, kNoPoster);
    EXPECT_FALSE(project.SetMediaPosterFrame(sound, 10));
}

TEST(ProjectMediaTest, LabelColoursCheckEveryIdFirst) {
    Project project;
    const std::uint64_t a = project.AddMedia(MakeMedia(0, "/a.mov"), 0)->id;
    const std::uint64_t b = project.AddMedia(MakeMedia(0, "/b.mov"), 0)->id;
    struct Case {
        const char* label;
        std::vector<std::uint64_t> ids;
        std::int32_t color;
    };
    const Case refused[] = {
        {"colour 10", {a}, 10}, {"repeated id", {a, a}, 3}, {"unknown id", {a, 999}, 3}, {"no ids", {}, 3}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(project.SetMediaLabelColor(c.ids, c.color));
        EXPECT_EQ(std::as_const(project).FindMedia(a)->labelColor, 0);
    }
    EXPECT_TRUE(project.SetMediaLabelColor({a, b}, 3));
    EXPECT_EQ(std::as_const(project).FindMedia(b)->labelColor, 3);
    EXPECT_FALSE(project.SetMediaLabelColor({a, b}, 3));
}

TEST(ProjectMediaTest, RelinkingKeepsTheUsersChoicesAndResetsTrackingOnlyForNewContent) {
    for (const bool newContent : {false, true}) {
        SCOPED_TRACE(newContent ? "new content" : "same content");
        Project project;
        MediaItem original = VideoMedia(0, "/old/a.mov");
        original.name = L"Mine";
        original.labelColor = 4;
        original.posterFrame = 5;
        original.interpretation.frameRate = {24, 1};
        original.identityHigh = 7;
        original.optimizedPath = "/cache/a.mov";
        original.optimizedState = MediaOptimizedState::Ready;
        const std::uint64_t id = project.AddMedia(original, 0)->id;
        Clip clip = testing::MakeClip(900, ClipKind::Video, id, 10);
        Mask mask = MakeMask(MaskShape::Rectangle, 1, 1);
        mask.contours.front().trackingEnd = 10;
        mask.contours.front().trackingFrames = std::make_shared<const std::vector<MaskTrackFrame>>(1);
        clip.masks.push_back(mask);
        clip.timelineDuration = 10;
        project.AddSequence(testing::MakeSequenceOf(0, {clip}), 0);

        MediaItem replacement = VideoMedia(0, "/new/a.mov");
        replacement.identityHigh = newContent ? 8 : 7;
        ASSERT_TRUE(project.RelinkMedia(id, replacement));
        const MediaItem& item = *std::as_const(project).FindMedia(id);
        EXPECT_EQ(item.path, "/new/a.mov");
        EXPECT_EQ(item.fileName, L"a.mov");
        EXPECT_EQ(item.name, L"Mine");
        EXPECT_EQ(item.labelColor, 4);
        EXPECT_EQ(item.posterFrame, 5);
        EXPECT_EQ(item.interpretation.frameRate, (vy::Rational{24, 1}));
        EXPECT_TRUE(item.optimizedPath.empty());
        EXPECT_EQ(item.optimizedState, MediaOptimizedState::NotRequested);
        EXPECT_EQ(project.FindMediaByPath("/new/a.mov"), &item);
        const MaskContour& contour =
            project.Sequences().front().FindClip(900)->masks.front().contours.front();
        EXPECT_EQ(contour.trackingFrames == nullptr, newContent);
        EXPECT_EQ(contour.trackingEnd, newContent ? 0 : 10);
    }
}

TEST(ProjectMediaTest, RelinkingRefusesOfflineReplacementsMissingPathsAndPathsOfOtherItems) {
    Project project;
    const std::uint64_t a = project.AddMedia(MakeMedia(0, "/a.mov"), 0)->id;
    project.AddMedia(MakeMedia(0, "/b.mov"), 0);
    MediaItem offline = MakeMedia(0, "/c.mov");
    offline.offline = true;
    EXPECT_FALSE(project.RelinkMedia(a, offline));
    EXPECT_FALSE(project.RelinkMedia(a, MakeMedia(0, "")));
    EXPECT_FALSE(project.RelinkMedia(a, MakeMedia(0, "/b.mov")));
    EXPECT_FALSE(project.RelinkMedia(999, MakeMedia(0, "/c.mov")));
    EXPECT_TRUE(project.RelinkMedia(a, MakeMedia(0, "/a.mov")));
}

}  // namespace
}  // namespace kvr::project
