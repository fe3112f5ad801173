#include <gtest/gtest.h>

#include "editor/project/Project.h"
#include "editor/project/tests/ProjectTesting.h"

namespace kvr::project {
namespace {

using testing::ClipAtFrames;
using testing::MakeClip;

Clip NestedClip(std::uint64_t id, std::uint64_t sequenceId, std::int64_t frames = 25) {
    Clip clip = ClipAtFrames(id, 0, frames);
    clip.kind = ClipKind::Nested;
    clip.sourceId = sequenceId;
    return clip;
}

// Sequences 101.. where each nests the one before: 101 holds media only. Listed from the top of the
// chain down when topFirst, so that a walk starts at its deepest end.
Project Chain(int length, bool topFirst = false) {
    Project project;
    for (int i = 0; i < length; ++i) {
        const std::uint64_t id = 101 + static_cast<std::uint64_t>(topFirst ? length - 1 - i : i);
        std::vector<Clip> clips;
        if (id > 101) clips.push_back(NestedClip(id + 1'000'000, id - 1));
        project.AppendSequenceForProjectIO(testing::MakeSequenceOf(id, clips));
    }
    project.AdoptId(10'000'000);
    return project;
}

TEST(SequenceCreationTest, CorrectsOutOfRangeFormatValues) {
    struct Case {
        const char* label;
        vy::Rational rate;
        std::int32_t width;
        std::int32_t sampleRate;
        vy::Rational expectedRate;
        std::int32_t expectedWidth;
        std::int32_t expectedSampleRate;
    };
    const Case cases[] = {
        {"zero numerator", {0, 1}, 0, -1, {25, 1}, 1, 48000},
        {"zero denominator", {30, 0}, 1280, 100, {25, 1}, 1280, 8000},
        {"valid", {30000, 1001}, 1920, 8001, {30000, 1001}, 1920, 8001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Project project;
        const Sequence& sequence =
            project.CreateSequence(L"S", c.rate, c.width, 720, c.sampleRate, SequenceKind::Timeline, 0);
        EXPECT_EQ(sequence->frameRate, c.expectedRate);
        EXPECT_EQ(sequence->width, c.expectedWidth);
        EXPECT_EQ(sequence->sampleRate, c.expectedSampleRate);
    }
}

TEST(SequenceCreationTest, ANewSequenceHasOneTargetedActiveTrackOfEachKindWithIdsAfterTheCounter) {
    Project project;
    project.AdoptId(10);
    const Sequence& sequence =
        project.CreateSequence(L"Edit", {25, 1}, 1920, 1080, 48000, SequenceKind::Easy, 0);
    EXPECT_EQ(sequence->id, 11u);
    ASSERT_EQ(sequence->videoTracks.size(), 1u);
    ASSERT_EQ(sequence->audioTracks.size(), 1u);
    EXPECT_EQ(sequence->videoTracks[0]->id, 12u);
    EXPECT_EQ(sequence->videoTracks[0]->name, L"V1");
    EXPECT_EQ(sequence->audioTracks[0]->id, 13u);
    EXPECT_EQ(sequence->audioTracks[0]->name, L"A1");
    EXPECT_TRUE(sequence->videoTracks[0]->targeted);
    EXPECT_TRUE(sequence->audioTracks[0]->targeted);
    EXPECT_EQ(sequence->activeVideoTrack, 12u);
    EXPECT_EQ(sequence->activeAudioTrack, 13u);
    EXPECT_EQ(sequence->kind, SequenceKind::Easy);
    EXPECT_EQ(project.data().activeSequenceId, 11u);
    EXPECT_TRUE(project.CheckInvariants());
}

TEST(SequenceCreationTest, SettingsFromMediaFollowOverridesAndChannelChoices) {
    Project project;
    MediaItem media = testing::MakeMedia(1, "/a.mov", L"Clip");
    media.frameRate = {30, 1};
    media.interpretation.frameRate = {24, 1};
    media.pixelAspect = {0, 1};
    media.channelCount = 12;
    media.sampleRate = 44100;
    SequenceSettings settings = project.SequenceSettingsFromMedia(media);
    EXPECT_EQ(settings.name, L"Clip");
    EXPECT_EQ(settings.frameRate, (vy::Rational{24, 1}));
    EXPECT_EQ(settings.width, 1920);
    EXPECT_EQ(settings.pixelAspect, (vy::Rational{1, 1}));
    EXPECT_EQ(settings.sampleRate, 44100);
    EXPECT_EQ(settings.channelCount, 8);
    media.interpretation.audioChannels = MediaAudioChannels::Right;
    EXPECT_EQ(project.SequenceSettingsFromMedia(media).channelCount, 1);

    media.channelCount = 1;
    media.interpretation.audioChannels = MediaAudioChannels::Source;
    const Sequence& sequence = project.CreateSequenceFrom(media, L"From media");
    EXPECT_EQ(sequence->name, L"From media");
    EXPECT_EQ(sequence->frameRate, (vy::Rational{24, 1}));
    EXPECT_EQ(sequence->channelCount, 1);
    EXPECT_EQ(sequence->videoTracks.size(), 1u);
}

TEST(SequenceNestingTest, RefusesSelfNestingCyclesAndChainsDeeperThanEight) {
    Project project = Chain(2);  // 102 nests 101
    EXPECT_FALSE(project.CanNestSequence(101, 101));
    EXPECT_FALSE(project.CanNestSequence(101, 102));
    EXPECT_FALSE(project.CanNestSequence(0, 101));
    EXPECT_TRUE(project.CanNestSequence(102, 101));

    const Project nine = Chain(9);  // 109 has depth 8
    EXPECT_TRUE(nine.CheckNestingGraph(0, 0));
    Project ten = Chain(9);
    ten.AppendSequenceForProjectIO(testing::MakeSequenceOf(200, {}));
    EXPECT_FALSE(ten.CanNestSequence(200, 109));
    EXPECT_TRUE(ten.CanNestSequence(200, 108));
    EXPECT_FALSE(Chain(10).CheckNestingGraph(0, 0));
    EXPECT_FALSE(nine.CheckNestingGraph(101, 0));
    EXPECT_FALSE(nine.CheckNestingGraph(101, 999));
}

TEST(SequenceNestingTest, AVeryLongDamagedChainIsRefusedWithoutExhaustingTheStack) {
    Project project = Chain(100'000, true);
    EXPECT_FALSE(project.CheckNestingGraph(0, 0));
}

TEST(SequenceNestingTest, MissingNestedSequencesFailButAudioOfMediaPasses) {
    Project project;
    project.AdoptId(1000);
    project.AddSequence(testing::MakeSequenceOf(101, {MakeClip(1, ClipKind::Audio, 555, 10)}), 0);
    EXPECT_TRUE(project.CheckNestingGraph(0, 0));
    project.AddSequence(testing::MakeSequenceOf(102, {NestedClip(2, 777)}), 0);
    EXPECT_FALSE(project.CheckNestingGraph(0, 0));
}

TEST(SequenceNestingTest, HostsCountNestedAndSequenceAudioClips) {
    Project project = Chain(2);
    Sequence* host = project.FindSequence(102);
    Clip audio = ClipAtFrames(7, 0, 25, testing::kRate25, ClipKind::Audio);
    audio.sourceId = 101;
    host->MutableData().audioTracks.push_back(testing::MakeTrack(8, TrackKind::Audio, {audio}));
    const std::vector<Project::NestingHost> hosts = project.NestingHosts(101);
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0].sequenceId, 102u);
    EXPECT_EQ(hosts[0].clipCount, 2);
    EXPECT_TRUE(project.NestingHosts(0).empty());
}

TEST(SequenceNestingTest, SyncStateTellsShortenedAndMissingSequences) {
    Project project;
    project.AdoptId(1000);
    project.AddSequence(testing::MakeSequenceOf(101, {ClipAtFrames(1, 0, 25)}), 0);
    const Sequence& inner = *project.FindSequence(101);
    const std::int64_t length = inner.Duration();
    struct Case {
        const char* label;
        Clip clip;
        std::uint64_t holder;
        NestSyncState expected;
    };
    Clip longer = NestedClip(2, 101);
    longer.sourceOut = length + 1;
    Clip recorded = NestedClip(3, 101);
    recorded.sourceOut = length;
    recorded.nestedSourceDuration = length - 1;
    Clip fine = NestedClip(4, 101);
    fine.sourceOut = length;
    const Case cases[] = {
        {"sequence shorter than the clip", longer, 102, NestSyncState::OutOfDate},
        {"recorded length differs", recorded, 102, NestSyncState::OutOfDate},
        {"in sync", fine, 102, NestSyncState::InSync},
        {"own sequence", fine, 101, NestSyncState::NotNested},
        {"missing sequence", NestedClip(5, 999), 102, NestSyncState::SequenceMissing},
        {"audio of media", MakeClip(6, ClipKind::Audio, 999), 102, NestSyncState::NotNested},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Sequence holder = testing::MakeSequenceOf(c.holder, {});
        EXPECT_EQ(project.NestSyncStateOf(holder, c.clip), c.expected);
    }
}

TEST(SequenceNestingTest, AudioContentSkipsGraphicCuesAndLooksIntoNestedSequences) {
    Project project;
    project.AdoptId(1000);
    Clip cue = ClipAtFrames(1, 0, 25, testing::kRate25, ClipKind::Audio);
    cue.graphicHostId = 99;
    project.AddSequence(
        testing::MakeSequence(101, {{}, {testing::MakeTrack(2, TrackKind::Audio, {cue})}, {}}), 0);
    EXPECT_FALSE(project.SequenceHasAudioContent(101, 0));
    Clip sound = ClipAtFrames(3, 0, 25, testing::kRate25, ClipKind::Audio);
    project.AddSequence(
        testing::MakeSequence(102, {{}, {testing::MakeTrack(4, TrackKind::Audio, {sound})}, {}}), 0);
    project.AddSequence(testing::MakeSequenceOf(103, {NestedClip(5, 102)}), 0);
    EXPECT_TRUE(project.SequenceHasAudioContent(103, 0));
    EXPECT_FALSE(project.SequenceHasAudioContent(103, 8));
    EXPECT_TRUE(project.SequenceHasVideoContent(103));
    EXPECT_FALSE(project.SequenceHasVideoContent(102));
}

TEST(SequenceNestingTest, KnownSourceDurationsByKind) {
    Project project;
    MediaItem still = testing::MakeMedia(0, "/a.png");
    still.stillImage = true;
    still.duration = 50;
    MediaItem movie = testing::MakeMedia(0, "/b.mov");
    movie.duration = 70;
    const std::uint64_t stillId = project.AddMedia(still, 0)->id;
    const std::uint64_t movieId = project.AddMedia(movie, 0)->id;
    EXPECT_EQ(project.KnownSourceDurationFor(MakeClip(1, ClipKind::Video, stillId)), 0);
    EXPECT_EQ(project.KnownSourceDurationFor(MakeClip(1, ClipKind::Video, movieId)), 70);
    EXPECT_EQ(project.KnownSourceDurationFor(MakeClip(1, ClipKind::Audio, stillId)), 50);
    EXPECT_EQ(project.KnownSourceDurationFor(MakeClip(1, ClipKind::Title, movieId)), 0);
}

}  // namespace
}  // namespace kvr::project
