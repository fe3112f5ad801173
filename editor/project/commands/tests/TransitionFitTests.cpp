#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/project/commands/TransitionFit.h"
#include "editor/project/commands/tests/CommandTesting.h"

namespace kvr::project::commands {
namespace {

using testing::ClipAtFrames;
using testing::Frames;
using testing::kSecond;
using L = TransitionFitLimit;

constexpr std::int64_t kNone = -1;  // in a case: no clip, or an unbounded length

std::int64_t FramesOrUnbounded(std::int64_t frames) {
    return frames == kNone ? kUnboundedTicks : Frames(frames);
}

// Clips whose media run a chosen number of frames past their ends, on the fixture's V1 and A1.
struct CutFixture : testing::SequenceFixture {
    // A clip on [first, first + count) playing from sourceFrame; its media lasts `tail` frames past the
    // clip's Out point, or is a still image when tail is kNone.
    std::uint64_t Place(std::uint64_t track, ClipKind kind, std::int64_t first, std::int64_t count,
                        std::int64_t sourceFrame, std::int64_t tail, std::uint64_t link = 0) {
        MediaItem item = testing::MovieMedia("/m/" + std::to_string(project.data().idCounter + 1) + ".mov");
        item.stillImage = tail == kNone;
        item.duration = Frames(sourceFrame + count + (tail == kNone ? 0 : tail));
        item.videoDuration = item.duration;
        const std::uint64_t mediaId = project.AddMedia(item, 0)->id;
        Clip clip = ClipAtFrames(project.TakeId(), first, count, testing::kRate25, kind, sourceFrame);
        clip.sourceId = mediaId;
        clip.linkGroupId = link;
        EXPECT_TRUE(project.FindSequence(sequence)->FindTrack(track)->Insert(clip));
        return clip.id;
    }
    const Track& Get(std::uint64_t track) { return *Seq().FindTrack(track); }
    TransitionFit Fit(std::uint64_t track, std::int64_t cut, TransitionType type, std::int64_t duration,
                      TransitionAlignment alignment, std::uint64_t ignored = 0) {
        return EvaluateTransitionFit(project, Seq(), Get(track), cut, type, duration, alignment, ignored);
    }
};

TEST(TransitionFitTest, LimitsFollowAlignmentClipLengthsAndMediaHandles) {
    using A = TransitionAlignment;
    struct Case {
        const char* label;
        A alignment;
        std::int64_t outgoing;  // frames before the cut; kNone = no clip
        std::int64_t incoming;  // frames after the cut
        std::int64_t tail;      // outgoing media past its Out point; kNone = a still
        std::int64_t head;      // incoming media before its In point; kNone = a still
        std::int64_t duration;
        bool fits;
        std::int64_t handleMax;  // frames; kNone = unbounded
        L limit;
        std::int64_t clipMax;
        bool beyond;
    };
    const Case cases[] = {
        {"centered over a short incoming clip", A::Centered, 75, 12, 250, 250, 50, false, 24,
         L::IncomingClipTooShort, 24, false},
        {"centered with the incoming media starting at its In point", A::Centered, 75, 75, 250, 0, 50, true,
         0, L::IncomingHandleExhausted, 150, true},
        {"centered with a still coming in", A::Centered, 75, 75, 250, kNone, 50, true, 150,
         L::OutgoingClipTooShort, 150, false},
        {"centered between two stills", A::Centered, 75, 75, kNone, kNone, 50, true, 150,
         L::OutgoingClipTooShort, 150, false},
        {"centered with a short tail", A::Centered, 75, 75, 10, 250, 30, true, 20, L::OutgoingHandleExhausted,
         150, true},
        {"start at cut with only an outgoing clip", A::StartAtCut, 75, kNone, 10, 0, 50, true, 10,
         L::OutgoingHandleExhausted, kNone, true},
        {"start at cut longer than the incoming clip", A::StartAtCut, 75, 30, 40, 0, 35, false, 30,
         L::IncomingClipTooShort, 30, false},
        {"start at cut beyond the outgoing media", A::StartAtCut, 75, 75, 10, 0, 20, true, 10,
         L::OutgoingHandleExhausted, 75, true},
        {"start at cut within everything", A::StartAtCut, 75, 75, 100, 0, 20, true, 75,
         L::IncomingClipTooShort, 75, false},
        {"end at cut longer than the outgoing clip", A::EndAtCut, 20, 75, 0, 5, 25, false, 5,
         L::OutgoingClipTooShort, 20, false},
        {"end at cut within everything", A::EndAtCut, 75, 75, 0, 100, 25, true, 75, L::OutgoingClipTooShort,
         75, false},
        {"end at cut with only an incoming clip", A::EndAtCut, kNone, 75, 0, 30, 25, true, 30,
         L::IncomingHandleExhausted, kNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CutFixture f;
        const std::int64_t cut = c.outgoing == kNone ? 0 : c.outgoing;
        if (c.outgoing != kNone) f.Place(f.v1, ClipKind::Video, 0, c.outgoing, 25, c.tail);
        if (c.incoming != kNone)
            f.Place(f.v1, ClipKind::Video, cut, c.incoming, c.head == kNone ? 0 : c.head,
                    c.head == kNone ? kNone : 300);
        const TransitionFit fit =
            f.Fit(f.v1, Frames(cut), TransitionType::CrossDissolve, Frames(c.duration), c.alignment);
        EXPECT_EQ(fit, (TransitionFit{c.fits, FramesOrUnbounded(c.handleMax), c.limit,
                                      FramesOrUnbounded(c.clipMax), c.beyond}));
    }
}

TEST(TransitionFitTest, RefusalsComeInOrderBeforeAnythingIsMeasured) {
    CutFixture f;
    f.Place(f.v1, ClipKind::Video, 0, 50, 0, 100);
    f.Place(f.v1, ClipKind::Video, 50, 50, 50, 100);
    f.Place(f.a1, ClipKind::Audio, 0, 50, 0, 100);
    f.Place(f.a1, ClipKind::Audio, 50, 50, 50, 100);
    Sequence& s = *f.project.FindSequence(f.sequence);
    ASSERT_TRUE(s.FindTrack(f.v1)->AddTransition(Frames(50), TransitionType::CrossDissolve, Frames(10),
                                                 TransitionAlignment::Centered, 900));
    Track* locked = command_detail::AppendTrack(f.project, s, TrackKind::Video);
    locked->MutableData().locked = true;
    const std::uint64_t lockedId = (*locked)->id;

    struct Case {
        const char* label;
        std::uint64_t track;
        std::int64_t cut;
        TransitionType type;
        std::int64_t duration;
        std::uint64_t ignored;
        L limit;
    };
    const Case cases[] = {
        {"a zero duration before the lock", lockedId, 0, TransitionType::CrossDissolve, 0, 0,
         L::InvalidDuration},
        {"a locked track without a cut", lockedId, 7, TransitionType::CrossDissolve, kSecond, 0,
         L::LockedTrack},
        {"a crossfade on a video track", f.v1, Frames(50), TransitionType::ConstantGain, kSecond, 0,
         L::WrongTrackDomain},
        {"a dissolve on an audio track", f.a1, Frames(50), TransitionType::CrossDissolve, kSecond, 0,
         L::WrongTrackDomain},
        {"a time inside a clip", f.v1, Frames(20), TransitionType::CrossDissolve, kSecond, 0, L::NoEditPoint},
        {"a cut holding a transition", f.v1, Frames(50), TransitionType::WipeLeft, kSecond, 0,
         L::OccupiedEditPoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TransitionFit fit =
            f.Fit(c.track, c.cut, c.type, c.duration, TransitionAlignment::Centered, c.ignored);
        EXPECT_EQ(fit, (TransitionFit{false, 0, c.limit, 0, false}));
    }
    EXPECT_TRUE(
        f.Fit(f.v1, Frames(50), TransitionType::WipeLeft, kSecond, TransitionAlignment::Centered, 900).fits);
    EXPECT_TRUE(
        f.Fit(f.a1, Frames(50), TransitionType::ConstantGain, kSecond, TransitionAlignment::Centered).fits);
}

TEST(TransitionFitTest, CodesAndMessagesAreVerbatim) {
    struct Case {
        L limit;
        const char* code;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L::None, "transition_fit_rejected", L""},
        {L::InvalidDuration, "invalid_transition_duration", L"Transition duration must be greater than zero"},
        {L::LockedTrack, "locked_track", L"The track is locked"},
        {L::WrongTrackDomain, "wrong_track_domain", L"This transition belongs on a different track type"},
        {L::NoEditPoint, "no_edit_point", L"There is no edit point here"},
        {L::OccupiedEditPoint, "occupied_edit_point", L"This edit point already has a transition"},
        {L::OutgoingClipTooShort, "outgoing_clip_too_short",
         L"The outgoing clip is too short before the edit point"},
        {L::IncomingClipTooShort, "incoming_clip_too_short",
         L"The incoming clip is too short after the edit point"},
        {L::OutgoingHandleExhausted, "outgoing_handle_exhausted",
         L"The outgoing clip has no more source after its Out point"},
        {L::IncomingHandleExhausted, "incoming_handle_exhausted",
         L"The incoming clip has no more source before its In point"},
        {static_cast<L>(10), "transition_fit_rejected", L"The transition does not fit at this edit point"},
        {static_cast<L>(-3), "transition_fit_rejected", L"The transition does not fit at this edit point"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransitionFitCode(c.limit), c.code);
        EXPECT_EQ(TransitionFitMessage(c.limit), c.message);
    }
}

TEST(TransitionFitTest, HandlesAreUnboundedForGeneratedPicturesAndZeroForAnEmptyNest) {
    CutFixture f;
    Clip title = ClipAtFrames(1, 0, 25, testing::kRate25, ClipKind::Title);
    EXPECT_EQ(TransitionHandle(f.project, title, true), kUnboundedTicks);
    Clip nested = ClipAtFrames(2, 0, 25, testing::kRate25, ClipKind::Nested);
    nested.sourceId = 424242;
    EXPECT_EQ(TransitionHandle(f.project, nested, false), 0);
    nested.sourceId =
        f.project.CreateSequence(L"Empty", {25, 1}, 640, 360, 48000, SequenceKind::Timeline, 0)->id;
    EXPECT_EQ(TransitionHandle(f.project, nested, true), 0);
    Clip movie = ClipAtFrames(3, 0, 25, testing::kRate25, ClipKind::Video, 10);
    movie.sourceId = f.media;
    EXPECT_EQ(TransitionHandle(f.project, movie, true), Frames(10));
    EXPECT_EQ(TransitionHandle(f.project, movie, false), 10 * kSecond - Frames(35));
}

TEST(TransitionFitTest, AddingEvaluatesTheFrameAtTheTimeOnTargetedTracksAndLinkedAudio) {
    CutFixture f;
    f.Place(f.v1, ClipKind::Video, 0, 75, 0, 100, 50);
    f.Place(f.v1, ClipKind::Video, 75, 75, 100, 100, 51);
    f.Place(f.a1, ClipKind::Audio, 0, 75, 0, 100, 50);
    // The linked audio clip coming in has no media before its In point.
    f.Place(f.a1, ClipKind::Audio, 75, 75, 0, 100, 51);
    const Sequence& s = f.Seq();
    const auto add = [&](std::uint64_t track, std::int64_t time, TransitionType type,
                         TransitionAlignment alignment) {
        return EvaluateAddTransitionFit(f.project, s, track, time, type, Frames(20), alignment);
    };
    const TransitionFit unlimited{true, kUnboundedTicks, L::None, kUnboundedTicks, false};

    EXPECT_EQ(LinkedAudioTracksAtCut(s, *s.FindTrack(f.v1), Frames(75)), std::vector<std::uint64_t>{f.a1});
    EXPECT_EQ(add(f.v1, Frames(76) - 1, TransitionType::CrossDissolve, TransitionAlignment::StartAtCut),
              unlimited);
    EXPECT_EQ(add(0, Frames(76) - 1, TransitionType::CrossDissolve, TransitionAlignment::StartAtCut),
              unlimited);
    EXPECT_EQ(add(f.v1, Frames(75), TransitionType::CrossDissolve, TransitionAlignment::Centered),
              (TransitionFit{true, kUnboundedTicks, L::None, kUnboundedTicks, true}));
    EXPECT_EQ(add(f.v1, Frames(74), TransitionType::CrossDissolve, TransitionAlignment::StartAtCut).limit,
              L::NoEditPoint);
    EXPECT_EQ(add(f.v1, Frames(75), TransitionType::ConstantPower, TransitionAlignment::Centered).limit,
              L::WrongTrackDomain);
    EXPECT_EQ(EvaluateAddTransitionFit(f.project, s, f.v1, Frames(75), TransitionType::CrossDissolve, 0,
                                       TransitionAlignment::StartAtCut)
                  .fits,
              true);

    // A crossfade that the linked audio cannot carry refuses the picture transition too.
    Sequence& live = *f.project.FindSequence(f.sequence);
    live.FindTrack(f.a1)->FindClip(live.FindTrack(f.a1)->Clips()[1]->id)->timelineDuration = Frames(5);
    live.FindTrack(f.a1)->FindClip(live.FindTrack(f.a1)->Clips()[1]->id)->sourceOut = Frames(5);
    EXPECT_EQ(EvaluateAddTransitionFit(f.project, f.Seq(), f.v1, Frames(75), TransitionType::CrossDissolve,
                                       Frames(20), TransitionAlignment::StartAtCut),
              (TransitionFit{false, Frames(5), L::IncomingClipTooShort, Frames(5), false}));
    // An audio cut that already has a transition is not evaluated.
    ASSERT_TRUE(live.FindTrack(f.a1)->AddTransition(Frames(75), TransitionType::ConstantGain, Frames(2),
                                                    TransitionAlignment::StartAtCut, 990));
    EXPECT_TRUE(EvaluateAddTransitionFit(f.project, f.Seq(), f.v1, Frames(75), TransitionType::CrossDissolve,
                                         Frames(20), TransitionAlignment::StartAtCut)
                    .fits);

    for (Track* track : live.AllTracks()) track->MutableData().targeted = false;
    EXPECT_EQ(EvaluateAddTransitionFit(f.project, f.Seq(), 0, Frames(75), TransitionType::CrossDissolve,
                                       Frames(20), TransitionAlignment::StartAtCut),
              (TransitionFit{false, 0, L::NoEditPoint, 0, false}));
}

TEST(TransitionFitTest, AutoCrossfadeGoesWhereTheMovedClipOverlapsOneEdge) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::int64_t, std::int64_t>> others;  // seconds, start and end
        std::int64_t start;
        std::int64_t duration;
        AutoCrossfadePlan plan;
    };
    const AutoCrossfadePlan none;
    const Case cases[] = {
        {"over the tail of a clip",
         {{8, 12}},
         10,
         4,
         {10 * kSecond, 2 * kSecond, TransitionAlignment::StartAtCut}},
        {"over the head of a clip",
         {{12, 20}},
         10,
         4,
         {14 * kSecond, 2 * kSecond, TransitionAlignment::EndAtCut}},
        {"over two clips", {{8, 12}, {12, 20}}, 10, 4, none},
        {"inside a clip", {{8, 20}}, 10, 4, none},
        {"around a clip", {{11, 12}}, 10, 4, none},
        {"over nothing", {{0, 5}}, 10, 4, none},
        {"with no length", {{8, 12}}, 10, 0, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Clip> clips;
        std::uint64_t id = 10;
        for (const auto& [s, e] : c.others) clips.push_back(ClipAtFrames(id++, s * 25, (e - s) * 25));
        const Track track = testing::MakeTrack(1, TrackKind::Audio, clips);
        EXPECT_EQ(PlanAutoCrossfade(track, 99, c.start * kSecond, c.duration * kSecond), c.plan);
    }
    const Track lone = testing::MakeTrack(1, TrackKind::Audio, {ClipAtFrames(10, 0, 25)});
    EXPECT_EQ(PlanAutoCrossfade(lone, 99, std::numeric_limits<std::int64_t>::max() - 5, kSecond), none);
}

}  // namespace
}  // namespace kvr::project::commands
