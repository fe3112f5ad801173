#include "editor/project/Track.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "editor/project/tests/ProjectTesting.h"

namespace {

using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::Track;
using kvr::project::TrackCut;
using kvr::project::TrackKind;
using kvr::project::TrackRange;
using kvr::project::Transition;
using kvr::project::TransitionAlignment;
using kvr::project::TransitionType;
using kvr::project::testing::ClipAtFrames;
using kvr::project::testing::CutTransition;
using kvr::project::testing::Frames;
using kvr::project::testing::kRate25;
using kvr::project::testing::kRateNtsc;
using kvr::project::testing::kSecond;
using kvr::project::testing::MakeTrack;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Ids and [start, end) of every clip, in list order.
struct Piece {
    std::uint64_t id;
    std::int64_t start;
    std::int64_t end;

    bool operator==(const Piece&) const = default;
};

std::vector<Piece> Pieces(const Track& track) {
    std::vector<Piece> pieces;
    for (const auto& clip : track.Clips()) {
        pieces.push_back({clip->id, clip->timelineStart, clip->timelineStart + clip->timelineDuration});
    }
    return pieces;
}

void PrintTo(const Piece& p, std::ostream* os) {
    *os << "{" << p.id << ", " << p.start << ", " << p.end << "}";
}

// Every clip is found through the index at its position.
void ExpectIndexed(const Track& track) {
    for (std::size_t i = 0; i < track.Clips().size(); ++i) {
        EXPECT_EQ(track.IndexOf(track.Clips()[i]->id), static_cast<std::ptrdiff_t>(i));
    }
}

// Two clips of 10 frames with a gap of 5 frames: [0, 10) and [15, 25).
Track TwoClips(TrackKind kind = TrackKind::Video) {
    const ClipKind clipKind = kind == TrackKind::Audio ? ClipKind::Audio : ClipKind::Video;
    return MakeTrack(
        1, kind,
        {ClipAtFrames(10, 0, 10, kRate25, clipKind), ClipAtFrames(11, 15, 10, kRate25, clipKind, 20)});
}

// Three clips end to end: [0, 20), [20, 40), [40, 60).
Track ThreeAdjacent(std::vector<CutTransition> cuts = {}) {
    return MakeTrack(1, TrackKind::Video,
                     {ClipAtFrames(10, 0, 20), ClipAtFrames(11, 20, 20, kRate25, ClipKind::Video, 100),
                      ClipAtFrames(12, 40, 20, kRate25, ClipKind::Video, 200)},
                     cuts);
}

TEST(Track, InsertFitsClipsIntoFreeRoomOnly) {
    struct Case {
        const char* label;
        Clip clip;
        bool inserted;
    };
    Clip zero = ClipAtFrames(20, 10, 1);
    zero.timelineDuration = 0;
    Clip overlap = ClipAtFrames(20, 10, 5);
    overlap.timelineStart -= 1;
    const Case cases[] = {
        {"touching the end of the first clip", ClipAtFrames(20, 10, 5), true},
        {"filling the gap exactly", ClipAtFrames(20, 10, 5), true},
        {"one tick into the first clip", overlap, false},
        {"over the second clip", ClipAtFrames(20, 12, 5), false},
        {"after the last clip", ClipAtFrames(20, 30, 5), true},
        {"of duration 0", zero, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Track track = TwoClips();
        const Track before = track;
        EXPECT_EQ(track.Insert(c.clip), c.inserted);
        if (c.inserted) {
            ASSERT_EQ(track.Clips().size(), 3u);
            EXPECT_EQ(track.FindClip(20)->timelineStart, c.clip.timelineStart);
            ExpectIndexed(track);
        } else {
            EXPECT_TRUE(track.SharesDataWith(before));
        }
    }
}

TEST(Track, InsertBatchMergesAllOrNothing) {
    Track track = TwoClips();
    EXPECT_TRUE(track.InsertBatch({}));
    EXPECT_TRUE(track.InsertBatch({ClipAtFrames(21, 30, 2), ClipAtFrames(20, 10, 5)}));
    EXPECT_EQ(Pieces(track), (std::vector<Piece>{{10, 0, Frames(10)},
                                                 {20, Frames(10), Frames(15)},
                                                 {11, Frames(15), Frames(25)},
                                                 {21, Frames(30), Frames(32)}}));
    ExpectIndexed(track);

    const Track before = track;
    EXPECT_FALSE(track.InsertBatch({ClipAtFrames(30, 40, 5), ClipAtFrames(31, 42, 5)}));
    EXPECT_FALSE(track.InsertBatch({ClipAtFrames(30, 15, 5)}));
    EXPECT_TRUE(track.SharesDataWith(before));
    EXPECT_EQ(Pieces(track), Pieces(before));
}

TEST(Track, OverwriteLeavesHeadAndTailPiecesOfWhatItCovers) {
    struct Case {
        const char* label;
        std::int64_t first;
        std::int64_t count;
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        {"inside one clip",
         3,
         4,
         {{10, 0, Frames(3)},
          {99, Frames(3), Frames(7)},
          {50, Frames(7), Frames(10)},
          {11, Frames(15), Frames(25)}}},
        {"over the end of a clip",
         8,
         4,
         {{10, 0, Frames(8)}, {99, Frames(8), Frames(12)}, {11, Frames(15), Frames(25)}}},
        {"over the start of a clip",
         12,
         5,
         {{10, 0, Frames(10)}, {99, Frames(12), Frames(17)}, {11, Frames(17), Frames(25)}}},
        {"over a whole clip and part of the next",
         0,
         18,
         {{99, 0, Frames(18)}, {11, Frames(18), Frames(25)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Track track = TwoClips();
        track.Overwrite(ClipAtFrames(99, c.first, c.count), 50, kRate25);
        EXPECT_EQ(Pieces(track), c.pieces);
        EXPECT_TRUE(track.CheckInvariants(kRate25));
        ExpectIndexed(track);
    }

    Track track = TwoClips();
    track.Overwrite(ClipAtFrames(99, 3, 4), 50, kRate25);
    EXPECT_EQ(track.FindClip(10)->sourceOut, Frames(3));
    EXPECT_EQ(track.FindClip(50)->sourceIn, Frames(7));
    EXPECT_EQ(track.FindClip(50)->sourceOut, Frames(10));

    Clip empty = ClipAtFrames(99, 3, 4);
    empty.timelineDuration = 0;
    const Track before = track;
    track.Overwrite(empty, 51, kRate25);
    EXPECT_TRUE(track.SharesDataWith(before));
}

TEST(Track, OverwriteTailPlaysOnFromTheCutAndKeepsTheCutAfterIt) {
    Track track = ThreeAdjacent({{70, Frames(20), Frames(4)}});
    {
        Clip& first = *track.FindClip(10);
        first.opacity.SetKey(Frames(16), 40, vy::Interpolation::Linear);
        first.fadeOut = Frames(2);
    }
    track.Overwrite(ClipAtFrames(99, 5, 5), 50, kRate25);
    track.ReanchorTransitions();

    const Clip& tail = *std::as_const(track).FindClip(50);
    EXPECT_EQ(tail.timelineStart, Frames(10));
    ASSERT_EQ(tail.opacity.keys.size(), 1u);
    EXPECT_EQ(tail.opacity.keys[0].time, Frames(6));
    EXPECT_EQ(tail.fadeOut, Frames(2));
    const Clip& head = *std::as_const(track).FindClip(10);
    EXPECT_EQ(head.fadeOut, 0);
    EXPECT_EQ(head.opacity.keys[0].time, Frames(16));

    ASSERT_EQ(track.Transitions().size(), 1u);
    EXPECT_EQ(track.Transitions()[0].outgoingClipId, 50u);
    EXPECT_EQ(track.Transitions()[0].cutPoint, Frames(20));
}

TEST(Track, SplitAtCutsTheClipUnderTheTime) {
    Track track = ThreeAdjacent({{70, Frames(20), Frames(4)}});
    track.FindClip(10)->opacity.SetKey(Frames(12), 20, vy::Interpolation::Linear);

    const Track before = track;
    for (const std::int64_t edge : {std::int64_t{0}, Frames(20), Frames(60), Frames(70)}) {
        EXPECT_EQ(track.SplitAt(edge, 50, kRate25), 0u);
    }
    EXPECT_TRUE(track.SharesDataWith(before));

    EXPECT_EQ(track.SplitAt(Frames(8), 50, kRate25), 50u);
    EXPECT_EQ(Pieces(track), (std::vector<Piece>{{10, 0, Frames(8)},
                                                 {50, Frames(8), Frames(20)},
                                                 {11, Frames(20), Frames(40)},
                                                 {12, Frames(40), Frames(60)}}));
    ExpectIndexed(track);
    const Clip& tail = *std::as_const(track).FindClip(50);
    EXPECT_EQ(tail.sourceIn, Frames(8));
    EXPECT_EQ(tail.sourceOut, Frames(20));
    EXPECT_EQ(tail.opacity.keys.at(0).time, Frames(4));
    EXPECT_EQ(track.Transitions().at(0).outgoingClipId, 50u);
    EXPECT_TRUE(track.CheckInvariants(kRate25));
}

TEST(Track, InsertGapAndInsertAndRipplePushLaterClipsAndCuts) {
    Track track = ThreeAdjacent({{70, Frames(40), Frames(4)}});
    track.InsertAndRipple(ClipAtFrames(99, 30, 5), 50, kRate25);
    EXPECT_EQ(Pieces(track), (std::vector<Piece>{{10, 0, Frames(20)},
                                                 {11, Frames(20), Frames(30)},
                                                 {99, Frames(30), Frames(35)},
                                                 {50, Frames(35), Frames(45)},
                                                 {12, Frames(45), Frames(65)}}));
    ExpectIndexed(track);
    EXPECT_EQ(track.Transitions().at(0).cutPoint, Frames(45));
    EXPECT_EQ(track.Transitions().at(0).outgoingClipId, 50u);

    Track gap = ThreeAdjacent();
    gap.InsertGap(Frames(20), 0, 50, kRate25);
    gap.InsertGap(Frames(20), Frames(3), 50, kRate25);
    EXPECT_EQ(Pieces(gap)[1], (Piece{11, Frames(23), Frames(43)}));
    EXPECT_EQ(gap.Clips().size(), 3u);
}

TEST(Track, ShiftAndRippleDeltasSaturateAtTheTickRange) {
    Track track = TwoClips();
    track.ShiftClips(Frames(15), kMax, 0, true);
    EXPECT_EQ(track.Clips()[1]->timelineStart, kMax);
    EXPECT_EQ(track.Clips()[0]->timelineStart, 0);

    Track shifted = TwoClips();
    shifted.ShiftClips(Frames(15), Frames(2), 0, false);
    EXPECT_EQ(shifted.Clips()[1]->timelineStart, Frames(15));
    shifted.ShiftClips(0, Frames(2), 11, true);
    EXPECT_EQ(Pieces(shifted)[0].start, Frames(2));
    EXPECT_EQ(Pieces(shifted)[1].start, Frames(15));
}

TEST(Track, RemoveAndRippleClosesTheGapAndMovesLaterCuts) {
    Track track = ThreeAdjacent({{70, Frames(40), Frames(4)}});
    EXPECT_FALSE(track.RemoveAndRipple(404));
    EXPECT_TRUE(track.RemoveAndRipple(10));
    EXPECT_EQ(Pieces(track), (std::vector<Piece>{{11, 0, Frames(20)}, {12, Frames(20), Frames(40)}}));
    EXPECT_EQ(track.Transitions().at(0).cutPoint, Frames(20));
    ExpectIndexed(track);

    EXPECT_FALSE(track.Remove(10));
    EXPECT_TRUE(track.Remove(11));
    EXPECT_EQ(Pieces(track), (std::vector<Piece>{{12, Frames(20), Frames(40)}}));
    ExpectIndexed(track);
}

TEST(Track, RemoveSourceClipsTakesOnlyClipsThatPlayTheMedia) {
    std::vector<Clip> clips;
    const ClipKind kinds[] = {ClipKind::Video, ClipKind::Title, ClipKind::Nested, ClipKind::Graphic};
    for (int i = 0; i < 4; ++i) {
        clips.push_back(ClipAtFrames(10 + i, i * 10, 10, kRate25, kinds[i]));
        clips.back().sourceId = 7;
    }
    Track track = MakeTrack(1, TrackKind::Video, clips, {{70, Frames(10), Frames(4)}});
    EXPECT_EQ(track.RemoveSourceClips(8), 0u);
    EXPECT_EQ(track.RemoveSourceClips(7), 2u);
    EXPECT_EQ(Pieces(track),
              (std::vector<Piece>{{11, Frames(10), Frames(20)}, {13, Frames(30), Frames(40)}}));
    EXPECT_TRUE(track.Transitions().empty());
    ExpectIndexed(track);
}

TEST(Track, MoveToRefusesOccupiedOrNegativePlaces) {
    Track track = TwoClips();
    EXPECT_FALSE(track.MoveTo(404, 0));
    EXPECT_FALSE(track.MoveTo(10, -1));
    EXPECT_FALSE(track.MoveTo(10, Frames(6)));
    EXPECT_TRUE(track.MoveTo(10, Frames(5)));
    EXPECT_TRUE(track.MoveTo(10, Frames(30)));
    EXPECT_EQ(Pieces(track),
              (std::vector<Piece>{{11, Frames(15), Frames(25)}, {10, Frames(30), Frames(40)}}));
    ExpectIndexed(track);
}

TEST(Track, TrimHeadKeepsTheFadeInOnTheSameMaterial) {
    struct Case {
        const char* label;
        std::int64_t newStart;
        std::int64_t fadeIn;
        std::int64_t fadeInOffset;
    };
    // A two-second sound clip [1 s, 3 s) from source second 1 with a one-second fade-in; sound is
    // trimmed to the tick.
    const Case cases[] = {
        {"inward by half the fade", kSecond + kSecond / 2, kSecond, kSecond / 2},
        {"past the fade", 2 * kSecond + Frames(1), 0, 0},
        {"outward", Frames(20), kSecond, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Clip clip = ClipAtFrames(10, 25, 50, kRate25, ClipKind::Audio, 25);
        clip.fadeIn = kSecond;
        Track track = MakeTrack(1, TrackKind::Audio, {clip});
        ASSERT_TRUE(track.TrimHead(10, c.newStart, kRate25));
        const Clip& trimmed = *track.Clips()[0];
        EXPECT_EQ(trimmed.timelineStart, c.newStart);
        EXPECT_EQ(trimmed.timelineStart + trimmed.timelineDuration, 3 * kSecond);
        EXPECT_EQ(trimmed.fadeIn, c.fadeIn);
        EXPECT_EQ(trimmed.fadeInOffset, c.fadeInOffset);
        EXPECT_TRUE(track.CheckInvariants(kRate25));
    }
}

TEST(Track, TrimsRefuseNeighboursAndLessThanTheMinimumDuration) {
    Track video = TwoClips();
    EXPECT_FALSE(video.TrimHead(404, 0, kRate25));
    EXPECT_FALSE(video.TrimHead(11, Frames(9), kRate25));
    EXPECT_FALSE(video.TrimHead(11, Frames(25) - Frames(1) + 1, kRate25));
    EXPECT_TRUE(video.TrimHead(11, Frames(24), kRate25));
    EXPECT_FALSE(video.TrimHead(10, -1, kRate25));
    EXPECT_FALSE(video.TrimTail(10, Frames(25), kRate25));
    EXPECT_FALSE(video.TrimTail(10, Frames(1) - 1, kRate25));
    EXPECT_TRUE(video.TrimTail(10, Frames(1), kRate25));

    Track audio = TwoClips(TrackKind::Audio);
    EXPECT_TRUE(audio.TrimHead(11, Frames(25) - 1, kRate25));
    EXPECT_EQ(audio.Clips()[1]->timelineDuration, 1);
    EXPECT_TRUE(audio.TrimTail(10, 1, kRate25));
    EXPECT_EQ(audio.Clips()[0]->timelineDuration, 1);
}

TEST(Track, TrimTailMovesAFadeOutWithTheEnd) {
    Clip clip = ClipAtFrames(10, 0, 50, kRateNtsc);
    clip.fadeOut = Frames(10, kRateNtsc);
    Track track = MakeTrack(1, TrackKind::Video, {clip});
    ASSERT_TRUE(track.TrimTail(10, Frames(30, kRateNtsc), kRateNtsc));
    EXPECT_EQ(track.Clips()[0]->timelineDuration, Frames(30, kRateNtsc));
    EXPECT_EQ(track.Clips()[0]->fadeOut, Frames(10, kRateNtsc));
    EXPECT_EQ(track.Clips()[0]->fadeOutBeyond, 0);

    Clip beyond = clip;
    beyond.fadeOutBeyond = Frames(2, kRateNtsc);
    Track other = MakeTrack(1, TrackKind::Video, {beyond});
    ASSERT_TRUE(other.TrimTail(10, Frames(45, kRateNtsc), kRateNtsc));
    EXPECT_EQ(other.Clips()[0]->fadeOutBeyond, Frames(7, kRateNtsc));
    ASSERT_TRUE(other.TrimTail(10, Frames(40, kRateNtsc), kRateNtsc));
    EXPECT_EQ(other.Clips()[0]->fadeOut, 0);
    EXPECT_EQ(other.Clips()[0]->fadeOutBeyond, 0);
}

TEST(Track, ReanchorFollowsTheCutOrDropsTheTransition) {
    struct Case {
        const char* label;
        std::function<void(Track&)> edit;
        std::vector<std::pair<std::int64_t, std::int64_t>> cutAndDuration;
    };
    const Case cases[] = {
        {"nothing changed", [](Track&) {}, {{Frames(20), Frames(10)}}},
        {"outgoing shortened, incoming moved along",
         [](Track& t) {
             ASSERT_TRUE(t.TrimTail(10, Frames(15), kRate25));
             ASSERT_TRUE(t.MoveTo(11, Frames(15)));
         },
         {{Frames(15), Frames(10)}}},
        {"outgoing shortened alone", [](Track& t) { ASSERT_TRUE(t.TrimTail(10, Frames(15), kRate25)); }, {}},
        {"incoming removed", [](Track& t) { ASSERT_TRUE(t.Remove(11)); }, {}},
        {"centered longer than twice the shorter clip",
         [](Track& t) {
             ASSERT_TRUE(t.TrimHead(11, Frames(37), kRate25));
             ASSERT_TRUE(t.MoveTo(11, Frames(20)));
         },
         {{Frames(20), Frames(6)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Track track = ThreeAdjacent({{70, Frames(20), Frames(10)}});
        c.edit(track);
        track.ReanchorTransitions();
        std::vector<std::pair<std::int64_t, std::int64_t>> kept;
        for (const Transition& t : track.Transitions()) kept.emplace_back(t.cutPoint, t.duration);
        EXPECT_EQ(kept, c.cutAndDuration);
    }

    // An unchanged list stays shared, so re-anchoring every track keeps untouched tracks shared.
    Track track = ThreeAdjacent({{70, Frames(20), Frames(10)}});
    const Track copy = track;
    track.ReanchorTransitions();
    EXPECT_TRUE(track.SharesDataWith(copy));
}

TEST(Track, CutAtFindsTheNearestEdgeWithinTheTolerance) {
    const Track track = TwoClips();
    struct Case {
        const char* label;
        std::int64_t time;
        std::int64_t tolerance;
        std::optional<TrackCut> cut;
    };
    const Case cases[] = {
        {"exactly at an end, no tolerance", Frames(10), 0, TrackCut{Frames(10), 10, 0}},
        {"a tick off, no tolerance", Frames(10) + 1, 0, std::nullopt},
        {"negative tolerance counts as none", Frames(15), -5, TrackCut{Frames(15), 0, 11}},
        {"equal distances favour the earlier edge", Frames(10) + Frames(5) / 2, Frames(5),
         TrackCut{Frames(10), 10, 0}},
        {"at the first start", 3, 3, TrackCut{0, 0, 10}},
        {"far from every edge", Frames(40), Frames(1), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(track.CutAt(c.time, c.tolerance), c.cut);
    }
    const Track joined = ThreeAdjacent();
    EXPECT_EQ(joined.CutAt(Frames(20), 0), (TrackCut{Frames(20), 10, 11}));
}

TEST(Track, AddTransitionChecksTheTrackKindTheCutAndBothSides) {
    struct Case {
        const char* label;
        TrackKind kind;
        std::int64_t cut;
        TransitionType type;
        std::int64_t duration;
        TransitionAlignment alignment;
        bool added;
    };
    const Case cases[] = {
        {"dissolve on a video cut", TrackKind::Video, Frames(20), TransitionType::CrossDissolve, Frames(10),
         TransitionAlignment::Centered, true},
        {"audio crossfade on a video track", TrackKind::Video, Frames(20), TransitionType::ConstantPower,
         Frames(10), TransitionAlignment::Centered, false},
        {"audio crossfade on an audio track", TrackKind::Audio, Frames(20), TransitionType::ConstantGain,
         Frames(10), TransitionAlignment::Centered, true},
        {"dissolve on an audio track", TrackKind::Audio, Frames(20), TransitionType::CrossDissolve,
         Frames(10), TransitionAlignment::Centered, false},
        {"anything on a transcript track", TrackKind::Transcript, Frames(20), TransitionType::CrossDissolve,
         Frames(10), TransitionAlignment::Centered, false},
        {"no clip edge there", TrackKind::Video, Frames(21), TransitionType::CrossDissolve, Frames(10),
         TransitionAlignment::Centered, false},
        {"zero duration", TrackKind::Video, Frames(20), TransitionType::CrossDissolve, 0,
         TransitionAlignment::Centered, false},
        {"centered longer than twice a side", TrackKind::Video, Frames(20), TransitionType::CrossDissolve,
         Frames(42), TransitionAlignment::Centered, false},
        {"start at cut needs the whole incoming clip", TrackKind::Video, Frames(20),
         TransitionType::CrossDissolve, Frames(21), TransitionAlignment::StartAtCut, false},
        {"end at cut on the open end of the last clip", TrackKind::Video, Frames(60),
         TransitionType::CrossDissolve, Frames(20), TransitionAlignment::EndAtCut, true},
        {"an unknown alignment", TrackKind::Video, Frames(20), TransitionType::CrossDissolve, Frames(10),
         static_cast<TransitionAlignment>(7), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ClipKind clipKind = c.kind == TrackKind::Audio        ? ClipKind::Audio
                                  : c.kind == TrackKind::Transcript ? ClipKind::Transcript
                                                                    : ClipKind::Video;
        Track track = MakeTrack(
            1, c.kind,
            {ClipAtFrames(10, 0, 20, kRate25, clipKind), ClipAtFrames(11, 20, 20, kRate25, clipKind),
             ClipAtFrames(12, 40, 20, kRate25, clipKind)});
        EXPECT_EQ(track.CanAddTransition(c.cut, c.type, c.duration, c.alignment), c.added);
        EXPECT_EQ(track.AddTransition(c.cut, c.type, c.duration, c.alignment, 70), c.added);
        EXPECT_EQ(track.Transitions().size(), c.added ? 1u : 0u);
    }

    Track track = ThreeAdjacent();
    ASSERT_TRUE(track.AddTransition(Frames(40), TransitionType::CrossDissolve, Frames(4),
                                    TransitionAlignment::EndAtCut, 71));
    ASSERT_TRUE(track.AddTransition(Frames(20), TransitionType::CrossDissolve, Frames(4),
                                    TransitionAlignment::StartAtCut, 70));
    EXPECT_FALSE(track.AddTransition(Frames(20), TransitionType::CrossDissolve, Frames(2),
                                     TransitionAlignment::Centered, 72));
    ASSERT_EQ(track.Transitions().size(), 2u);
    const Transition& first = track.Transitions()[0];
    EXPECT_EQ(first.id, 70u);
    EXPECT_EQ(first.outgoingClipId, 10u);
    EXPECT_EQ(first.incomingClipId, 11u);
    EXPECT_EQ(first.freezePhase, 0.5);
    EXPECT_EQ(track.Transitions()[1].Start(), Frames(36));
    EXPECT_EQ(track.TransitionAt(Frames(22))->id, 70u);
    EXPECT_EQ(track.TransitionAt(Frames(24)), nullptr);
    EXPECT_EQ(track.TransitionAt(Frames(39))->id, 71u);
    EXPECT_EQ(track.TransitionAt(kMax), nullptr);
    EXPECT_EQ(track.TransitionRange(Frames(21), Frames(37)), (TrackRange{0, 2}));
    EXPECT_EQ(track.TransitionRange(Frames(24), Frames(36)), (TrackRange{1, 1}));

    EXPECT_FALSE(track.AddSmartTransition(Frames(40), "wipe", Frames(4), TransitionAlignment::Centered, 73));
    EXPECT_FALSE(track.RemoveTransition(404));
    EXPECT_TRUE(track.RemoveTransition(70));
    EXPECT_EQ(track.Transitions().at(0).id, 71u);
}

TEST(Track, LookupsByTimeAnswerAroundGaps) {
    const Track track = TwoClips();
    EXPECT_EQ(track.LowerBound(0), 0u);
    EXPECT_EQ(track.LowerBound(1), 1u);
    EXPECT_EQ(track.IndexAt(Frames(10) - 1), 0);
    EXPECT_EQ(track.IndexAt(Frames(10)), -1);
    EXPECT_EQ(track.ClipAt(Frames(20))->id, 11u);
    EXPECT_EQ(track.ClipRange(Frames(5), Frames(16)), (TrackRange{0, 2}));
    EXPECT_EQ(track.ClipRange(Frames(10), Frames(15)), (TrackRange{1, 1}));
    EXPECT_EQ(track.ClipRange(Frames(16), Frames(16)), (TrackRange{0, 0}));
    EXPECT_TRUE(track.IsRangeFree(Frames(10), Frames(5), 0));
    EXPECT_FALSE(track.IsRangeFree(Frames(10), Frames(6), 0));
    EXPECT_TRUE(track.IsRangeFree(Frames(10), Frames(6), 11));
    EXPECT_FALSE(track.IsRangeFree(Frames(10), 0, 0));

    using Gap = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(track.BoundedGapAt(Frames(12)), (Gap{Frames(10), Frames(15)}));
    EXPECT_EQ(track.BoundedGapAt(Frames(30)), std::nullopt);
    EXPECT_EQ(track.BoundedGapAt(Frames(5)), std::nullopt);
    EXPECT_EQ(track.BoundedGapAt(-1), std::nullopt);
    const Track later = MakeTrack(1, TrackKind::Video, {ClipAtFrames(10, 5, 5)});
    EXPECT_EQ(later.BoundedGapAt(0), (Gap{0, Frames(5)}));

    EXPECT_EQ(track.AdjacentEdge(Frames(5), true), Frames(10));
    EXPECT_EQ(track.AdjacentEdge(Frames(10), true), Frames(15));
    EXPECT_EQ(track.AdjacentEdge(Frames(25), true), std::nullopt);
    EXPECT_EQ(track.AdjacentEdge(Frames(20), false), Frames(15));
    EXPECT_EQ(track.AdjacentEdge(Frames(12), false), Frames(10));
    EXPECT_EQ(track.AdjacentEdge(0, false), std::nullopt);

    EXPECT_EQ(track.ClipsFrom(Frames(10), true), (std::vector<std::uint64_t>{11}));
    EXPECT_EQ(track.ClipsFrom(Frames(15), false), (std::vector<std::uint64_t>{10, 11}));
    std::vector<std::int64_t> edges{-1};
    track.CollectEdges(edges);
    EXPECT_EQ(edges, (std::vector<std::int64_t>{-1, 0, Frames(10), Frames(15), Frames(25)}));
}

TEST(Track, CheckInvariantsNamesEachBrokenRule) {
    struct Case {
        const char* label;
        std::function<void(Clip&)> damage;
    };
    const Case cases[] = {
        {"zero duration", [](Clip& c) { c.timelineDuration = 0; }},
        {"negative start", [](Clip& c) { c.timelineStart = -Frames(1); }},
        {"end past the tick range", [](Clip& c) { c.timelineStart = kMax - 1; }},
        {"empty source", [](Clip& c) { c.sourceOut = c.sourceIn; }},
        {"negative fade", [](Clip& c) { c.fadeOutBeyond = -1; }},
        {"fades that cross", [](Clip& c) { c.fadeIn = c.fadeOut = Frames(6); }},
        {"zero rate",
         [](Clip& c) {
             c.rate = {0, 1};
         }},
        {"duration off the source", [](Clip& c) { c.timelineDuration -= 1; }},
        {"overlapping its neighbour", [](Clip& c) { c.timelineStart = Frames(9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Clip> clips{ClipAtFrames(10, 0, 10), ClipAtFrames(11, 15, 10)};
        c.damage(clips[1]);
        EXPECT_FALSE(MakeTrack(1, TrackKind::Video, clips).CheckInvariants(kRate25));
    }
    EXPECT_TRUE(TwoClips().CheckInvariants(kRate25));
    EXPECT_TRUE(Track(1, TrackKind::Video, L"Empty").CheckInvariants(kRate25));

    Track unindexed(1, TrackKind::Video, L"V");
    unindexed.MutableData().clips->push_back(std::make_shared<Clip>(ClipAtFrames(10, 0, 10)));
    EXPECT_FALSE(unindexed.CheckInvariants(kRate25));
}

TEST(Track, CopiesShareEveryLevelUntilItIsWritten) {
    const Track original = ThreeAdjacent({{70, Frames(20), Frames(4)}});
    Track copy = original;
    EXPECT_TRUE(copy.SharesDataWith(original));
    EXPECT_NE(std::as_const(copy).FindClip(11), nullptr);
    EXPECT_EQ(std::as_const(copy).ClipAt(Frames(25))->id, 11u);
    EXPECT_TRUE(copy.SharesDataWith(original));

    copy.FindClip(11)->name = L"Changed";
    EXPECT_FALSE(copy.SharesDataWith(original));
    EXPECT_NE(copy->clips, original->clips);
    EXPECT_EQ(copy->clipIndex, original->clipIndex);
    EXPECT_EQ(copy->transitions, original->transitions);
    EXPECT_EQ(copy.Clips()[0], original.Clips()[0]);
    EXPECT_NE(copy.Clips()[1], original.Clips()[1]);
    EXPECT_EQ(copy.Clips()[2], original.Clips()[2]);
    EXPECT_TRUE(original.Clips()[1]->name.empty());

    Track other = original;
    other.FindTransition(70)->duration = Frames(2);
    EXPECT_EQ(other->clips, original->clips);
    EXPECT_NE(other->transitions, original->transitions);
    EXPECT_EQ(original.Transitions()[0].duration, Frames(4));
}

}  // namespace
