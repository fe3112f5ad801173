#include <functional>

#include <gtest/gtest.h>

#include "editor/project/Project.h"
#include "editor/project/tests/ProjectTesting.h"
#include "testing/GraphicTesting.h"

namespace kvr::project {
namespace {

using testing::ClipAtFrames;

// A root bin with a folder, one media item in the folder and one sequence playing it.
struct Valid {
    Project project;
    std::uint64_t folder = 0;
    std::uint64_t media = 0;
    std::uint64_t sequence = 0;

    Valid() {
        folder = project.AddBin(L"Folder", 0)->id;
        MediaItem item = testing::MakeMedia(0, "/a.mov");
        item.videoStreams = 1;
        item.duration = 100;
        media = project.AddMedia(item, folder)->id;
        Clip clip = ClipAtFrames(0, 0, 10);
        clip.sourceId = media;
        project.AdoptId(100);
        sequence = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0)->id;
        Track& track = project.FindSequence(sequence)->MutableData().videoTracks[0];
        clip.id = project.TakeId();
        EXPECT_TRUE(track.Insert(clip));
    }

    Bin& BinAt(std::size_t index) { return *project.FindBin(project.Bins()[index].id); }
    Clip& FirstClip() {
        return project.FindSequence(sequence)->MutableData().videoTracks[0].MutableClipAt(0);
    }
};

TEST(ProjectInvariantsTest, AcceptsValidDocuments) {
    EXPECT_TRUE(Project().CheckInvariants());
    Valid valid;
    EXPECT_TRUE(valid.project.CheckInvariants());
    valid.project.SetActiveSequenceId(0);
    EXPECT_TRUE(valid.project.CheckInvariants());
}

TEST(ProjectInvariantsTest, RefusesEachBrokenRule) {
    struct Case {
        const char* label;
        std::function<void(Valid&)> damage;
        bool valid;
    };
    const Case cases[] = {
        {"media and sequence share an id",
         [](Valid& v) { v.project.FindSequence(v.sequence)->MutableData().id = v.media; }, false},
        {"id above the counter",
         [](Valid& v) {
             MediaItem item = testing::MakeMedia(0, "/b.mov");
             item.id = 500;
             v.project.AppendMediaForProjectIO(item);
             v.BinAt(0).mediaIds.push_back(500);
         },
         false},
        {"poster frame at the duration", [](Valid& v) { v.project.FindMedia(v.media)->posterFrame = 100; },
         false},
        {"negative poster frame", [](Valid& v) { v.project.FindMedia(v.media)->posterFrame = -1; }, false},
        {"last poster frame", [](Valid& v) { v.project.FindMedia(v.media)->posterFrame = 99; }, true},
        {"poster frame without video",
         [](Valid& v) {
             MediaItem* item = v.project.FindMedia(v.media);
             item->posterFrame = 5;
             item->videoStreams = 0;
         },
         false},
        {"media in two bins", [](Valid& v) { v.BinAt(0).mediaIds.push_back(v.media); }, false},
        {"media in no bin", [](Valid& v) { v.BinAt(1).mediaIds.clear(); }, false},
        {"parent naming no bin", [](Valid& v) { v.BinAt(1).parentId = 999; }, false},
        {"manual order missing an item",
         [](Valid& v) {
             v.BinAt(1).manualIconOrder = true;
             v.BinAt(1).iconOrder.clear();
         },
         false},
        {"empty automatic order", [](Valid& v) { v.BinAt(1).iconOrder.clear(); }, true},
        {"placement at the bound",
         [](Valid& v) {
             v.BinAt(1).freeformItems = {{v.media, 100'000, 0}};
         },
         true},
        {"placement beyond the bound",
         [](Valid& v) {
             v.BinAt(1).freeformItems = {{v.media, 100'001, 0}};
         },
         false},
        {"unnamed layout",
         [](Valid& v) {
             v.BinAt(1).freeformLayouts = {{L"", {}}};
         },
         false},
        {"active layout missing", [](Valid& v) { v.BinAt(1).activeFreeformLayout = L"Gone"; }, false},
        {"video clip of a sequence", [](Valid& v) { v.FirstClip().sourceId = v.sequence; }, false},
        {"nested clip of its own sequence",
         [](Valid& v) {
             v.FirstClip().kind = ClipKind::Nested;
             v.FirstClip().sourceId = v.sequence;
         },
         false},
        {"unknown active sequence", [](Valid& v) { v.project.SetActiveSequenceId(v.media); }, false},
        {"graphic clip without definitions",
         [](Valid& v) {
             v.FirstClip().kind = ClipKind::Graphic;
             v.FirstClip().sourceId = 0;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Valid v;
        c.damage(v);
        EXPECT_EQ(v.project.CheckInvariants(), c.valid);
    }
}

TEST(ProjectInvariantsTest, AudioOfAnotherSequenceIsValid) {
    Valid v;
    Sequence& other = v.project.CreateSequence(L"T", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
    Clip audio = ClipAtFrames(v.project.TakeId(), 0, 10, testing::kRate25, ClipKind::Audio);
    audio.sourceId = v.sequence;
    const std::uint64_t otherId = other->id;
    ASSERT_TRUE(v.project.FindSequence(otherId)->MutableData().audioTracks[0].Insert(audio));
    EXPECT_TRUE(v.project.CheckInvariants());
}

TEST(ProjectInvariantsTest, GraphicDefinitionsNeedDistinctKeysAndValidInstances) {
    Valid v;
    GraphicDefinition definition = kvr::testing::ValidGraphicDefinition();
    definition.id = v.project.TakeId();
    v.project.AppendGraphicDefinitionForProjectIO(definition);
    Clip& clip = v.FirstClip();
    clip.kind = ClipKind::Graphic;
    clip.sourceId = 0;
    clip.graphic = kvr::testing::ValidGraphicInstance(definition);
    EXPECT_TRUE(v.project.CheckInvariants());
    clip.graphic.overrides.push_back(clip.graphic.overrides.front());
    EXPECT_FALSE(v.project.CheckInvariants()) << "a repeated override fails the instance check";
    clip.graphic.overrides.pop_back();
    definition.id = v.project.TakeId();
    v.project.AppendGraphicDefinitionForProjectIO(definition);
    EXPECT_FALSE(v.project.CheckInvariants());
}

}  // namespace
}  // namespace kvr::project
