#include "editor/project/Sequence.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using kvr::project::Sequence;
using kvr::project::SequenceKind;
using kvr::project::SequenceSettings;
using kvr::project::Track;
using kvr::project::TrackKind;

constexpr int64_t kFrame25 = 10'160'640'000;
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

Track MakeTrack(uint64_t id, bool locked, bool targeted, TrackKind kind = TrackKind::Video) {
    Track track(id, kind, L"T" + std::to_wstring(id));
    track.MutableData().locked = locked;
    track.MutableData().targeted = targeted;
    return track;
}

TEST(Sequence, DefaultSequenceIsAnEmptyFullHdTimeline) {
    const Sequence s;
    const Sequence::Data& d = s.data();
    EXPECT_EQ(d.id, 0u);
    EXPECT_TRUE(d.name.empty());
    EXPECT_EQ(d.frameRate, (vy::Rational{25, 1}));
    EXPECT_EQ(d.width, 1920);
    EXPECT_EQ(d.height, 1080);
    EXPECT_EQ(d.pixelAspect, (vy::Rational{1, 1}));
    EXPECT_EQ(d.sampleRate, 48000);
    EXPECT_EQ(d.channelCount, 2);
    EXPECT_EQ(d.blendSpace, kvr::project::BlendSpace::Linear);
    EXPECT_EQ(d.previewDivisor, 0);
    EXPECT_EQ(d.pausedDivisor, 0);
    EXPECT_EQ(d.kind, SequenceKind::Timeline);
    EXPECT_TRUE(d.videoTracks.empty());
    EXPECT_TRUE(d.transcriptTracks.empty());
    EXPECT_TRUE(d.audioTracks.empty());
    EXPECT_EQ(d.activeVideoTrack, 0u);
    EXPECT_EQ(d.activeTranscriptTrack, 0u);
    EXPECT_EQ(d.activeAudioTrack, 0u);
    EXPECT_FALSE(d.captionsEnabled);
    EXPECT_EQ(d.captionSourceTrack, 0u);
    EXPECT_EQ(d.captionStyle, 0u);
    EXPECT_FALSE(d.readingRules.has_value());
    ASSERT_NE(d.markers, nullptr);
    ASSERT_NE(d.transcriptGroups, nullptr);
    EXPECT_TRUE(d.markers->empty());
    EXPECT_TRUE(d.transcriptGroups->empty());
    EXPECT_EQ(d.playhead, 0);
    EXPECT_EQ(d.inPoint, kMin);
    EXPECT_EQ(d.outPoint, kMin);
    EXPECT_EQ(d.workAreaIn, 0);
    EXPECT_EQ(d.workAreaOut, 0);
    EXPECT_TRUE(d.selection.empty());
    EXPECT_TRUE(s.AllTracks().empty());

    // Each sequence gets its own lists.
    const Sequence other;
    EXPECT_NE(other->markers.get(), d.markers.get());
}

TEST(Sequence, CopiesShareDataUntilOneChanges) {
    Sequence first;
    first.MutableData().videoTracks.push_back(MakeTrack(1, false, true));
    first.MutableData().markers->push_back({5, 0, 0, L"Cue", L"", 0, kvr::project::MarkerKind::Editorial});
    Sequence copy = first;
    EXPECT_TRUE(copy.SharesDataWith(first));

    copy.SetPlayhead(3 * kFrame25);
    EXPECT_FALSE(copy.SharesDataWith(first));
    EXPECT_EQ(first->playhead, 0);
    EXPECT_EQ(copy->playhead, 3 * kFrame25);
    // Tracks, markers and groups stay shared until they change themselves.
    EXPECT_TRUE(copy->videoTracks[0].SharesDataWith(first->videoTracks[0]));
    EXPECT_EQ(copy->markers.get(), first->markers.get());
    EXPECT_EQ(copy->transcriptGroups.get(), first->transcriptGroups.get());

    copy.MutableData().videoTracks[0].MutableData().locked = true;
    EXPECT_FALSE(first->videoTracks[0]->locked);
    EXPECT_TRUE(copy->videoTracks[0]->locked);
}

TEST(Sequence, SettersOfTheReaderCopyOnlyWhenTheyChangeSomething) {
    Sequence first;
    first.MutableData().selection = {4, 2};
    Sequence copy = first;
    copy.SetSelection({4, 2});
    EXPECT_TRUE(copy.SharesDataWith(first));
    copy.SetSelection({2});
    EXPECT_FALSE(copy.SharesDataWith(first));
    EXPECT_EQ(first->selection, (std::vector<uint64_t>{4, 2}));
    EXPECT_EQ(copy->selection, (std::vector<uint64_t>{2}));

    Sequence localized = first;
    localized.SetTranscriptLocale(L"fr-CA");
    EXPECT_TRUE(first->transcriptLocale.empty());
    EXPECT_EQ(localized->transcriptLocale, L"fr-CA");

    Track track = MakeTrack(1, false, true);
    Track renamed = track;
    renamed.SetName(L"V9");
    EXPECT_EQ(track->name, L"T1");
    EXPECT_EQ(renamed->name, L"V9");
}

TEST(Sequence, BlendSpacesReadOnlyTheirTwoTokens) {
    struct Case {
        const char* text;
        bool read;
        kvr::project::BlendSpace space;
    };
    const Case cases[] = {{"linear", true, kvr::project::BlendSpace::Linear},
                          {"gamma", true, kvr::project::BlendSpace::Gamma},
                          {"Gamma", false, kvr::project::BlendSpace::Gamma},
                          {"", false, kvr::project::BlendSpace::Gamma},
                          {nullptr, false, kvr::project::BlendSpace::Gamma}};
    for (const Case& c : cases) {
        kvr::project::BlendSpace space = kvr::project::BlendSpace::Gamma;
        EXPECT_EQ(kvr::project::ParseBlendSpace(c.text, space), c.read) << (c.text ? c.text : "null");
        EXPECT_EQ(space, c.space);
        if (c.read) {
            EXPECT_STREQ(kvr::project::BlendSpaceToken(space), c.text);
        }
    }
    EXPECT_STREQ(kvr::project::BlendSpaceToken(static_cast<kvr::project::BlendSpace>(7)), "linear");
}

TEST(Sequence, ApplySettingsCopiesTheFormatAndNothingElse) {
    Sequence s;
    Sequence::Data& d = s.MutableData();
    d.kind = SequenceKind::Easy;
    d.videoTracks.push_back(MakeTrack(1, false, true));
    d.playhead = 4 * kFrame25;
    d.inPoint = kFrame25;
    d.outPoint = 2 * kFrame25;
    d.markers->push_back({});
    const Sequence before = s;

    SequenceSettings settings;
    settings.name = L"Vertical";
    settings.frameRate = {30000, 1001};
    settings.width = 1080;
    settings.height = 1920;
    settings.pixelAspect = {4, 3};
    settings.sampleRate = 44100;
    settings.channelCount = 6;
    settings.blendSpace = kvr::project::BlendSpace::Gamma;
    settings.previewDivisor = 2;
    settings.pausedDivisor = 1;
    s.ApplySettings(settings);

    EXPECT_EQ(s->name, L"Vertical");
    EXPECT_EQ(s->frameRate, (vy::Rational{30000, 1001}));
    EXPECT_EQ(s->width, 1080);
    EXPECT_EQ(s->height, 1920);
    EXPECT_EQ(s->pixelAspect, (vy::Rational{4, 3}));
    EXPECT_EQ(s->sampleRate, 44100);
    EXPECT_EQ(s->channelCount, 6);
    EXPECT_EQ(s->blendSpace, kvr::project::BlendSpace::Gamma);
    EXPECT_EQ(s->previewDivisor, 2);
    EXPECT_EQ(s->pausedDivisor, 1);

    EXPECT_EQ(s->kind, SequenceKind::Easy);
    EXPECT_EQ(s->videoTracks.size(), 1u);
    EXPECT_EQ(s->playhead, 4 * kFrame25);
    EXPECT_EQ(s->inPoint, kFrame25);
    EXPECT_EQ(s->outPoint, 2 * kFrame25);
    EXPECT_EQ(s->markers->size(), 1u);
    // The copy taken before is untouched.
    EXPECT_TRUE(before->name.empty());
    EXPECT_EQ(before->width, 1920);
}

TEST(Sequence, SetPlayheadSnapsDownToTheStartOfItsFrame) {
    struct Case {
        std::string name;
        vy::Rational rate;
        int64_t ticks;
        int64_t expected;
    };
    const Case cases[] = {
        {"one and a half frames", {25, 1}, kFrame25 + kFrame25 / 2, kFrame25},
        {"a frame start", {25, 1}, 7 * kFrame25, 7 * kFrame25},
        {"just before a frame", {25, 1}, 7 * kFrame25 - 1, 6 * kFrame25},
        {"zero", {25, 1}, 0, 0},
        {"negative", {25, 1}, -1, 0},
        {"far negative", {25, 1}, kMin, 0},
        {"29.97 frame 1001", {30000, 1001}, 1001 * 8'475'667'200 + 5, 1001 * 8'475'667'200},
        {"unreduced rate", {50, 2}, kFrame25 + 1, kFrame25},
        {"no rate", {0, 1}, 5 * kFrame25, 0},
        {"no denominator", {25, 0}, 5 * kFrame25, 0},
        {"negative rate", {-25, 1}, 5 * kFrame25, 0},
        {"denominator too large for the tick arithmetic", {1, 40'000'000}, 5 * kFrame25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sequence s;
        s.MutableData().frameRate = c.rate;
        s.MutableData().playhead = 123;
        s.SetPlayhead(c.ticks);
        EXPECT_EQ(s->playhead, c.expected);
    }
}

TEST(Sequence, SetPlayheadAtTheEndOfTimeStaysOnAFrameStart) {
    Sequence s;
    s.SetPlayhead(kMax);
    const int64_t frame = vy::TicksToFrame(kMax, {25, 1});
    EXPECT_EQ(s->playhead, vy::FrameToTicks(frame, {25, 1}));
    EXPECT_LE(s->playhead, kMax);
    EXPECT_GT(s->playhead, kMax - kFrame25);
}

TEST(Sequence, NormalizeActiveTracksRepairsEachListInTurn) {
    struct TrackSpec {
        uint64_t id;
        bool locked;
        bool targeted;
    };
    struct Case {
        std::string name;
        std::vector<TrackSpec> tracks;
        uint64_t active;
        uint64_t expected;
    };
    const Case cases[] = {
        {"empty list", {}, 7, 0},
        {"unlocked active stays", {{1, false, true}, {2, false, false}}, 2, 2},
        {"locked active moves to a later targeted track",
         {{1, true, true}, {2, false, false}, {3, false, true}},
         1,
         3},
        {"unknown active takes the first targeted unlocked", {{1, false, false}, {2, false, true}}, 9, 2},
        {"no targeted track takes the first unlocked",
         {{1, true, true}, {2, false, false}, {3, false, false}},
         1,
         2},
        {"every track locked", {{1, true, true}, {2, true, false}}, 1, 0},
        {"none active picks a track", {{4, false, true}}, 0, 4},
        {"a targeted but locked track is passed over", {{1, true, true}, {2, false, false}}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (TrackKind kind : {TrackKind::Video, TrackKind::Transcript, TrackKind::Audio}) {
            Sequence s;
            Sequence::Data& d = s.MutableData();
            std::vector<Track>& list = kind == TrackKind::Video        ? d.videoTracks
                                       : kind == TrackKind::Transcript ? d.transcriptTracks
                                                                       : d.audioTracks;
            for (const TrackSpec& t : c.tracks) list.push_back(MakeTrack(t.id, t.locked, t.targeted, kind));
            d.activeVideoTrack = d.activeTranscriptTrack = d.activeAudioTrack = c.active;

            s.NormalizeActiveTracks();
            const uint64_t repaired = kind == TrackKind::Video        ? s->activeVideoTrack
                                      : kind == TrackKind::Transcript ? s->activeTranscriptTrack
                                                                      : s->activeAudioTrack;
            EXPECT_EQ(repaired, c.expected);
            // The other two lists are empty, so their ids fall to 0.
            const uint64_t others = (kind == TrackKind::Video ? 0 : s->activeVideoTrack) +
                                    (kind == TrackKind::Transcript ? 0 : s->activeTranscriptTrack) +
                                    (kind == TrackKind::Audio ? 0 : s->activeAudioTrack);
            EXPECT_EQ(others, 0u);
        }
    }
}

TEST(Sequence, NormalizeActiveTracksLooksOnlyWithinEachList) {
    Sequence s;
    Sequence::Data& d = s.MutableData();
    d.videoTracks = {MakeTrack(1, false, true), MakeTrack(2, false, true)};
    d.transcriptTracks = {MakeTrack(3, true, true), MakeTrack(4, false, false, TrackKind::Transcript)};
    d.audioTracks = {Track(), MakeTrack(5, false, false, TrackKind::Audio),
                     MakeTrack(6, false, true, TrackKind::Audio)};
    d.activeVideoTrack = 5;       // an audio track's id
    d.activeTranscriptTrack = 3;  // locked
    d.activeAudioTrack = 5;
    const Sequence before = s;

    s.NormalizeActiveTracks();
    EXPECT_EQ(s->activeVideoTrack, 1u);
    EXPECT_EQ(s->activeTranscriptTrack, 4u);
    EXPECT_EQ(s->activeAudioTrack, 5u);
    EXPECT_EQ(before->activeVideoTrack, 5u);
}

TEST(Sequence, AllTracksListsVideoTranscriptAudioAndSkipsEmptyHandles) {
    Sequence s;
    Sequence::Data& d = s.MutableData();
    d.videoTracks = {MakeTrack(1, false, true), Track(), MakeTrack(2, false, true)};
    d.transcriptTracks = {MakeTrack(3, false, true, TrackKind::Transcript)};
    d.audioTracks = {MakeTrack(4, false, true, TrackKind::Audio),
                     MakeTrack(5, false, true, TrackKind::Audio)};
    std::vector<uint64_t> ids;
    for (const Track* track : s.AllTracks()) ids.push_back((*track)->id);
    EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
}

TEST(Track, NewTrackIsUnlockedTargetedAndEmpty) {
    const Track track(3, TrackKind::Audio, L"A1");
    EXPECT_EQ(track->id, 3u);
    EXPECT_EQ(track->kind, TrackKind::Audio);
    EXPECT_EQ(track->name, L"A1");
    EXPECT_TRUE(track->enabled);
    EXPECT_FALSE(track->locked);
    EXPECT_TRUE(track->syncLocked);
    EXPECT_FALSE(track->muted);
    EXPECT_FALSE(track->soloed);
    EXPECT_TRUE(track->targeted);
    ASSERT_NE(track->clips, nullptr);
    ASSERT_NE(track->transitions, nullptr);
    EXPECT_TRUE(track->clips->empty());
    EXPECT_FALSE(Track());
}

}  // namespace
