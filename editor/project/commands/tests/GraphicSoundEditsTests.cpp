#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/project/commands/GraphicSoundEdits.h"
#include "editor/project/commands/tests/CommandTesting.h"
#include "testing/GraphicTesting.h"
#include "testing/ShippedSounds.h"

namespace kvr::project::commands {
namespace {

using testing::ClipAtFrames;
using testing::ExpectNoStep;
using testing::ExpectPush;
using testing::ExpectRoundTrip;
using testing::Frames;
using testing::kApplied;
using testing::kNoChange;
using testing::kRefused;
using testing::kSecond;

constexpr std::int64_t kFiveMs = 1'270'080'000;

const GraphicSoundAsset& Sound(const char* id) {
    return *FindBundledGraphicSound(id);
}

std::int64_t SoundTicks(std::int64_t frames) {
    return vy::detail::MulDivRound(frames, kSecond, 48000);
}

std::int64_t Millis(std::int64_t ms) {
    return ms * (kSecond / 1000);
}

GraphicSoundCue Cue(const char* id, const char* sound, std::int64_t eventTime, double gain = 0) {
    GraphicSoundCue cue;
    cue.id = id;
    cue.name = L"Cue";
    cue.soundId = sound;
    cue.eventTime = eventTime;
    cue.gainDb = gain;
    return cue;
}

// A graphic clip on V1 over [1 s, 3 s) showing its definition from 0, with shipped sounds installed.
struct Fixture : testing::SequenceFixture {
    kvr::testing::ShippedSoundFolder sounds;
    std::uint64_t graphic = 0;

    explicit Fixture(std::vector<GraphicSoundCue> cues, std::string presetId = "lower-third.clean") {
        for (const char* id : {"whoosh-air", "pop-soft", "tick-fine"}) sounds.Install(Sound(id));
        GraphicDefinition definition = kvr::testing::ValidGraphicDefinition();
        definition.id = 0;
        definition.presetId = std::move(presetId);
        definition.sounds = std::move(cues);
        const std::uint64_t definitionId = project.AddGraphicDefinition(definition)->id;
        Clip clip = ClipAtFrames(project.TakeId(), 25, 50, testing::kRate25, ClipKind::Graphic);
        clip.sourceId = 0;
        clip.sourceIn = 0;
        clip.sourceOut = 2 * kSecond;
        clip.graphic.definitionId = definitionId;
        graphic = clip.id;
        EXPECT_TRUE(project.FindSequence(sequence)->FindTrack(v1)->Insert(clip));
    }

    Sequence& Live() { return *project.FindSequence(sequence); }
    const Track& Get(std::uint64_t track) { return *Seq().FindTrack(track); }
    const Clip& Graphic() { return *Seq().FindClip(graphic); }
    // The laid sound clips, sorted by start.
    std::vector<Clip> Laid() {
        std::vector<Clip> clips;
        for (const Track& track : Seq()->audioTracks) {
            for (const auto& clip : track.Clips()) {
                if (clip->graphicHostId == graphic) clips.push_back(*clip);
            }
        }
        std::sort(clips.begin(), clips.end(),
                  [](const Clip& a, const Clip& b) { return a.timelineStart < b.timelineStart; });
        return clips;
    }
    std::uint64_t TrackOf(std::uint64_t clip) { return (*Seq().FindTrackOfClip(clip))->id; }
    void Place() { PlaceGraphicSoundCues(project, Live(), graphic); }
};

// Cues before, inside, overlapping and beyond the clip's source span [0, 2 s).
std::vector<GraphicSoundCue> MixedCues() {
    return {Cue("whoosh", "whoosh-air", Millis(50), -3),
            Cue("pop", "pop-soft", Millis(500), -6),
            Cue("silent", "", Millis(600)),
            Cue("unknown", "no-such-sound", Millis(700)),
            Cue("tick", "tick-fine", Millis(1990)),
            Cue("late", "tick-fine", Millis(2500))};
}

TEST(GraphicSoundTest, FillingAnchorsTheSoundAndCutsItsHeadAtZero) {
    kvr::testing::ShippedSoundFolder sounds;
    const GraphicSoundAsset& whoosh = Sound("whoosh-air");
    sounds.Install(whoosh);
    const std::int64_t anchor = SoundTicks(whoosh.anchorFrame);
    const std::int64_t length = SoundTicks(whoosh.frameCount);
    struct Case {
        const char* label;
        std::int64_t anchorTime;
        bool filled;
        std::int64_t start;
        std::int64_t sourceIn;
        std::int64_t duration;
    };
    const Case cases[] = {
        {"anchored inside the timeline", kSecond, true, kSecond - anchor, 0, length},
        {"anchored at zero", 0, true, 0, anchor, length - anchor},
        {"wholly before zero", anchor - length, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Project project;
        Clip clip;
        ASSERT_EQ(FillBundledSoundClip(project, whoosh, c.anchorTime, &clip), c.filled);
        if (!c.filled) continue;
        EXPECT_EQ(clip.kind, ClipKind::Audio);
        EXPECT_EQ(clip.timelineStart, c.start);
        EXPECT_EQ(clip.sourceIn, c.sourceIn);
        EXPECT_EQ(clip.sourceOut, length);
        EXPECT_EQ(clip.timelineDuration, c.duration);
        EXPECT_EQ(clip.name, whoosh.name);
        const MediaItem& media = *project.FindMedia(clip.sourceId);
        EXPECT_EQ(media.bundledSoundId, "whoosh-air");
        EXPECT_EQ(media.duration, length);
        EXPECT_EQ(media.audioStreams, 1);
    }
    Project project;
    Clip clip;
    EXPECT_FALSE(FillBundledSoundClip(project, whoosh, 0, nullptr));
    GraphicSoundAsset silent = whoosh;
    silent.sampleRate = 0;
    EXPECT_FALSE(FillBundledSoundClip(project, silent, kSecond, &clip));
    EXPECT_FALSE(FillBundledSoundClip(project, Sound("pop-soft"), kSecond, &clip));  // not installed
    EXPECT_EQ(project.MediaCount(), 0u);
}

TEST(GraphicSoundTest, TheMediaItemIsFoundAgainByItsFile) {
    kvr::testing::ShippedSoundFolder sounds;
    const GraphicSoundAsset& pop = Sound("pop-soft");
    const std::filesystem::path file = sounds.Install(pop);
    Project project;
    const std::uint64_t first = EnsureBundledSoundMedia(project, pop);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(EnsureBundledSoundMedia(project, pop), first);
    EXPECT_EQ(project.MediaCount(), 1u);
    EXPECT_EQ(project.FindMedia(first)->name, pop.name);

    project.MutableMediaAt(0).bundledSoundId.clear();
    EXPECT_EQ(EnsureBundledSoundMedia(project, pop), first);
    EXPECT_EQ(project.FindMedia(first)->bundledSoundId, "pop-soft");
    project.MutableMediaAt(0).audioStreams = 0;
    EXPECT_EQ(EnsureBundledSoundMedia(project, pop), 0u);
    std::filesystem::remove(file);
    EXPECT_EQ(EnsureBundledSoundMedia(project, Sound("pop-soft")), 0u);
}

TEST(GraphicSoundTest, CuesInsideTheGraphicAreLaidCutToItAndToEachOther) {
    Fixture f(MixedCues());
    f.Place();
    EXPECT_TRUE(f.project.CheckInvariants());
    const std::vector<Clip> laid = f.Laid();
    ASSERT_EQ(laid.size(), 3u);
    const Clip& graphic = f.Graphic();
    EXPECT_TRUE(graphic.graphicAudioOnTrack);
    EXPECT_NE(graphic.linkGroupId, 0u);

    // The whoosh's anchor lands at 1.05 s; its head before the graphic is cut and it stops where the pop
    // starts, with a 5 ms fade.
    const std::int64_t popStart = kSecond + Millis(500) - SoundTicks(Sound("pop-soft").anchorFrame);
    EXPECT_EQ(laid[0].graphicCueId, "whoosh");
    EXPECT_EQ(laid[0].timelineStart, kSecond);
    EXPECT_EQ(laid[0].sourceIn, SoundTicks(Sound("whoosh-air").anchorFrame) - Millis(50));
    EXPECT_EQ(laid[0].timelineDuration, popStart - kSecond);
    EXPECT_EQ(laid[0].sourceOut, laid[0].sourceIn + laid[0].timelineDuration);
    EXPECT_EQ(laid[0].fadeOut, kFiveMs);
    EXPECT_EQ(laid[0].audio.gainDb.constant, -3);
    // The pop plays whole.
    EXPECT_EQ(laid[1].graphicCueId, "pop");
    EXPECT_EQ(laid[1].timelineStart, popStart);
    EXPECT_EQ(laid[1].timelineDuration, SoundTicks(Sound("pop-soft").frameCount));
    EXPECT_EQ(laid[1].fadeOut, 0);
    // The tick runs past the graphic's end and is cut there.
    const std::int64_t tickStart = kSecond + Millis(1990) - SoundTicks(Sound("tick-fine").anchorFrame);
    EXPECT_EQ(laid[2].graphicCueId, "tick");
    EXPECT_EQ(laid[2].timelineStart, tickStart);
    EXPECT_EQ(laid[2].timelineDuration, 3 * kSecond - tickStart);
    EXPECT_EQ(laid[2].fadeOut, std::min(laid[2].timelineDuration / 2, kFiveMs));
    for (const Clip& clip : laid) {
        EXPECT_EQ(clip.linkGroupId, graphic.linkGroupId);
        EXPECT_EQ(clip.graphicHostId, f.graphic);
        EXPECT_EQ(f.TrackOf(clip.id), f.a1);
    }
}

TEST(GraphicSoundTest, LayingAgainKeepsTheUsersOffsetTrackAndUnlinking) {
    Fixture f(MixedCues());
    f.Place();
    // The user moves the sounds one second later onto a new track and unlinks them.
    const std::uint64_t a2 = (*command_detail::AppendTrack(f.project, f.Live(), TrackKind::Audio))->id;
    for (Clip clip : f.Laid()) {
        ASSERT_TRUE(f.Live().FindTrack(f.a1)->Remove(clip.id));
        clip.timelineStart += kSecond;
        clip.linkGroupId = 0;
        ASSERT_TRUE(f.Live().FindTrack(a2)->Insert(clip));
    }
    const std::vector<Clip> moved = f.Laid();
    const GraphicCueLayout layout = CaptureGraphicCueLayout(f.project, f.Seq(), f.Graphic());
    EXPECT_EQ(layout, (GraphicCueLayout{true, false, false, a2, kSecond}));

    f.Place();
    const std::vector<Clip> again = f.Laid();
    ASSERT_EQ(again.size(), moved.size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_NE(again[i].id, moved[i].id);
        EXPECT_EQ(again[i].timelineStart, moved[i].timelineStart);
        EXPECT_EQ(again[i].timelineDuration, moved[i].timelineDuration);
        EXPECT_EQ(again[i].linkGroupId, 0u);
        EXPECT_EQ(f.TrackOf(again[i].id), a2);
    }
    EXPECT_TRUE(f.Get(f.a1).Clips().empty());
}

TEST(GraphicSoundTest, ABusyOrLockedTrackSendsTheSoundsToANewOne) {
    for (bool lock : {false, true}) {
        SCOPED_TRACE(lock ? "locked" : "busy");
        Fixture f(MixedCues());
        if (lock) {
            f.Live().FindTrack(f.a1)->MutableData().locked = true;
        } else {
            f.AddMovieClip();
            Clip busy = ClipAtFrames(f.project.TakeId(), 0, 200, testing::kRate25, ClipKind::Audio);
            busy.sourceId = f.media;
            ASSERT_TRUE(f.Live().FindTrack(f.a1)->Insert(busy));
        }
        f.Place();
        ASSERT_EQ(f.Seq()->audioTracks.size(), 2u);
        const std::uint64_t a2 = f.Seq()->audioTracks[1]->id;
        for (const Clip& clip : f.Laid()) EXPECT_EQ(f.TrackOf(clip.id), a2);
        if (!lock) continue;
        // Laid sounds are taken off a locked track too, and the capture says so.
        std::vector<Clip> laid = f.Laid();
        f.Live().FindTrack(a2)->MutableData().locked = true;
        EXPECT_TRUE(CaptureGraphicCueLayout(f.project, f.Seq(), f.Graphic()).locked);
        f.Place();
        EXPECT_EQ(f.Seq()->audioTracks.size(), 3u);
        EXPECT_TRUE(f.Get(a2).Clips().empty());
        EXPECT_EQ(f.Laid().size(), laid.size());
    }
}

TEST(GraphicSoundTest, NothingToLayClearsTheFlagAndTheTypewriterWaitsForItsNodes) {
    Fixture f({Cue("late", "tick-fine", Millis(2500))});
    f.Live().FindClip(f.graphic)->graphicAudioOnTrack = true;
    f.Place();
    EXPECT_FALSE(f.Graphic().graphicAudioOnTrack);
    EXPECT_TRUE(f.Laid().empty());
    EXPECT_EQ(f.Graphic().linkGroupId, 0u);

    Fixture typewriter({Cue("key", "pop-soft", Millis(100))}, "writer-card");
    EXPECT_TRUE(PlanGraphicSoundCues(typewriter.project, typewriter.Seq(), typewriter.Graphic()).empty());
    Fixture plain({Cue("key", "pop-soft", Millis(100))});
    const std::vector<PlannedCue> plan = PlanGraphicSoundCues(plain.project, plain.Seq(), plain.Graphic());
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].time, kSecond + Millis(100));
    EXPECT_EQ(plan[0].sound, &Sound("pop-soft"));
}

TEST(GraphicSoundTest, SoundEffectsGoOnTheFirstFreeUnlockedAudioTrack) {
    struct Case {
        const char* label;
        std::string sound;
        std::int64_t time;
        bool busy;
        bool locked;
        int push;
        std::size_t tracks;
    };
    const Case cases[] = {
        {"a free track", "whoosh-air", 2 * kSecond, false, false, kApplied, 1},
        {"a busy track", "whoosh-air", 2 * kSecond, true, false, kApplied, 2},
        {"a locked track", "whoosh-air", 2 * kSecond, false, true, kApplied, 2},
        {"a sound that is not shipped", "whoosh-nowhere", 2 * kSecond, false, false, kRefused, 1},
        {"a sound not installed", "glass-chime", 2 * kSecond, false, false, kRefused, 1},
        {"a negative time", "whoosh-air", -1, false, false, kRefused, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f({});
        if (c.busy) {
            Clip busy = ClipAtFrames(f.project.TakeId(), 0, 200, testing::kRate25, ClipKind::Audio);
            busy.sourceId = f.media;
            ASSERT_TRUE(f.Live().FindTrack(f.a1)->Insert(busy));
        }
        f.Live().FindTrack(f.a1)->MutableData().locked = c.locked;
        auto slot = std::make_shared<std::uint64_t>(0);
        ProjectCommandPtr command = AddSoundEffect(f.sequence, c.sound, c.time, slot);
        ASSERT_TRUE(command);
        EXPECT_EQ(command->Label(), L"Add Sound Effect");
        if (c.push != kApplied) {
            ExpectNoStep(f, std::move(command), c.push);
            EXPECT_EQ(*slot, 0u);
            continue;
        }
        ExpectRoundTrip(f, std::move(command));
        EXPECT_EQ(f.Seq()->audioTracks.size(), c.tracks);
        const Clip* clip = f.Seq().FindClip(*slot);
        ASSERT_TRUE(clip);
        EXPECT_EQ(f.TrackOf(*slot), f.Seq()->audioTracks.back()->id);
        EXPECT_EQ(clip->timelineStart, 2 * kSecond - SoundTicks(Sound("whoosh-air").anchorFrame));
        EXPECT_EQ(f.project.FindMedia(clip->sourceId)->bundledSoundId, "whoosh-air");
    }
}

TEST(GraphicSoundTest, TransitionSoundsAreSetKeptRemadeAndRemoved) {
    struct Case {
        const char* label;
        bool crossfade;
        std::string present;
        bool deleteMedia;
        bool lock;
        std::string next;
        int push;
    };
    const Case cases[] = {
        {"a new sound", false, "", false, false, "pop-soft", kApplied},
        {"the same sound with its item", false, "pop-soft", false, false, "pop-soft", kNoChange},
        {"the same sound whose item was deleted", false, "pop-soft", true, false, "pop-soft", kApplied},
        {"removing the sound", false, "pop-soft", false, false, "", kApplied},
        {"no sound to remove", false, "", false, false, "", kNoChange},
        {"a sound that is not shipped", false, "", false, false, "nowhere", kRefused},
        {"a crossfade", true, "", false, false, "pop-soft", kRefused},
        {"a locked track", false, "", false, true, "pop-soft", kRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f({});
        const std::uint64_t track = c.crossfade ? f.a1 : f.v1;
        Clip second = ClipAtFrames(f.project.TakeId(), 75, 25, testing::kRate25,
                                   c.crossfade ? ClipKind::Audio : ClipKind::Graphic);
        second.graphic = f.Graphic().graphic;
        second.sourceId = c.crossfade ? f.media : 0;
        second.sourceIn = 0;
        second.sourceOut = kSecond;
        Clip first = second;
        first.id = f.project.TakeId();
        first.timelineStart = Frames(50);
        if (c.crossfade) {
            ASSERT_TRUE(f.Live().FindTrack(track)->Insert(first));
        }
        ASSERT_TRUE(f.Live().FindTrack(track)->Insert(second));
        const std::uint64_t id = f.project.TakeId();
        ASSERT_TRUE(f.Live().FindTrack(track)->AddTransition(
            Frames(75), c.crossfade ? TransitionType::ConstantPower : TransitionType::CrossDissolve,
            Frames(10), TransitionAlignment::Centered, id));
        if (!c.present.empty()) {
            Transition& t = *f.Live().FindTrack(track)->FindTransition(id);
            t.soundId = c.present;
            t.soundMediaId = EnsureBundledSoundMedia(f.project, Sound(c.present.c_str()));
            if (c.deleteMedia) {
                ASSERT_TRUE(f.project.RemoveMedia(t.soundMediaId));
            }
        }
        f.Live().FindTrack(track)->MutableData().locked = c.lock;
        ProjectCommandPtr command = SetTransitionSound(f.sequence, track, id, c.next);
        EXPECT_EQ(command->Label(), L"Set Transition Sound");
        if (c.push != kApplied) {
            ExpectNoStep(f, std::move(command), c.push);
            continue;
        }
        f.Push(std::move(command));
        const Transition& t = *f.Get(track).FindTransition(id);
        EXPECT_EQ(t.soundId, c.next);
        const MediaItem* media = f.project.FindMedia(t.soundMediaId);
        EXPECT_EQ(media != nullptr, !c.next.empty());
        if (media) {
            EXPECT_EQ(media->bundledSoundId, c.next);
        }
        EXPECT_TRUE(f.Undo());
        EXPECT_EQ(f.Get(track).FindTransition(id)->soundId, c.present);
    }
}

}  // namespace
}  // namespace kvr::project::commands
