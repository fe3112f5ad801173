#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "editor/project/Project.h"
#include "editor/project/tests/ProjectTesting.h"
#include "testing/ThreadSync.h"

namespace {

using kvr::project::CaptionStyle;
using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::GraphicDefinition;
using kvr::project::Project;
using kvr::project::ProjectFileState;
using kvr::project::Sequence;
using kvr::project::Track;
using kvr::project::TrackKind;
using kvr::project::testing::ClipAtFrames;
using kvr::project::testing::Frames;
using kvr::project::testing::kRate25;
using kvr::project::testing::kRateNtsc;
using kvr::project::testing::MakeLargeProject;
using kvr::project::testing::MakeMedia;
using kvr::project::testing::MakeSequence;
using kvr::project::testing::MakeSequenceOf;

TEST(ProjectDocument, IdsComeFromOneCounterThatNeverFalls) {
    struct Case {
        const char* label;
        std::uint64_t adopted;
        std::uint64_t counter;
    };
    const Case cases[] = {
        {"a smaller id leaves the counter", 1, 1},
        {"a larger id raises it", 500, 500},
        {"an id above 2^48 raises it to 2^48", ~std::uint64_t{0}, Project::kMaxIdCounter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Project project;
        project.AdoptId(c.adopted);
        EXPECT_EQ(project.data().idCounter, c.counter);
        EXPECT_EQ(project.TakeId(), c.counter + 1);
    }
}

TEST(ProjectDocument, AddSequenceNumbersFilesAndActivatesIt) {
    Project project;
    const Project empty = project;
    Sequence* first = project.AddSequence(Sequence(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((*first)->id, 2u);
    EXPECT_EQ(project.data().activeSequenceId, 2u);
    EXPECT_TRUE(project.modified());
    EXPECT_EQ(project.Bins()[0].sequenceIds, (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(project.Bins()[0].iconOrder, (std::vector<std::uint64_t>{2}));
    EXPECT_TRUE(empty.Sequences().empty());
    EXPECT_EQ(empty.data().idCounter, 1u);

    const std::uint64_t bin = project.AddBin(L"Cuts", 0)->id;
    EXPECT_EQ((*project.AddSequence(MakeSequence(40), bin))->id, 40u);
    EXPECT_EQ(project.data().idCounter, 40u);
    EXPECT_EQ(project.FindBin(bin)->sequenceIds, (std::vector<std::uint64_t>{40}));
    EXPECT_EQ(project.data().activeSequenceId, 2u);
    // A bin id that names no bin files the sequence in the root.
    EXPECT_EQ((*project.AddSequence(Sequence(), 999))->id, 41u);
    EXPECT_EQ(project.Bins()[0].sequenceIds, (std::vector<std::uint64_t>{2, 41}));
}

TEST(ProjectDocument, RemoveSequenceKeepsTheLastOneAndMovesTheActiveOne) {
    Project project;
    project.AddSequence(MakeSequence(10), 0);
    EXPECT_FALSE(project.RemoveSequence(10));
    project.AddSequence(MakeSequence(11), 0);
    project.AddSequence(MakeSequence(12), 0);
    ASSERT_TRUE(project.SaveFreeformLayout(1, L"Saved"));
    project.SetModified(false);

    EXPECT_FALSE(project.RemoveSequence(99));
    EXPECT_FALSE(project.modified());
    EXPECT_TRUE(project.RemoveSequence(10));
    EXPECT_TRUE(project.modified());
    EXPECT_EQ(project.data().activeSequenceId, 11u);
    EXPECT_EQ(project.Sequences().size(), 2u);
    const kvr::project::Bin& root = project.Bins()[0];
    EXPECT_EQ(root.sequenceIds, (std::vector<std::uint64_t>{11, 12}));
    EXPECT_EQ(root.iconOrder, (std::vector<std::uint64_t>{11, 12}));
    EXPECT_EQ(root.freeformItems.size(), 2u);
    EXPECT_EQ(root.freeformLayouts.at(0).items.size(), 2u);
    EXPECT_TRUE(project.RemoveSequence(12));
    EXPECT_EQ(project.data().activeSequenceId, 11u);
}

TEST(ProjectDocument, GraphicDefinitionsAreSharedByPresetVersionAndSource) {
    Project project;
    GraphicDefinition definition;
    definition.presetId = "lower.third";
    definition.presetVersion = 2;
    definition.sourceHash = "ab";
    GraphicDefinition* first = project.AddGraphicDefinition(definition);
    const std::uint64_t id = first->id;
    EXPECT_EQ(id, 2u);
    project.SetModified(false);
    EXPECT_EQ(project.AddGraphicDefinition(definition)->id, id);
    EXPECT_EQ(project.GraphicDefinitions().size(), 1u);
    EXPECT_FALSE(project.modified());
    EXPECT_EQ(project.data().idCounter, 2u);

    definition.presetVersion = 3;
    EXPECT_NE(project.AddGraphicDefinition(definition)->id, id);
    EXPECT_EQ(project.GraphicDefinitions().size(), 2u);

    Clip graphic = ClipAtFrames(50, 0, 10, kRate25, ClipKind::Graphic);
    graphic.graphic.definitionId = id;
    project.AddSequence(MakeSequenceOf(0, {graphic}), 0);
    EXPECT_FALSE(project.RemoveGraphicDefinition(id));
    EXPECT_FALSE(project.RemoveGraphicDefinition(999));
    EXPECT_TRUE(project.RemoveGraphicDefinition(project.GraphicDefinitions()[1].id));
    EXPECT_NE(std::as_const(project).FindGraphicDefinition(id), nullptr);

    GraphicDefinition loaded;
    loaded.id = 77;
    Project reader;
    reader.AppendGraphicDefinitionForProjectIO(loaded);
    EXPECT_FALSE(reader.modified());
    EXPECT_EQ(reader.data().idCounter, 1u);
    EXPECT_EQ(reader.FindGraphicDefinition(77)->id, 77u);
}

TEST(ProjectDocument, CaptionStylesAreNeverBuiltInAndKeptWhileUsed) {
    Project project;
    CaptionStyle preset;
    preset.builtIn = true;
    preset.name = L"Broadcast";
    CaptionStyle* stored = project.AddCaptionStyle(preset);
    EXPECT_FALSE(stored->builtIn);
    const std::uint64_t id = stored->id;
    CaptionStyle carried;
    carried.id = 90;
    EXPECT_EQ(project.AddCaptionStyle(carried)->id, 90u);
    EXPECT_EQ(project.data().idCounter, 90u);

    Sequence captioned = MakeSequence(0);
    captioned.MutableData().captionStyle = id;
    project.AddSequence(captioned, 0);
    EXPECT_FALSE(project.RemoveCaptionStyle(id));
    EXPECT_FALSE(project.RemoveCaptionStyle(404));
    EXPECT_TRUE(project.RemoveCaptionStyle(90));
    EXPECT_EQ(project.CaptionStyles().size(), 1u);
    EXPECT_EQ(project.FindCaptionStyle(id)->name, L"Broadcast");

    Project reader;
    reader.AppendCaptionStyleForProjectIO(preset);
    EXPECT_FALSE(reader.modified());
    EXPECT_TRUE(reader.CaptionStyles()[0].builtIn);
}

TEST(ProjectDocument, FileFieldsChangeWithoutMarkingTheDocumentModified) {
    Project project;
    const Project before = project;
    project.SetName(L"Trailer");
    project.SetPath("/films/trailer.kvrproj");
    project.SetFileState(ProjectFileState{"lock", 4, 5, true});
    project.SetActiveSequenceId(8);
    EXPECT_FALSE(project.modified());
    EXPECT_EQ(project.data().name, L"Trailer");
    EXPECT_EQ(project.data().path, "/films/trailer.kvrproj");
    EXPECT_EQ(project.data().fileState, (ProjectFileState{"lock", 4, 5, true}));
    EXPECT_EQ(project.data().activeSequenceId, 8u);
    EXPECT_EQ(before.data().name, L"Untitled Project");
    EXPECT_EQ(project.data().bins, before.data().bins);
}

TEST(ProjectDocument, FontFilesSnapshotIsPublishedOnceAcrossThreadsAndPerMediaState) {
    Project original;
    kvr::project::MediaItem font = MakeMedia(5, "/fonts/a.ttf");
    font.fontFamilies = {L"A"};
    original.AppendMediaForProjectIO(font);
    kvr::project::MediaItem offline = MakeMedia(6, "/fonts/b.ttf");
    offline.fontFamilies = {L"B"};
    offline.offline = true;
    original.AppendMediaForProjectIO(offline);
    original.AppendMediaForProjectIO(MakeMedia(7, "/clips/c.mov"));
    kvr::project::MediaItem pathless = MakeMedia(8, "");
    pathless.fontFamilies = {L"C"};
    original.AppendMediaForProjectIO(pathless);

    const Project first = original;
    const Project second = original;
    kvr::testing::Gate start;
    std::shared_ptr<const Project::FontFiles> seen[2];
    std::thread threads[2] = {
        std::thread([&] {
            start.Wait();
            seen[0] = first.FontFilesSnapshot();
        }),
        std::thread([&] {
            start.Wait();
            seen[1] = second.FontFilesSnapshot();
        }),
    };
    start.Open();
    for (std::thread& thread : threads) thread.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(*seen[0], (Project::FontFiles{"/fonts/a.ttf"}));
    EXPECT_EQ(original.FontFilesSnapshot(), seen[0]);

    Project edited = original;
    kvr::project::MediaItem another = MakeMedia(9, "/fonts/d.otf");
    another.fontFamilies = {L"D"};
    edited.AppendMediaForProjectIO(another);
    EXPECT_EQ(*edited.FontFilesSnapshot(), (Project::FontFiles{"/fonts/a.ttf", "/fonts/d.otf"}));
    EXPECT_EQ(edited.FontFilesSnapshot(), edited.FontFilesSnapshot());
    EXPECT_EQ(original.FontFilesSnapshot(), seen[0]);
}

TEST(ProjectDocument, OneClipEditOfALargeProjectLeavesEverythingElseShared) {
    for (const vy::Rational& rate : {kRate25, kRateNtsc}) {
        SCOPED_TRACE(rate.num);
        const Project original = MakeLargeProject(8, 400, rate);
        Project edited = original;
        Sequence& sequence = *edited.FindSequence(original.Sequences()[0]->id);
        Track& track = sequence.MutableData().videoTracks[3];
        const Track& unchanged = original.Sequences()[0]->videoTracks[3];
        // Five frames inside the 106th clip, which has no transition at either edge.
        const std::int64_t start = unchanged.Clips()[105]->timelineStart;
        Clip placed = ClipAtFrames(edited.TakeId(), 0, 5, rate);
        placed.timelineStart = start + Frames(3, rate);
        track.Overwrite(placed, edited.TakeId(), rate);
        // What every sequence edit runs after its change.
        for (Track* each : sequence.AllTracks()) each->ReanchorTransitions();
        kvr::project::DropBondsWithOneMember(sequence);
        ASSERT_TRUE(sequence.CheckInvariants());

        const Sequence& before = original.Sequences()[0];
        EXPECT_TRUE(edited.data().media.get() == original.data().media.get());
        EXPECT_TRUE(edited.data().bins.get() == original.data().bins.get());
        EXPECT_TRUE(sequence->markers.get() == before->markers.get());
        for (std::size_t t = 0; t < 8; ++t) {
            if (t != 3) {
                EXPECT_TRUE(sequence->videoTracks[t].SharesDataWith(before->videoTracks[t])) << t;
            }
        }
        const Track& changed = sequence->videoTracks[3];
        EXPECT_TRUE(changed->transitions.get() == unchanged->transitions.get());
        ASSERT_EQ(changed.Clips().size(), 402u);
        std::size_t shared = 0;
        for (std::size_t i = 0; i < 400; ++i) {
            if (i == 105) continue;
            shared += changed.Clips()[i < 105 ? i : i + 2].get() == unchanged.Clips()[i].get();
        }
        EXPECT_EQ(shared, 399u);
        EXPECT_EQ(changed.Clips()[106]->id, placed.id);
        EXPECT_EQ(changed.Clips()[107]->timelineStart, placed.timelineStart + placed.timelineDuration);
        EXPECT_EQ(unchanged.Clips().size(), 400u);
    }
}

}  // namespace
