#include <gtest/gtest.h>

#include "editor/project/commands/ClipPlacement.h"
#include "editor/project/commands/tests/CommandTesting.h"
#include "testing/TempDir.h"

namespace kvr::project {
namespace {

using commands::AddClip;
using commands::AddClips;
using commands::ClipPlacement;
using commands::MakePlacements;
using commands::MediaPlacementDuration;
using commands::NewTrackRequest;
using testing::Frames;
using testing::kSecond;

struct Fixture : testing::SequenceFixture {
    const Track& TrackOf(std::uint64_t id) { return *Seq().FindTrack(id); }
    std::vector<ClipPlacement> Movie(std::int64_t start, std::int64_t seconds = 2) {
        return MakePlacements(*std::as_const(project).FindMedia(media), 0, seconds * kSecond, start, v1, a1,
                              false, false, std::nullopt, -1, ClipKind::Video, false);
    }
};

TEST(ClipPlacementTest, PlacesLinkedPictureAndSoundSnappedToAFrameAndCentred) {
    Fixture f;
    testing::ExpectRoundTrip(
        f, AddClips(f.sequence, f.Movie(Frames(3) + 10), EditMode::Overwrite, true, std::nullopt, {}, false));
    ASSERT_EQ(f.TrackOf(f.v1).Clips().size(), 1u);
    ASSERT_EQ(f.TrackOf(f.a1).Clips().size(), 1u);
    const Clip& picture = *f.TrackOf(f.v1).Clips()[0];
    const Clip& sound = *f.TrackOf(f.a1).Clips()[0];
    EXPECT_EQ(picture.timelineStart, Frames(3));
    EXPECT_EQ(picture.timelineDuration, 2 * kSecond);
    EXPECT_NE(picture.linkGroupId, 0u);
    EXPECT_EQ(picture.linkGroupId, sound.linkGroupId);
    EXPECT_EQ(picture.motion.scaleMode, ScaleMode::AspectFit);
    EXPECT_EQ(picture.motion.positionX.constant, 960);
    EXPECT_TRUE(f.project.CheckInvariants());
}

TEST(ClipPlacementTest, OverwriteCutsExistingClipsAndInsertRipplesSyncLockedTracks) {
    Fixture f;
    ASSERT_EQ(f.Push(AddClips(f.sequence, f.Movie(0, 4), EditMode::Overwrite, true, std::nullopt, {}, false)),
              0);
    f.project.FindSequence(f.sequence)->FindTrack(f.a1)->MutableData().syncLocked = true;
    ASSERT_EQ(f.Push(AddClip(f.sequence, f.v1, f.Movie(kSecond, 1)[0].clip, EditMode::Overwrite)), 0);
    EXPECT_EQ(f.TrackOf(f.v1).Clips().size(), 3u);
    EXPECT_EQ(f.stack.Labels().back(), L"Overwrite");
    ASSERT_TRUE(f.Undo());

    ASSERT_EQ(f.Push(AddClip(f.sequence, f.v1, f.Movie(kSecond, 1)[0].clip, EditMode::Insert)), 0);
    EXPECT_EQ(f.stack.Labels().back(), L"Insert");
    EXPECT_EQ(f.Seq().Duration(), 5 * kSecond);
    EXPECT_EQ(f.TrackOf(f.a1).Clips().back()->timelineStart, 2 * kSecond);

    f.project.FindSequence(f.sequence)->FindTrack(f.a1)->MutableData().locked = true;
    ASSERT_EQ(f.Push(AddClip(f.sequence, f.v1, f.Movie(0, 1)[0].clip, EditMode::Insert)), 0);
    EXPECT_EQ(f.TrackOf(f.a1).Clips().back()->timelineStart, 2 * kSecond);
}

TEST(ClipPlacementTest, OverwritingInsideAClipWithEffectsGivesTheCutOffPieceItsOwnEffectIds) {
    Fixture f;
    std::vector<ClipPlacement> movie = f.Movie(0, 4);
    movie[0].clip.effects.push_back(Effect{});
    ASSERT_EQ(f.Push(AddClips(f.sequence, movie, EditMode::Overwrite, true, std::nullopt, {}, false)), 0);
    ASSERT_EQ(f.Push(AddClip(f.sequence, f.v1, f.Movie(kSecond, 1)[0].clip, EditMode::Overwrite)), 0);
    const auto& clips = f.TrackOf(f.v1).Clips();
    ASSERT_EQ(clips.size(), 3u);
    ASSERT_EQ(clips[0]->effects.size(), 1u);
    ASSERT_EQ(clips[2]->effects.size(), 1u);
    EXPECT_NE(clips[0]->effects[0].id, clips[2]->effects[0].id);
    EXPECT_NE(clips[2]->effects[0].id, 0u);
    EXPECT_TRUE(f.project.CheckInvariants());
}

TEST(ClipPlacementTest, RefusesInvalidPlacementsWholeAndTheFactoryRefusesImpossibleOnes) {
    Fixture f;
    const Clip picture = f.Movie(0)[0].clip;
    Clip sound = f.Movie(0)[1].clip;
    struct Case {
        const char* label;
        std::vector<ClipPlacement> placements;
    };
    const Case refused[] = {
        {"overlapping each other", {{f.v1, picture, false, -1}, {f.v1, picture, false, -1}}},
        {"wrong track kind", {{f.a1, picture, false, -1}}},
        {"missing track", {{999, picture, false, -1}}},
    };
    const std::string before = testing::Describe(f.project);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(
            f.Push(AddClips(f.sequence, c.placements, EditMode::Insert, false, std::nullopt, {}, false)), 2);
        EXPECT_EQ(testing::Describe(f.project), before);
    }
    sound.timelineDuration = 0;
    EXPECT_EQ(
        AddClips(f.sequence, {{f.a1, sound, false, -1}}, EditMode::Insert, false, std::nullopt, {}, false),
        nullptr);
    EXPECT_EQ(AddClips(f.sequence, {}, EditMode::Insert, false, std::nullopt, {}, false), nullptr);
    EXPECT_EQ(
        AddClips(f.sequence, {{0, picture, false, -1}}, EditMode::Insert, false, std::nullopt, {}, false),
        nullptr);
    EXPECT_EQ(
        AddClips(f.sequence, {{0, picture, true, -1}}, EditMode::Insert, false, std::nullopt, {}, false),
        nullptr);
    NewTrackRequest same;
    same.paired = true;
    same.pairedKind = same.kind;
    EXPECT_EQ(AddClips(f.sequence, {{0, picture, true, -1}}, EditMode::Insert, false, same, {}, false),
              nullptr);
}

TEST(ClipPlacementTest, NestingRefusesCycles) {
    Fixture f;
    const std::uint64_t other =
        f.project.CreateSequence(L"T", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0)->id;
    Clip nested = testing::ClipAtFrames(0, 0, 25);
    nested.kind = ClipKind::Nested;
    nested.sourceId = other;
    const std::uint64_t otherV1 = std::as_const(f.project).FindSequence(other)->data().videoTracks[0]->id;
    ASSERT_EQ(f.Push(AddClip(f.sequence, f.v1, nested, EditMode::Overwrite)), 0);
    nested.sourceId = f.sequence;
    EXPECT_EQ(f.Push(AddClip(other, otherV1, nested, EditMode::Overwrite)), 2);
}

TEST(ClipPlacementTest, NewTracksAreCreatedForPlacementsThatAskForThem) {
    Fixture f;
    std::vector<ClipPlacement> placements =
        MakePlacements(*std::as_const(f.project).FindMedia(f.media), 0, kSecond, 0, 0, 0, true, true,
                       std::nullopt, -1, ClipKind::Video, false);
    NewTrackRequest request;
    request.paired = true;
    testing::ExpectRoundTrip(f,
                             AddClips(f.sequence, placements, EditMode::Overwrite, true, request, {}, false));
    EXPECT_EQ(f.stack.Labels().back(), L"Add Track and Clip");
    ASSERT_EQ(f.Seq()->videoTracks.size(), 2u);
    EXPECT_EQ(f.Seq()->videoTracks[0]->name, L"V2");
    EXPECT_EQ(f.Seq()->videoTracks[0].Clips().size(), 1u);
    EXPECT_EQ(f.Seq()->audioTracks[0].Clips().size(), 1u);

    NewTrackRequest rows;
    rows.rows = {{TrackKind::Audio, 5}};
    placements[0].newTrackRow = 0;
    EXPECT_EQ(f.Push(AddClips(f.sequence, {placements[0]}, EditMode::Overwrite, false, rows, {}, false)), 2);
}

TEST(ClipPlacementTest, InsertTrackPutsTheNewTrackAtItsIndexOrLast) {
    for (const std::int32_t index : {0, 5}) {
        SCOPED_TRACE(index);
        Fixture f;
        Sequence& sequence = *f.project.FindSequence(f.sequence);
        command_detail::AppendTrack(f.project, sequence, TrackKind::Video);
        const Track* made = command_detail::InsertTrack(f.project, sequence, TrackKind::Video, index);
        const std::vector<Track>& list = sequence->videoTracks;
        EXPECT_EQ(&list[index == 0 ? 0 : 2], made);
    }
}

TEST(ClipPlacementTest, PlacementDurationsOfStillsAndAnimatedImages) {
    MediaItem still = testing::MakeMedia(1, "/a.png");
    still.stillImage = true;
    still.duration = kSecond;
    MediaItem looped = testing::MakeMedia(2, "/a.gif");
    looped.animatedImage = true;
    struct Case {
        const char* label;
        MediaItem media;
        std::int32_t loops;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"still over its whole duration", still, -1, 5 * kSecond},
        {"loop count 2", looped, 2, 3 * kSecond},
        {"loops for ever", looped, 0, 5 * kSecond},
        {"plays once", looped, -1, kSecond},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.label);
        c.media.animatedImageLoopCount = c.loops;
        EXPECT_EQ(MediaPlacementDuration(c.media, 0, kSecond), c.expected);
    }
    EXPECT_EQ(MediaPlacementDuration(still, kSecond, kSecond), 0);
}

TEST(ClipPlacementTest, MakePlacementsCoversVisualizationsAndEveryAudioStream) {
    MediaItem song = testing::MakeMedia(7, "/a.wav", L"Song");
    song.audioStreams = 3;
    song.duration = 10 * kSecond;
    const auto visual = MakePlacements(song, 0, kSecond, 0, 11, 12, false, false, VisualizationStyle{3}, -1,
                                       ClipKind::Video, false);
    ASSERT_EQ(visual.size(), 2u);
    EXPECT_EQ(visual[0].clip.kind, ClipKind::Visualization);
    ASSERT_EQ(visual[0].clip.effects.size(), 1u);
    EXPECT_EQ(visual[0].clip.effects[0].type, EffectType::MusicVisualization);
    EXPECT_EQ(visual[0].clip.effects[0].Find(L"Style")->value.constant, 3);
    EXPECT_EQ(visual[1].clip.kind, ClipKind::Audio);

    const auto all =
        MakePlacements(song, 0, kSecond, 0, 0, 12, false, false, std::nullopt, -1, ClipKind::Video, true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_FALSE(all[0].onNewTrack);
    EXPECT_TRUE(all[1].onNewTrack);
    EXPECT_TRUE(all[2].onNewTrack);
    EXPECT_EQ(all[2].clip.name, L"Song - Audio 3");

    EXPECT_TRUE(
        MakePlacements(song, kSecond, 0, 0, 11, 12, false, false, std::nullopt, -1, ClipKind::Video, false)
            .empty());
}

TEST(ClipPlacementTest, ALottieFileThatDoesNotImportStaysAVideoClip) {
    kvr::testing::TempDir dir;
    kvr::testing::WriteFileBytes(dir / "scene.json", R"({"v":"5","fr":30,"ip":0,"op":60,"layers":[]})");
    Fixture f;
    MediaItem scene = testing::MovieMedia(dir / "scene.json");
    scene.audioStreams = 0;
    const std::uint64_t id = f.project.AddMedia(scene, 0)->id;
    const auto placements = MakePlacements(*std::as_const(f.project).FindMedia(id), 0, kSecond, 0, f.v1, 0,
                                           false, false, std::nullopt, -1, ClipKind::Video, false);
    ASSERT_EQ(f.Push(AddClips(f.sequence, placements, EditMode::Overwrite, false, std::nullopt, {}, false)),
              0);
    EXPECT_EQ(f.TrackOf(f.v1).Clips()[0]->kind, ClipKind::Video);
    EXPECT_TRUE(f.project.GraphicDefinitions().empty());
}

TEST(ClipPlacementTest, StillImagesAreFittedAndAnchoredAtTheirCentre) {
    Fixture f;
    MediaItem still = testing::MakeMedia(0, "/a.png");
    still.stillImage = true;
    still.videoStreams = 1;
    still.width = 400;
    still.height = 200;
    still.duration = kSecond;
    const std::uint64_t id = f.project.AddMedia(still, 0)->id;
    auto placements = MakePlacements(*std::as_const(f.project).FindMedia(id), 0, kSecond, 0, f.v1, 0, false,
                                     false, std::nullopt, -1, ClipKind::Video, false);
    ASSERT_EQ(f.Push(AddClips(f.sequence, placements, EditMode::Overwrite, false, std::nullopt, {}, false)),
              0);
    const Clip& clip = *f.TrackOf(f.v1).Clips()[0];
    EXPECT_EQ(clip.timelineDuration, 5 * kSecond);
    EXPECT_EQ(clip.motion.anchorX.constant, 200);
    EXPECT_EQ(clip.motion.anchorY.constant, 100);
}

}  // namespace
}  // namespace kvr::project
