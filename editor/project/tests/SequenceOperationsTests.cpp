#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "editor/project/Sequence.h"
#include "editor/project/tests/ProjectTesting.h"

namespace {

using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::Effect;
using kvr::project::EffectType;
using kvr::project::Marker;
using kvr::project::Sequence;
using kvr::project::SequenceSettings;
using kvr::project::Track;
using kvr::project::TrackKind;
using kvr::project::TransitionAlignment;
using kvr::project::TransitionType;
using kvr::project::testing::ClipAtFrames;
using kvr::project::testing::Frames;
using kvr::project::testing::kRate25;
using kvr::project::testing::kRateNtsc;
using kvr::project::testing::MakeSequence;
using kvr::project::testing::MakeTrack;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

Clip Linked(Clip clip, std::uint64_t link, std::uint64_t group = 0) {
    clip.linkGroupId = link;
    clip.groupId = group;
    return clip;
}

// V1 [0, 10) [20, 30); V2 [5, 15); T1 transcript [0, 40); A1 [0, 10) linked to the first video clip.
Sequence Fixture(const vy::Rational& rate = kRate25) {
    return MakeSequence(
        1,
        {{MakeTrack(11, TrackKind::Video,
                    {Linked(ClipAtFrames(100, 0, 10, rate), 7, 9), ClipAtFrames(101, 20, 10, rate)}),
          MakeTrack(12, TrackKind::Video, {Linked(ClipAtFrames(102, 5, 10, rate), 0, 9)})},
         {MakeTrack(13, TrackKind::Audio, {Linked(ClipAtFrames(103, 0, 10, rate, ClipKind::Audio), 7)})},
         {MakeTrack(14, TrackKind::Transcript, {ClipAtFrames(104, 0, 40, rate, ClipKind::Transcript)})}},
        rate);
}

TEST(SequenceOperations, TracksAndClipsAreFoundInTheFixedOrder) {
    Sequence sequence = Fixture();
    std::vector<std::uint64_t> order;
    for (const Track* track : std::as_const(sequence).AllTracks()) order.push_back((*track)->id);
    EXPECT_EQ(order, (std::vector<std::uint64_t>{11, 12, 14, 13}));

    EXPECT_EQ((*sequence.FindTrack(13))->kind, TrackKind::Audio);
    EXPECT_EQ(std::as_const(sequence).FindTrack(99), nullptr);
    EXPECT_EQ((*std::as_const(sequence).FindTrackOfClip(102))->id, 12u);
    EXPECT_EQ(std::as_const(sequence).FindClip(104)->kind, ClipKind::Transcript);
    EXPECT_EQ(std::as_const(sequence).FindClip(999), nullptr);
    EXPECT_EQ(sequence.IndexInKind(12), 1);
    EXPECT_EQ(sequence.IndexInKind(13), 0);
    EXPECT_EQ(sequence.IndexInKind(99), -1);
    EXPECT_EQ(std::as_const(sequence).TracksOfKind(static_cast<TrackKind>(9)).size(), 2u);
    EXPECT_EQ(sequence.CompositeOrder().size(), 2u);

    const Sequence before = sequence;
    Track& added = sequence.AddAudioTrack(15, L"A2");
    EXPECT_EQ(added->kind, TrackKind::Audio);
    EXPECT_TRUE(added->targeted);
    EXPECT_EQ(sequence.IndexInKind(15), 1);
    EXPECT_EQ(before->audioTracks.size(), 1u);
    EXPECT_EQ(sequence.AddVideoTrack(16, L"V3")->kind, TrackKind::Video);
    EXPECT_EQ(sequence.AddTranscriptTrack(17, L"T2")->kind, TrackKind::Transcript);
}

TEST(SequenceOperations, EditingOneClipCopiesOnlyItsTrack) {
    const Sequence original = Fixture();
    Sequence copy = original;
    copy.FindClip(101)->name = L"Edited";
    EXPECT_FALSE(copy.SharesDataWith(original));
    EXPECT_FALSE(copy->videoTracks[0].SharesDataWith(original->videoTracks[0]));
    EXPECT_TRUE(copy->videoTracks[1].SharesDataWith(original->videoTracks[1]));
    EXPECT_TRUE(copy->audioTracks[0].SharesDataWith(original->audioTracks[0]));
    EXPECT_EQ(copy->videoTracks[0].Clips()[0], original->videoTracks[0].Clips()[0]);
    EXPECT_EQ(copy->markers, original->markers);
    EXPECT_TRUE(original.FindClip(101)->name.empty());

    copy.EnsureUniqueMarkers();
    EXPECT_NE(copy->markers, original->markers);
    copy.EnsureUniqueTranscriptGroups();
    EXPECT_NE(copy->transcriptGroups, original->transcriptGroups);
}

TEST(SequenceOperations, LinkedClipsStartWithTheClipAndFollowLinksAndGroups) {
    const Sequence sequence = Fixture();
    EXPECT_EQ(sequence.LinkedClips(100), (std::vector<std::uint64_t>{100, 102, 103}));
    EXPECT_EQ(sequence.LinkedClips(103), (std::vector<std::uint64_t>{103, 100}));
    EXPECT_EQ(sequence.LinkedClips(101), (std::vector<std::uint64_t>{101}));
    EXPECT_TRUE(sequence.LinkedClips(999).empty());
}

TEST(SequenceOperations, DurationLeavesOutTranscriptTracksAndViewExtentCountsThem) {
    const Sequence sequence = Fixture();
    EXPECT_EQ(sequence.Duration(), Frames(30));
    EXPECT_EQ(sequence.ViewExtent(), Frames(40));
    EXPECT_EQ(Sequence().Duration(), 0);
}

TEST(SequenceOperations, EditPointsAndAdjacentEdits) {
    Sequence sequence = Fixture();
    EXPECT_EQ(Sequence().EditPoints(false), (std::vector<std::int64_t>{0}));
    EXPECT_EQ(sequence.EditPoints(false), (std::vector<std::int64_t>{0, Frames(5), Frames(10), Frames(15),
                                                                     Frames(20), Frames(30), Frames(40)}));
    sequence.FindTrack(12)->MutableData().targeted = false;
    sequence.FindTrack(14)->MutableData().targeted = false;
    EXPECT_EQ(sequence.EditPoints(true), (std::vector<std::int64_t>{0, Frames(10), Frames(20), Frames(30)}));

    struct Case {
        const char* label;
        std::int64_t time;
        bool forward;
        bool targetedOnly;
        std::optional<std::int64_t> edit;
    };
    const Sequence later =
        MakeSequence(2, {{MakeTrack(11, TrackKind::Video, {ClipAtFrames(100, 10, 10)})}, {}, {}});
    const Case cases[] = {
        {"forward to the nearest edge", Frames(6), true, false, Frames(10)},
        {"forward among targeted tracks", Frames(11), true, true, Frames(20)},
        {"forward past every clip", Frames(40), true, false, std::nullopt},
        {"backward to the nearest edge", Frames(12), false, false, Frames(10)},
        {"backward from 0", 0, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(sequence.AdjacentEdit(c.time, c.forward, c.targetedOnly), c.edit);
    }
    EXPECT_EQ(later.AdjacentEdit(Frames(5), false, false), 0);
    EXPECT_EQ(later.AdjacentEdit(-5, false, false), std::nullopt);
}

TEST(SequenceOperations, SnapPrefersClipEdgesThenPlayheadThenStartThenMarkers) {
    struct Case {
        const char* label;
        std::int64_t playhead;
        std::vector<std::int64_t> markers;
        std::int64_t time;
        std::int64_t tolerance;
        std::uint64_t ignore;
        std::int64_t snapped;
    };
    // One clip [40, 60) frames.
    const Case cases[] = {
        {"clip edge and playhead at equal distance", Frames(36), {}, Frames(38), Frames(3), 0, Frames(40)},
        {"start and playhead at equal distance", Frames(4), {}, Frames(2), Frames(3), 0, Frames(4)},
        {"candidate exactly at the tolerance", Frames(100), {}, Frames(37), Frames(3), 0, Frames(40)},
        {"candidate one tick beyond",
         Frames(100),
         {},
         Frames(40) - Frames(3) - 1,
         Frames(3),
         0,
         Frames(40) - Frames(3) - 1},
        {"nearer end beats the start", Frames(100), {}, Frames(59), Frames(30), 0, Frames(60)},
        {"ignored clip leaves the marker", Frames(100), {Frames(41)}, Frames(40), Frames(3), 100, Frames(41)},
        {"marker nearer than the playhead",
         Frames(90),
         {Frames(80), Frames(86)},
         Frames(85),
         Frames(10),
         0,
         Frames(86)},
        {"negative tolerance never moves", Frames(100), {}, Frames(40) + 1, -4, 0, Frames(40) + 1},
        {"unbounded tolerance saturates", Frames(1000), {}, kMax - 5, kMax, 0, Frames(1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Sequence sequence =
            MakeSequence(1, {{MakeTrack(11, TrackKind::Video, {ClipAtFrames(100, 40, 20)})}, {}, {}});
        sequence.MutableData().playhead = c.playhead;
        for (const std::int64_t time : c.markers) {
            Marker marker;
            marker.time = time;
            sequence.MutableData().markers->push_back(marker);
        }
        EXPECT_EQ(sequence.Snap(c.time, c.tolerance, c.ignore), c.snapped);
    }
}

TEST(SequenceOperations, DropBondsClearsIdsThatOnlyOneClipCarries) {
    Sequence sequence = Fixture();
    const Sequence untouched = sequence;
    kvr::project::DropBondsWithOneMember(sequence);
    EXPECT_TRUE(sequence->audioTracks[0].SharesDataWith(untouched->audioTracks[0]));
    EXPECT_EQ(sequence.FindClip(100)->linkGroupId, 7u);

    ASSERT_TRUE(sequence.FindTrack(13)->Remove(103));
    kvr::project::DropBondsWithOneMember(sequence);
    EXPECT_EQ(std::as_const(sequence).FindClip(100)->linkGroupId, 0u);
    EXPECT_EQ(std::as_const(sequence).FindClip(100)->groupId, 9u);
    EXPECT_EQ(std::as_const(sequence).FindClip(102)->groupId, 9u);
    EXPECT_TRUE(sequence->videoTracks[1].SharesDataWith(untouched->videoTracks[1]));
}

TEST(SequenceOperations, CheckInvariantsRefusesInconsistentSequences) {
    struct Case {
        const char* label;
        std::function<void(Sequence&)> damage;
    };
    const auto addEffect = [](std::uint64_t clipId, std::uint64_t effectId, EffectType type) {
        return [=](Sequence& s) {
            Effect effect;
            effect.id = effectId;
            effect.type = type;
            s.FindClip(clipId)->effects.push_back(effect);
        };
    };
    const Case cases[] = {
        {"in point after out point",
         [](Sequence& s) {
             s.MutableData().inPoint = Frames(5);
             s.MutableData().outPoint = Frames(5);
         }},
        {"negative in point", [](Sequence& s) { s.MutableData().inPoint = -1; }},
        {"a clip and an effect share an id", addEffect(101, 100, EffectType::Transform)},
        {"a sound effect on a picture clip", addEffect(101, 500, EffectType::Denoise)},
        {"a picture effect on an audio clip", addEffect(103, 500, EffectType::Transform)},
        {"an effect on a transcript clip", addEffect(104, 500, EffectType::Transform)},
        {"an audio clip on a video track",
         [](Sequence& s) {
             ASSERT_TRUE(s.FindTrack(11)->Insert(ClipAtFrames(200, 40, 5, kRate25, ClipKind::Audio)));
         }},
        {"a track id repeated", [](Sequence& s) { s.AddAudioTrack(12, L"Again"); }},
        {"a clip that breaks its track", [](Sequence& s) { s.FindClip(101)->sourceOut = 0; }},
        {"a dissolve on an audio track",
         [](Sequence& s) {
             Track& audio = *s.FindTrack(13);
             ASSERT_TRUE(audio.Insert(ClipAtFrames(201, 10, 10, kRate25, ClipKind::Audio)));
             kvr::project::Transition dissolve =
                 kvr::project::MakeTransition(TransitionType::CrossDissolve, 300);
             dissolve.cutPoint = Frames(10);
             dissolve.duration = Frames(2);
             dissolve.outgoingClipId = 103;
             dissolve.incomingClipId = 201;
             audio.MutableData().transitions->push_back(dissolve);
         }},
        {"a transition whose clip is too short",
         [](Sequence& s) {
             Track& video = *s.FindTrack(11);
             ASSERT_TRUE(video.AddTransition(Frames(10), TransitionType::CrossDissolve, Frames(4),
                                             TransitionAlignment::EndAtCut, 300));
             video.FindTransition(300)->duration = Frames(11);
         }},
    };
    ASSERT_TRUE(Fixture().CheckInvariants());
    ASSERT_TRUE(Fixture(kRateNtsc).CheckInvariants());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Sequence sequence = Fixture();
        c.damage(sequence);
        EXPECT_FALSE(sequence.CheckInvariants());
    }
}

TEST(SequenceOperations, SettingsCompareRatesAsRatiosWithoutOverflow) {
    struct Case {
        const char* label;
        vy::Rational a;
        vy::Rational b;
        bool equal;
    };
    constexpr std::int64_t kBig = std::int64_t{1} << 62;
    const Case cases[] = {
        {"30/1 and 60/2", {30, 1}, {60, 2}, true},
        {"30000/1001 and 30/1", {30000, 1001}, {30, 1}, false},
        {"products that wrap to the same 64 bits", {kBig, 5}, {kBig, 1}, false},
        {"large equal ratios", {kBig, 2}, {kBig / 2, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SequenceSettings first;
        SequenceSettings second;
        first.frameRate = c.a;
        second.frameRate = c.b;
        EXPECT_EQ(first == second, c.equal);
        first = second = SequenceSettings{};
        first.pixelAspect = c.a;
        second.pixelAspect = c.b;
        EXPECT_EQ(first == second, c.equal);
    }
    SequenceSettings named;
    named.name = L"A";
    EXPECT_FALSE(named == SequenceSettings{});
    SequenceSettings divided;
    divided.pausedDivisor = 2;
    EXPECT_FALSE(divided == SequenceSettings{});

    Sequence sequence = Fixture();
    SequenceSettings settings;
    settings.name = L"Cut";
    settings.frameRate = kRateNtsc;
    settings.width = 1280;
    settings.sampleRate = 44100;
    sequence.ApplySettings(settings);
    EXPECT_TRUE(sequence.Settings() == settings);
}

TEST(SequenceOperations, ActiveTrackNeedsAnUnlockedTrackOfTheKind) {
    struct Case {
        const char* label;
        std::function<void(Sequence::Data&)> setup;
        std::optional<std::uint64_t> video;
    };
    const Case cases[] = {
        {"an unlocked video track", [](Sequence::Data& d) { d.activeVideoTrack = 12; }, 12},
        {"a locked video track",
         [](Sequence::Data& d) {
             d.activeVideoTrack = 12;
             d.videoTracks[1].MutableData().locked = true;
         },
         std::nullopt},
        {"an id that names no track", [](Sequence::Data& d) { d.activeVideoTrack = 99; }, std::nullopt},
        {"an id that names an audio track", [](Sequence::Data& d) { d.activeVideoTrack = 13; }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Sequence sequence = Fixture();
        c.setup(sequence.MutableData());
        const Track* active = sequence.ActiveTrack(TrackKind::Video);
        EXPECT_EQ(active ? std::optional<std::uint64_t>((*active)->id) : std::nullopt, c.video);
    }
    Sequence sequence = Fixture();
    sequence.MutableData().activeAudioTrack = 13;
    sequence.MutableData().activeTranscriptTrack = 14;
    EXPECT_EQ((*sequence.ActiveTrack(TrackKind::Audio))->id, 13u);
    EXPECT_EQ((*sequence.ActiveTrack(TrackKind::Transcript))->id, 14u);
    EXPECT_EQ(sequence.ActiveTrack(static_cast<TrackKind>(7)), nullptr);
}

}  // namespace
