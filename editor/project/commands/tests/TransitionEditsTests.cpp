#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/project/commands/TransitionEdits.h"
#include "editor/project/commands/tests/CommandTesting.h"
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
using A = TransitionAlignment;
using T = TransitionType;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// V1: [0,75) [75,150) [150,225) playing the 10 s movie from frames 25, 25 and 5; A1: the first two
// again, linked to them.
struct Fixture : testing::SequenceFixture {
    std::uint64_t audioIn = 0;

    Fixture() {
        const std::uint64_t first = project.TakeId();
        const std::uint64_t second = project.TakeId();
        Place(v1, ClipKind::Video, 0, 25, first);
        Place(v1, ClipKind::Video, 75, 25, second);
        Place(v1, ClipKind::Video, 150, 5, 0);
        Place(a1, ClipKind::Audio, 0, 25, first);
        audioIn = Place(a1, ClipKind::Audio, 75, 25, second);
    }

    std::uint64_t Place(std::uint64_t track, ClipKind kind, std::int64_t first, std::int64_t sourceFrame,
                        std::uint64_t link) {
        Clip clip = ClipAtFrames(project.TakeId(), first, 75, testing::kRate25, kind, sourceFrame);
        clip.sourceId = media;
        clip.linkGroupId = link;
        EXPECT_TRUE(project.FindSequence(sequence)->FindTrack(track)->Insert(clip));
        return clip.id;
    }
    std::uint64_t Put(std::uint64_t track, std::int64_t cutFrame, TransitionType type, std::int64_t frames,
                      TransitionAlignment alignment = A::Centered) {
        const std::uint64_t id = project.TakeId();
        EXPECT_TRUE(project.FindSequence(sequence)->FindTrack(track)->AddTransition(
            Frames(cutFrame), type, Frames(frames), alignment, id));
        return id;
    }
    // A track of the kind holding two clips that meet at frame 75.
    std::uint64_t AddCutTrack(TrackKind kind, bool locked, bool targeted) {
        Sequence& s = *project.FindSequence(sequence);
        const std::uint64_t id = (*command_detail::AppendTrack(project, s, kind))->id;
        const ClipKind clipKind = kind == TrackKind::Audio ? ClipKind::Audio : ClipKind::Video;
        Place(id, clipKind, 0, 25, 0);
        Place(id, clipKind, 75, 25, 0);
        Track& track = *project.FindSequence(sequence)->FindTrack(id);
        track.MutableData().locked = locked;
        track.MutableData().targeted = targeted;
        return id;
    }
    const Track& Get(std::uint64_t track) { return *Seq().FindTrack(track); }
    const Transition& At(std::uint64_t track, std::size_t index = 0) {
        return Get(track).Transitions().at(index);
    }
};

TEST(TransitionEditTest, AddingPlacesOneSecondAtTheFrameWithACrossfadeOnLinkedAudio) {
    Fixture f;
    ExpectRoundTrip(f, AddTransition(f.sequence, f.v1, Frames(76) - 1, T::CrossDissolve, 0, A::StartAtCut, "",
                                     "", std::nullopt, std::nullopt));
    ASSERT_EQ(f.Get(f.v1).Transitions().size(), 1u);
    const Transition& picture = f.At(f.v1);
    EXPECT_EQ(picture.cutPoint, Frames(75));
    EXPECT_EQ(picture.duration, kSecond);
    EXPECT_EQ(picture.alignment, A::StartAtCut);
    ASSERT_EQ(f.Get(f.a1).Transitions().size(), 1u);
    const Transition& crossfade = f.At(f.a1);
    EXPECT_EQ(crossfade.type, T::ConstantPower);
    EXPECT_EQ(crossfade.cutPoint, Frames(75));
    EXPECT_EQ(crossfade.duration, kSecond);
    EXPECT_EQ(crossfade.alignment, A::StartAtCut);
    EXPECT_NE(crossfade.id, picture.id);
}

TEST(TransitionEditTest, AddingWithoutATrackUsesEveryTargetedUnlockedTrackWhereItFits) {
    Fixture f;
    const std::uint64_t v2 = f.AddCutTrack(TrackKind::Video, false, true);
    const std::uint64_t locked = f.AddCutTrack(TrackKind::Video, true, true);
    const std::uint64_t untargeted = f.AddCutTrack(TrackKind::Video, false, false);
    ExpectRoundTrip(f, AddTransition(f.sequence, 0, Frames(75), T::WipeLeft, Frames(10), A::Centered, "", "",
                                     std::nullopt, std::nullopt));
    EXPECT_EQ(f.Get(f.v1).Transitions().size(), 1u);
    EXPECT_EQ(f.Get(v2).Transitions().size(), 1u);
    EXPECT_NE(f.At(f.v1).id, f.At(v2).id);
    EXPECT_TRUE(f.Get(locked).Transitions().empty());
    EXPECT_TRUE(f.Get(untargeted).Transitions().empty());
    EXPECT_EQ(f.Get(f.a1).Transitions().size(), 1u);

    for (Track* track : f.project.FindSequence(f.sequence)->AllTracks())
        track->MutableData().targeted = false;
    ExpectNoStep(f,
                 AddTransition(f.sequence, 0, Frames(150), T::WipeLeft, Frames(10), A::Centered, "", "",
                               std::nullopt, std::nullopt),
                 kRefused);
}

TEST(TransitionEditTest, ASmartTransitionIsAddedFromItsPackage) {
    const TransitionPackage& package = SmartTransitionCatalog().front();
    Fixture f;
    ExpectRoundTrip(f, AddTransition(f.sequence, f.v1, Frames(75), T::SmartTransition, Frames(10),
                                     A::Centered, package.id, "", std::nullopt, std::nullopt));
    const Transition& added = f.At(f.v1);
    EXPECT_EQ(added.package, package.id);
    EXPECT_EQ(added.packageSeed, MakeSmartTransitionSeed(package.id, added.id, Frames(75)));
    EXPECT_EQ(added.params, package.params);
    ExpectNoStep(f,
                 AddTransition(f.sequence, f.v1, Frames(150), T::SmartTransition, Frames(10), A::Centered,
                               "no-such-package", "", std::nullopt, std::nullopt),
                 kRefused);
}

TEST(TransitionEditTest, AddingLaysNothingWhenALinkedCrossfadeDoesNotFit) {
    Fixture f;
    Clip& in = *f.project.FindSequence(f.sequence)->FindClip(f.audioIn);
    in.timelineDuration = Frames(5);
    in.sourceOut = in.sourceIn + Frames(5);
    ExpectNoStep(f,
                 AddTransition(f.sequence, f.v1, Frames(75), T::CrossDissolve, Frames(20), A::StartAtCut, "",
                               "", std::nullopt, std::nullopt),
                 kRefused);
}

TEST(TransitionEditTest, AddingSetsFreezeAndSoundOnPictureTransitionsOnly) {
    kvr::testing::ShippedSoundFolder sounds;
    const GraphicSoundAsset& whoosh = *FindBundledGraphicSound("whoosh-air");
    sounds.Install(whoosh);
    struct Case {
        const char* label;
        std::uint64_t track;  // 0 = V1, 1 = A1
        TransitionType type;
        std::string sound;
        std::optional<bool> freeze;
        std::optional<double> phase;
        int push;
        bool frozen;
        double frozenPhase;
        bool withSound;
    };
    const Case cases[] = {
        {"a phase alone freezes", 0, T::CrossDissolve, "", std::nullopt, 0.25, kApplied, true, 0.25, false},
        {"a phase with freeze off stores both", 0, T::CrossDissolve, "", false, 0.75, kApplied, false, 0.75,
         false},
        {"freeze alone keeps the default phase", 0, T::CrossDissolve, "", true, std::nullopt, kApplied, true,
         0.5, false},
        {"a phase above 1 is refused", 0, T::CrossDissolve, "", std::nullopt, 1.2, kRefused, false, 0.5,
         false},
        {"a phase that is not a number is refused", 0, T::CrossDissolve, "", true, kNaN, kRefused, false, 0.5,
         false},
        {"a shipped sound plays at the cut", 0, T::CrossDissolve, "whoosh-air", std::nullopt, std::nullopt,
         kApplied, false, 0.5, true},
        {"a sound that is not shipped is refused", 0, T::CrossDissolve, "whoosh-nowhere", std::nullopt,
         std::nullopt, kRefused, false, 0.5, false},
        {"a crossfade takes no sound and no freeze", 1, T::ConstantGain, "whoosh-air", true, 0.2, kApplied,
         false, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        const std::uint64_t track = c.track == 0 ? f.v1 : f.a1;
        ProjectCommandPtr command = AddTransition(f.sequence, track, Frames(75), c.type, Frames(10),
                                                  A::Centered, "", c.sound, c.freeze, c.phase);
        EXPECT_EQ(dynamic_cast<command_detail::ProjectEdit*>(command.get()) != nullptr, !c.sound.empty());
        if (c.push != kApplied) {
            ExpectNoStep(f, std::move(command), c.push);
            continue;
        }
        ExpectRoundTrip(f, std::move(command));
        const Transition& added = f.At(track);
        EXPECT_EQ(added.freeze, c.frozen);
        EXPECT_EQ(added.freezePhase, c.frozenPhase);
        EXPECT_EQ(added.soundId, c.withSound ? "whoosh-air" : "");
        const MediaItem* media = f.project.FindMedia(added.soundMediaId);
        EXPECT_EQ(media != nullptr, c.withSound);
        if (media) {
            EXPECT_EQ(media->bundledSoundId, "whoosh-air");
            EXPECT_EQ(media->path, GraphicSoundFilePath(whoosh.assetPath));
        }
        // Only picture transitions bring crossfades on linked audio.
        EXPECT_EQ(f.Get(f.a1).Transitions().size(), 1u);
        EXPECT_EQ(f.Get(f.v1).Transitions().size(), c.track == 0 ? 1u : 0u);
    }
}

TEST(TransitionEditTest, EditsOfOneTransitionChangeOnlyWhatTheyMay) {
    const std::string package = SmartTransitionCatalog().front().id;
    struct Ids {
        std::uint64_t sequence;
        std::uint64_t v1;
        std::uint64_t a1;
        std::uint64_t dissolve;   // V1 at 75, centered, 20 frames
        std::uint64_t kinetic;    // V1 at 150, centered, 20 frames
        std::uint64_t crossfade;  // A1 at 75
    };
    struct Case {
        const char* label;
        std::function<ProjectCommandPtr(const Ids&)> make;
        int push;
        std::function<void(Fixture&, const Ids&)> check;
    };
    const auto find = [](Fixture& f, std::uint64_t track, std::uint64_t id) -> const Transition& {
        return *f.Get(track).FindTransition(id);
    };
    const std::vector<Case> cases = {
        {"a duration of one and a half frames stores one frame",
         [](const Ids& i) {
             return SetTransitionDuration(i.sequence, i.v1, i.dissolve, Frames(1) + Frames(1) / 2);
         },
         kApplied,
         [&](Fixture& f, const Ids& i) { EXPECT_EQ(find(f, i.v1, i.dissolve).duration, Frames(1)); }},
        {"the present duration changes nothing",
         [](const Ids& i) { return SetTransitionDuration(i.sequence, i.v1, i.dissolve, Frames(20)); },
         kNoChange, nullptr},
        {"a duration longer than the clips is refused",
         [](const Ids& i) { return SetTransitionDuration(i.sequence, i.v1, i.dissolve, Frames(151)); },
         kRefused, nullptr},
        {"a duration of zero is refused",
         [](const Ids& i) { return SetTransitionDuration(i.sequence, i.v1, i.dissolve, 0); }, kRefused,
         nullptr},
        {"a new alignment that fits",
         [](const Ids& i) { return SetTransitionAlignment(i.sequence, i.v1, i.dissolve, A::EndAtCut); },
         kApplied,
         [&](Fixture& f, const Ids& i) { EXPECT_EQ(find(f, i.v1, i.dissolve).alignment, A::EndAtCut); }},
        {"the same alignment changes nothing",
         [](const Ids& i) { return SetTransitionAlignment(i.sequence, i.v1, i.dissolve, A::Centered); },
         kNoChange, nullptr},
        {"a crossfade type on a video track is refused",
         [](const Ids& i) { return SetTransitionType(i.sequence, i.v1, i.dissolve, T::ConstantGain, ""); },
         kRefused, nullptr},
        {"a picture type on an audio track is refused",
         [](const Ids& i) { return SetTransitionType(i.sequence, i.a1, i.crossfade, T::WipeLeft, ""); },
         kRefused, nullptr},
        {"another picture type keeps the timing and conforms the parameters",
         [](const Ids& i) { return SetTransitionType(i.sequence, i.v1, i.kinetic, T::CrossDissolve, ""); },
         kApplied,
         [&](Fixture& f, const Ids& i) {
             const Transition& t = find(f, i.v1, i.kinetic);
             EXPECT_EQ(t.type, T::CrossDissolve);
             EXPECT_EQ(t.duration, Frames(20));
             EXPECT_EQ(t.alignment, A::Centered);
             EXPECT_EQ(t.params, TransitionParams(T::CrossDissolve));
         }},
        {"the same type changes nothing",
         [](const Ids& i) { return SetTransitionType(i.sequence, i.v1, i.dissolve, T::CrossDissolve, "x"); },
         kNoChange, nullptr},
        {"a package that does not exist is refused",
         [](const Ids& i) {
             return SetTransitionType(i.sequence, i.v1, i.dissolve, T::SmartTransition, "nowhere");
         },
         kRefused, nullptr},
        {"a known package sets its version and seed",
         [&](const Ids& i) {
             return SetTransitionType(i.sequence, i.v1, i.dissolve, T::SmartTransition, package);
         },
         kApplied,
         [&](Fixture& f, const Ids& i) {
             const Transition& t = find(f, i.v1, i.dissolve);
             EXPECT_EQ(t.package, package);
             EXPECT_EQ(t.packageVersion, static_cast<std::int32_t>(FindSmartTransition(package)->version));
             EXPECT_EQ(t.packageSeed, MakeSmartTransitionSeed(package, i.dissolve, Frames(75)));
             EXPECT_EQ(t.params, FindSmartTransition(package)->params);
         }},
        {"freezing at 0",
         [](const Ids& i) { return SetTransitionFreeze(i.sequence, i.v1, i.dissolve, true, 0.0); }, kApplied,
         [&](Fixture& f, const Ids& i) {
             EXPECT_TRUE(find(f, i.v1, i.dissolve).freeze);
             EXPECT_EQ(find(f, i.v1, i.dissolve).freezePhase, 0);
         }},
        {"freezing at 1",
         [](const Ids& i) { return SetTransitionFreeze(i.sequence, i.v1, i.dissolve, true, 1.0); }, kApplied,
         [&](Fixture& f, const Ids& i) { EXPECT_EQ(find(f, i.v1, i.dissolve).freezePhase, 1); }},
        {"freezing without a phase keeps the present one",
         [](const Ids& i) { return SetTransitionFreeze(i.sequence, i.v1, i.dissolve, true, std::nullopt); },
         kApplied, [&](Fixture& f, const Ids& i) { EXPECT_EQ(find(f, i.v1, i.dissolve).freezePhase, 0.5); }},
        {"freezing at 1.2 is refused",
         [](const Ids& i) { return SetTransitionFreeze(i.sequence, i.v1, i.dissolve, true, 1.2); }, kRefused,
         nullptr},
        {"freezing at -0.1 is refused",
         [](const Ids& i) { return SetTransitionFreeze(i.sequence, i.v1, i.dissolve, true, -0.1); }, kRefused,
         nullptr},
        {"freezing at a phase that is not a number is refused",
         [](const Ids& i) { return SetTransitionFreeze(i.sequence, i.v1, i.dissolve, true, kNaN); }, kRefused,
         nullptr},
        {"unfreezing what is not frozen changes nothing",
         [](const Ids& i) { return SetTransitionFreeze(i.sequence, i.v1, i.dissolve, false, std::nullopt); },
         kNoChange, nullptr},
        {"a crossfade never freezes",
         [](const Ids& i) { return SetTransitionFreeze(i.sequence, i.a1, i.crossfade, true, 0.3); }, kRefused,
         nullptr},
        {"a frozen phase leaves the flag alone",
         [](const Ids& i) { return SetTransitionFreezePhase(i.sequence, i.v1, i.dissolve, 0.25); }, kApplied,
         [&](Fixture& f, const Ids& i) {
             EXPECT_FALSE(find(f, i.v1, i.dissolve).freeze);
             EXPECT_EQ(find(f, i.v1, i.dissolve).freezePhase, 0.25);
         }},
        {"the present frozen phase changes nothing",
         [](const Ids& i) { return SetTransitionFreezePhase(i.sequence, i.v1, i.dissolve, 0.5); }, kNoChange,
         nullptr},
        {"a frozen phase that is not a number is refused",
         [](const Ids& i) { return SetTransitionFreezePhase(i.sequence, i.v1, i.dissolve, kNaN); }, kRefused,
         nullptr},
        {"a crossfade takes no frozen phase",
         [](const Ids& i) { return SetTransitionFreezePhase(i.sequence, i.a1, i.crossfade, 0.1); }, kRefused,
         nullptr},
        {"a value beyond the maximum stores the maximum",
         [](const Ids& i) { return SetTransitionParameter(i.sequence, i.v1, i.kinetic, L"Amount", 1e9); },
         kApplied,
         [&](Fixture& f, const Ids& i) {
             const EffectParam& amount = *find(f, i.v1, i.kinetic).Find(L"Amount");
             EXPECT_EQ(amount.value.constant, amount.maximum);
         }},
        {"a value that is not a number is refused",
         [](const Ids& i) { return SetTransitionParameter(i.sequence, i.v1, i.kinetic, L"Amount", kNaN); },
         kRefused, nullptr},
        {"a parameter the transition lacks is refused",
         [](const Ids& i) { return SetTransitionParameter(i.sequence, i.v1, i.kinetic, L"Nothing", 1); },
         kRefused, nullptr},
        {"resetting defaults changes nothing",
         [](const Ids& i) { return ResetTransitionParameters(i.sequence, i.v1, i.kinetic); }, kNoChange,
         nullptr},
        {"removing a transition", [](const Ids& i) { return RemoveTransition(i.sequence, i.v1, i.dissolve); },
         kApplied, [&](Fixture& f, const Ids& i) { EXPECT_FALSE(f.Get(i.v1).FindTransition(i.dissolve)); }},
        {"removing a transition of another track is refused",
         [](const Ids& i) { return RemoveTransition(i.sequence, i.a1, i.dissolve); }, kRefused, nullptr},
        {"a transition of another track is not found",
         [](const Ids& i) { return SetTransitionDuration(i.sequence, i.a1, i.dissolve, Frames(4)); },
         kRefused, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        const Ids ids{f.sequence,
                      f.v1,
                      f.a1,
                      f.Put(f.v1, 75, T::CrossDissolve, 20),
                      f.Put(f.v1, 150, T::KineticPush, 20),
                      f.Put(f.a1, 75, T::ConstantPower, 20)};
        ProjectCommandPtr command = c.make(ids);
        ASSERT_TRUE(command);
        ExpectPush(f, std::move(command), c.push);
        if (c.check) c.check(f, ids);
    }
}

TEST(TransitionEditTest, LabelsNameTheTypeOrPackage) {
    const TransitionPackage& package = SmartTransitionCatalog().front();
    EXPECT_EQ(AddTransition(1, 0, 0, T::WipeLeft, 0, A::Centered, "", "", {}, {})->Label(),
              L"Add " + std::wstring(TransitionName(T::WipeLeft)));
    EXPECT_EQ(AddTransition(1, 0, 0, T::SmartTransition, 0, A::Centered, package.id, "", {}, {})->Label(),
              L"Add " + package.name);
    EXPECT_EQ(SetTransitionType(1, 2, 3, T::SmartTransition, package.id)->Label(),
              L"Set Transition Type: " + package.name);
    EXPECT_EQ(SetTransitionType(1, 2, 3, T::DipToBlack, "")->Label(),
              L"Set Transition Type: " + std::wstring(TransitionName(T::DipToBlack)));
    EXPECT_EQ(SetTransitionFreeze(1, 2, 3, true, {})->Label(), L"Freeze Transition");
    EXPECT_EQ(SetTransitionFreeze(1, 2, 3, false, {})->Label(), L"Unfreeze Transition");
    EXPECT_EQ(SetTransitionFreezePhase(1, 2, 3, 0.5)->Label(), L"Set Frozen Phase");
    EXPECT_EQ(SetTransitionParameter(1, 2, 3, L"Amount", 1)->Label(), L"Set Amount");
    EXPECT_EQ(RemoveTransition(1, 2, 3)->Label(), L"Delete Transition");
    EXPECT_EQ(SetTransitionDuration(1, 2, 3, 4)->Label(), L"Set Transition Duration");
    EXPECT_EQ(SetTransitionAlignment(1, 2, 3, A::Centered)->Label(), L"Set Transition Alignment");
    EXPECT_EQ(ResetTransitionParameters(1, 2, 3)->Label(), L"Reset Transition");
    EXPECT_EQ(MoveTransitionToCut(1, 2, 3, 0, 0)->Label(), L"Move Transition");
}

TEST(TransitionEditTest, SmartTransitionToItsOwnPackageAndResetAfterAChange) {
    const std::string package = SmartTransitionCatalog().front().id;
    Fixture f;
    const std::uint64_t id = f.Put(f.v1, 75, T::CrossDissolve, 20);
    ExpectRoundTrip(f, SetTransitionType(f.sequence, f.v1, id, T::SmartTransition, package));
    ExpectNoStep(f, SetTransitionType(f.sequence, f.v1, id, T::SmartTransition, package), kNoChange);
    const std::wstring first = f.At(f.v1).params.at(0).name;
    ExpectRoundTrip(f, SetTransitionParameter(f.sequence, f.v1, id, first, f.At(f.v1).params[0].minimum));
    ExpectRoundTrip(f, ResetTransitionParameters(f.sequence, f.v1, id));
    EXPECT_EQ(f.At(f.v1).params, FindSmartTransition(package)->params);
}

TEST(TransitionEditTest, ParameterDragsWithinTheMergeWindowAreOneStep) {
    Fixture f;
    const std::uint64_t id = f.Put(f.v1, 150, T::KineticPush, 20);
    const double before = f.At(f.v1).Find(L"Amount")->value.constant;
    ASSERT_EQ(f.Push(SetTransitionParameter(f.sequence, f.v1, id, L"Amount", 10)), kApplied);
    ASSERT_EQ(f.PushAfter(100, SetTransitionParameter(f.sequence, f.v1, id, L"Amount", 20)), kApplied);
    EXPECT_EQ(f.stack.commands.size(), 1u);
    EXPECT_EQ(f.At(f.v1).Find(L"Amount")->value.constant, 20);
    EXPECT_TRUE(f.Undo());
    EXPECT_EQ(f.At(f.v1).Find(L"Amount")->value.constant, before);
}

TEST(TransitionEditTest, MovingShortensToTheMediaAndKeepsTheLook) {
    Fixture f;
    const std::uint64_t id = f.Put(f.v1, 75, T::CrossDissolve, 20);
    const std::uint64_t fade = f.Put(f.a1, 75, T::ConstantPower, 20);
    Transition& look = *f.project.FindSequence(f.sequence)->FindTrack(f.v1)->FindTransition(id);
    look.freeze = true;
    look.freezePhase = 0.3;

    ExpectNoStep(f, MoveTransitionToCut(f.sequence, f.a1, fade, f.v1, Frames(150)), kRefused);
    ExpectNoStep(f, MoveTransitionToCut(f.sequence, f.v1, id, 0, Frames(75) + 3), kNoChange);
    ExpectNoStep(f, MoveTransitionToCut(f.sequence, f.v1, id, 0, Frames(30)), kRefused);
    ExpectNoStep(f, MoveTransitionToCut(f.sequence, f.v1, id, 0, -Frames(1)), kRefused);

    // The clip at 150 has five frames of media before its In point: a centered transition gets ten.
    ExpectRoundTrip(f, MoveTransitionToCut(f.sequence, f.v1, id, 0, Frames(150) + 7));
    ASSERT_EQ(f.Get(f.v1).Transitions().size(), 1u);
    const Transition& moved = f.At(f.v1);
    EXPECT_EQ(moved.id, id);
    EXPECT_EQ(moved.cutPoint, Frames(150));
    EXPECT_EQ(moved.duration, Frames(10));
    EXPECT_TRUE(moved.freeze);
    EXPECT_EQ(moved.freezePhase, 0.3);
}

TEST(TransitionEditTest, LockedTracksRefuseEveryEdit) {
    Fixture f;
    const std::uint64_t id = f.Put(f.v1, 75, T::CrossDissolve, 20);
    f.project.FindSequence(f.sequence)->FindTrack(f.v1)->MutableData().locked = true;
    ExpectNoStep(f, RemoveTransition(f.sequence, f.v1, id), kRefused);
    ExpectNoStep(f, SetTransitionDuration(f.sequence, f.v1, id, Frames(10)), kRefused);
    ExpectNoStep(f, MoveTransitionToCut(f.sequence, f.v1, id, 0, Frames(150)), kRefused);
    ExpectNoStep(
        f, AddTransition(f.sequence, f.v1, Frames(150), T::WipeLeft, Frames(10), A::Centered, "", "", {}, {}),
        kRefused);
}

}  // namespace
}  // namespace kvr::project::commands
