#include <limits>

#include <gtest/gtest.h>

#include "editor/project/commands/EditCommand.h"
#include "editor/project/commands/tests/CommandTesting.h"

namespace kvr::project {
namespace {

using command_detail::EditResult;
using command_detail::ProjectEdit;
using command_detail::SequenceEdit;
using testing::ClipAtFrames;
using testing::Describe;

// One sequence with tracks V1 and A1 and one clip on V1.
struct Fixture : testing::SequenceFixture {
    std::uint64_t video = v1;
    std::uint64_t audio = a1;

    Fixture() { AddMovieClip(); }

    Track& Live(std::uint64_t track) { return *project.FindSequence(sequence)->FindTrack(track); }
};

std::unique_ptr<SequenceEdit> Edit(std::uint64_t sequence, SequenceEdit::Edit edit) {
    return std::make_unique<SequenceEdit>(L"Edit", sequence, std::move(edit), true);
}

TEST(SequenceEditTest, RefusedOrEmptyClosuresLeaveNoTrace) {
    struct Case {
        const char* label;
        EditResult result;
        int pushResult;
    };
    const Case cases[] = {{"refused", EditResult::Refused, 2},
                          {"nothing changed", EditResult::NothingChanged, 1},
                          {"unknown result", static_cast<EditResult>(7), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        const std::string before = Describe(f.project);
        const auto edit = [&c](Project& project, Sequence& sequence) {
            sequence.FindTrack(sequence->videoTracks[0]->id)->ShiftClips(0, testing::kSecond, 0, true);
            sequence.MutableData().workAreaOut = 5;
            project.TakeId();
            return c.result;
        };
        EXPECT_EQ(f.Push(Edit(f.sequence, edit)), c.pushResult);
        EXPECT_EQ(Describe(f.project), before);
        EXPECT_TRUE(f.stack.commands.empty());
    }
}

TEST(SequenceEditTest, AChangeThatBreaksTheSequenceIsRefused) {
    Fixture f;
    const std::string before = Describe(f.project);
    const auto overlap = [](Project& project, Sequence& sequence) {
        Track& track = *sequence.FindTrack(sequence->videoTracks[0]->id);
        track.AppendClipForProjectIO(ClipAtFrames(project.TakeId(), 10, 25));
        return EditResult::Changed;
    };
    EXPECT_EQ(f.Push(Edit(f.sequence, overlap)), 2);
    EXPECT_EQ(Describe(f.project), before);
    EXPECT_EQ(f.Push(Edit(999, overlap)), 2);
    EXPECT_EQ(f.Push(Edit(f.sequence, nullptr)), 2);
}

TEST(SequenceEditTest, RedoRestoresTheFirstResultWithoutRunningTheClosureAgain) {
    Fixture f;
    int runs = 0;
    const auto add = [&runs](Project& project, Sequence& sequence) {
        ++runs;
        const std::int64_t start = sequence.Duration();
        Track& track = *sequence.FindTrack(sequence->videoTracks[0]->id);
        return track.Insert(ClipAtFrames(project.TakeId(), start / testing::Frames(1), 25))
                   ? EditResult::Changed
                   : EditResult::Refused;
    };
    const std::string after = testing::ExpectRoundTrip(f, Edit(f.sequence, add));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Describe(f.project), after);
}

TEST(SequenceEditTest, UndoKeepsTargetingTheUserChangedButRestoresTargetingTheEditChanged) {
    for (const bool editTargets : {false, true}) {
        SCOPED_TRACE(editTargets ? "edit changed targeting" : "edit left targeting");
        Fixture f;
        const auto edit = [editTargets](Project&, Sequence& sequence) {
            Sequence::Data& data = sequence.MutableData();
            data.markers = std::make_shared<std::vector<Marker>>(1);
            if (editTargets) data.audioTracks[0].MutableData().targeted = false;
            return EditResult::Changed;
        };
        ASSERT_EQ(f.Push(Edit(f.sequence, edit)), 0);
        f.Live(f.audio).MutableData().targeted = editTargets;  // the user's change since
        f.Live(f.audio).MutableData().muted = true;
        ASSERT_TRUE(f.Undo());
        EXPECT_EQ(f.Seq()->markers->size(), 0u);
        EXPECT_EQ(f.Seq().FindTrack(f.audio)->data().targeted, editTargets);
        EXPECT_FALSE(f.Seq().FindTrack(f.audio)->data().muted);
    }
}

TEST(SequenceEditTest, ALiveActiveChoiceSurvivesUndoOnlyWhenItNamesATrackOfTheRestoredSequence) {
    Fixture f;
    const auto mark = [](Project&, Sequence& sequence) {
        sequence.MutableData().markers = std::make_shared<std::vector<Marker>>(1);
        return EditResult::Changed;
    };
    ASSERT_EQ(f.Push(Edit(f.sequence, mark)), 0);
    Sequence& live = *f.project.FindSequence(f.sequence);
    const std::uint64_t added = f.project.TakeId();
    live.AddAudioTrack(added, L"A2");
    live.MutableData().activeAudioTrack = added;
    live.MutableData().activeVideoTrack = 0;
    ASSERT_TRUE(f.Undo());
    EXPECT_EQ(f.Seq()->audioTracks.size(), 1u);
    EXPECT_EQ(f.Seq()->activeAudioTrack, f.audio);
    EXPECT_EQ(f.Seq()->activeVideoTrack, 0u);
}

TEST(SequenceEditTest, RestoringClampsTheWorkArea) {
    Fixture f;
    SequenceEdit::Snapshot snapshot = SequenceEdit::Capture(f.Seq());
    snapshot.workAreaIn = -5;
    snapshot.workAreaOut = -9;
    SequenceEdit::Restore(*f.project.FindSequence(f.sequence), snapshot);
    EXPECT_EQ(f.Seq()->workAreaIn, 0);
    EXPECT_EQ(f.Seq()->workAreaOut, 0);
    snapshot.workAreaIn = 10;
    snapshot.workAreaOut = 4;
    SequenceEdit::Restore(*f.project.FindSequence(f.sequence), snapshot);
    EXPECT_EQ(f.Seq()->workAreaOut, 10);
}

class OneClipEdit : public SequenceEdit {
public:
    OneClipEdit(std::uint64_t sequence, std::uint64_t clip, Edit edit)
        : SequenceEdit(L"Clip", sequence, std::move(edit), true), clip_(clip) {}
    std::uint64_t PlaybackClipId() const override { return clip_; }

private:
    std::uint64_t clip_;
};

TEST(SequenceEditTest, PlaybackChangesCoverTheOneClipAndItsTransitionsOrEverything) {
    Fixture f;
    const std::uint64_t clip = f.Seq()->videoTracks[0].Clips()[0]->id;
    const auto nudge = [clip](Project&, Sequence& sequence) {
        sequence.FindClip(clip)->name = L"Renamed";
        return EditResult::Changed;
    };
    OneClipEdit scoped(f.sequence, clip, nudge);
    ASSERT_TRUE(scoped.Apply(f.project));
    ASSERT_EQ(scoped.PlaybackChanges().ranges.size(), 1u);
    EXPECT_EQ(scoped.PlaybackChanges().ranges[0], (PlaybackChangeRange{f.sequence, 0, testing::Frames(25)}));
    OneClipEdit missing(f.sequence, 999, nudge);
    EXPECT_EQ(missing.ClipPlaybackChanges(f.Seq()).ranges[0],
              (PlaybackChangeRange{f.sequence, std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()}));
    SequenceEdit plain(L"Plain", f.sequence, nudge, true);
    ASSERT_TRUE(plain.Apply(f.project));
    EXPECT_TRUE(plain.PlaybackChanges().all);
    EXPECT_GE(plain.MemoryCost(), 640u);
}

TEST(ProjectEditTest, KeepsTheResultOnlyWhenTheDocumentStaysValid) {
    Fixture f;
    const std::string before = Describe(f.project);
    const auto breaks = [](Project& project) {
        project.SetActiveSequenceId(424242);
        return EditResult::Changed;
    };
    EXPECT_EQ(f.Push(std::make_unique<ProjectEdit>(L"Break", breaks, true)), 2);
    EXPECT_EQ(Describe(f.project), before);
    const auto nothing = [](Project& project) {
        project.AddBin(L"Temp", 0);
        return EditResult::NothingChanged;
    };
    EXPECT_EQ(f.Push(std::make_unique<ProjectEdit>(L"Nothing", nothing, true)), 1);
    EXPECT_EQ(Describe(f.project), before);
}

TEST(ProjectEditTest, IdsHandedOutByAnUndoneEditAreNeverHandedOutAgain) {
    Fixture f;
    const auto addBins = [](Project& project) {
        project.AddBin(L"One", 0);
        project.AddBin(L"Two", 0);
        return EditResult::Changed;
    };
    testing::ExpectRoundTrip(f, std::make_unique<ProjectEdit>(L"Bins", addBins, false));
    const std::uint64_t highest = f.project.Bins().back().id;
    ASSERT_TRUE(f.Undo());
    EXPECT_GT(f.project.TakeId(), highest);
}

TEST(AppendTrackTest, NamesTracksAfterTheirPosition) {
    Fixture f;
    Sequence& sequence = *f.project.FindSequence(f.sequence);
    EXPECT_EQ((*command_detail::AppendTrack(f.project, sequence, TrackKind::Video))->name, L"V2");
    EXPECT_EQ((*command_detail::AppendTrack(f.project, sequence, TrackKind::Video))->name, L"V3");
    EXPECT_EQ((*command_detail::AppendTrack(f.project, sequence, TrackKind::Transcript))->name,
              L"Transcript 1");
    EXPECT_EQ((*command_detail::AppendTrack(f.project, sequence, TrackKind::Audio))->name, L"A2");
    EXPECT_EQ(command_detail::AppendTrack(f.project, sequence, static_cast<TrackKind>(9)), nullptr);
}

}  // namespace
}  // namespace kvr::project
