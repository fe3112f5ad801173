#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/project/MakeEffect.h"
#include "editor/project/commands/EffectEdits.h"
#include "editor/project/commands/tests/CommandTesting.h"

namespace kvr::project::commands {
namespace {

using testing::ClipAtFrames;
using testing::ExpectNoStep;
using testing::ExpectPush;
using testing::ExpectRoundTrip;
using testing::kApplied;
using testing::kNoChange;
using testing::kRefused;

using T = EffectType;

// A video clip and an audio clip with effects of the given types, and a video clip on a locked V2.
struct Fixture : testing::SequenceFixture {
    std::uint64_t video = 0;
    std::uint64_t audio = 0;
    std::uint64_t locked = 0;
    std::uint64_t lockedEffect = 0;

    explicit Fixture(const std::vector<EffectType>& videoEffects = {}) {
        video = Add(v1, ClipKind::Video, videoEffects);
        audio = Add(a1, ClipKind::Audio, {});
        Sequence& s = *project.FindSequence(sequence);
        const std::uint64_t v2 = (*command_detail::AppendTrack(project, s, TrackKind::Video))->id;
        locked = Add(v2, ClipKind::Video, {T::GaussianBlur});
        lockedEffect = Get(locked).effects[0].id;
        project.FindSequence(sequence)->FindTrack(v2)->MutableData().locked = true;
    }

    std::uint64_t Add(std::uint64_t track, ClipKind kind, const std::vector<EffectType>& effects,
                      std::int64_t frame = 0) {
        Clip clip = ClipAtFrames(project.TakeId(), frame, 25, testing::kRate25, kind);
        clip.sourceId = media;
        for (EffectType type : effects) clip.effects.push_back(MakeEffect(type, project.TakeId()));
        EXPECT_TRUE(project.FindSequence(sequence)->FindTrack(track)->Insert(clip));
        return clip.id;
    }
    const Clip& Get(std::uint64_t id) { return *Seq().FindClip(id); }
    std::vector<std::uint64_t> EffectIds(std::uint64_t clip) {
        std::vector<std::uint64_t> ids;
        for (const Effect& effect : Get(clip).effects) ids.push_back(effect.id);
        return ids;
    }
    std::vector<EffectType> Types(std::uint64_t clip) {
        std::vector<EffectType> types;
        for (const Effect& effect : Get(clip).effects) types.push_back(effect.type);
        return types;
    }
};

struct Ids {
    std::uint64_t sequence;
    std::uint64_t video;
    std::uint64_t audio;
    std::uint64_t locked;
    std::uint64_t lockedEffect;
    std::vector<std::uint64_t> effects;  // the video clip's, in stack order
};

EffectPreset PresetOf(EffectType type) {
    return {L"Preset", type, {}, {}};
}

TEST(EffectStackEditTest, TypeRulesDomainsLocksUnitsAndAnchorsDecideWhereEffectsGo) {
    const std::vector<EffectType> fourCaptionLike{T::Captions, T::MusicVisualization, T::Captions,
                                                  T::MusicVisualization};
    struct Case {
        const char* label;
        std::vector<EffectType> start;  // on the video clip
        std::function<ProjectCommandPtr(const Ids&)> make;
        int push;
        std::vector<EffectType> after;  // on the video clip
        std::size_t audioEffects;
    };
    const std::vector<Case> cases = {
        {"a gain skips the video clip and lands on the audio clip",
         {},
         [](const Ids& i) {
             return AddEffect(i.sequence, {i.video, i.audio}, T::Gain);
         },
         kApplied,
         {},
         1},
        {"a blur skips the audio clip",
         {},
         [](const Ids& i) {
             return AddEffect(i.sequence, {i.video, i.audio}, T::GaussianBlur);
         },
         kApplied,
         {T::GaussianBlur},
         0},
        {"a picture effect for only an audio clip is refused",
         {},
         [](const Ids& i) { return AddEffect(i.sequence, {i.audio}, T::GaussianBlur); },
         kRefused,
         {},
         0},
        {"captions with an audio clip in the list refuse the whole list",
         {},
         [](const Ids& i) {
             return AddEffect(i.sequence, {i.video, i.audio}, T::Captions);
         },
         kRefused,
         {},
         0},
        {"captions with a locked clip in the list refuse the whole list",
         {},
         [](const Ids& i) {
             return AddEffect(i.sequence, {i.video, i.locked}, T::Captions);
         },
         kRefused,
         {},
         0},
        {"a blur passes over the locked clip of a list",
         {},
         [](const Ids& i) {
             return AddEffect(i.sequence, {i.locked, i.video}, T::GaussianBlur);
         },
         kApplied,
         {T::GaussianBlur},
         0},
        {"a locked clip refuses a one-clip edit",
         {},
         [](const Ids& i) { return RemoveEffect(i.sequence, i.locked, i.lockedEffect); },
         kRefused,
         {},
         0},
        {"a fourth caption-like effect is accepted",
         {T::Captions, T::MusicVisualization, T::Captions},
         [](const Ids& i) { return AddEffect(i.sequence, {i.video}, T::MusicVisualization); },
         kApplied,
         fourCaptionLike,
         0},
        {"a fifth caption-like effect is refused by add", fourCaptionLike,
         [](const Ids& i) { return AddEffect(i.sequence, {i.video}, T::Captions); }, kRefused,
         fourCaptionLike, 0},
        {"a fifth caption-like effect is refused by paste", fourCaptionLike,
         [](const Ids& i) { return PasteEffect(i.sequence, MakeEffect(T::Captions, 0), {i.video}, 0, 0); },
         kRefused, fourCaptionLike, 0},
        {"a fifth caption-like effect is refused by preset", fourCaptionLike,
         [](const Ids& i) {
             return ApplyEffectPreset(i.sequence, PresetOf(T::MusicVisualization), {i.video});
         },
         kRefused, fourCaptionLike, 0},
        {"a fifth caption-like effect is refused by duplicate", fourCaptionLike,
         [](const Ids& i) { return DuplicateEffect(i.sequence, i.video, i.effects[1]); }, kRefused,
         fourCaptionLike, 0},
        {"a third caption-like effect duplicates right after itself",
         {T::Captions, T::MusicVisualization},
         [](const Ids& i) { return DuplicateEffect(i.sequence, i.video, i.effects[0]); },
         kApplied,
         {T::Captions, T::Captions, T::MusicVisualization},
         0},
        {"a particle system on a clip is never duplicated",
         {T::ParticleSystem},
         [](const Ids& i) { return DuplicateEffect(i.sequence, i.video, i.effects[0]); },
         kRefused,
         {T::ParticleSystem},
         0},
        {"a backdrop on a clip is never duplicated",
         {T::BackdropAurora},
         [](const Ids& i) { return DuplicateEffect(i.sequence, i.video, i.effects[0]); },
         kRefused,
         {T::BackdropAurora},
         0},
        {"an added pixel effect goes before the placement block",
         {T::StepRate, T::Border},
         [](const Ids& i) { return AddEffect(i.sequence, {i.video}, T::Sharpen); },
         kApplied,
         {T::StepRate, T::Sharpen, T::Border},
         0},
        {"a placement effect pasted before a pixel anchor goes to the end of its own block",
         {T::GaussianBlur, T::Border},
         [](const Ids& i) {
             return PasteEffect(i.sequence, MakeEffect(T::Aperture, 0), {i.video}, i.effects[0], 0);
         },
         kApplied,
         {T::GaussianBlur, T::Border, T::Aperture},
         0},
        {"a pixel effect pasted before a pixel anchor goes right before it",
         {T::GaussianBlur, T::Border},
         [](const Ids& i) {
             return PasteEffect(i.sequence, MakeEffect(T::Sharpen, 0), {i.video}, i.effects[0], 0);
         },
         kApplied,
         {T::Sharpen, T::GaussianBlur, T::Border},
         0},
        {"a pixel effect pasted after a pixel anchor goes right after it",
         {T::GaussianBlur, T::Vignette, T::Border},
         [](const Ids& i) {
             return PasteEffect(i.sequence, MakeEffect(T::Sharpen, 0), {i.video}, 0, i.effects[0]);
         },
         kApplied,
         {T::GaussianBlur, T::Sharpen, T::Vignette, T::Border},
         0},
        {"an anchor on another clip counts as none",
         {T::GaussianBlur, T::Border},
         [](const Ids& i) {
             return PasteEffect(i.sequence, MakeEffect(T::Sharpen, 0), {i.video}, i.lockedEffect, 0);
         },
         kApplied,
         {T::GaussianBlur, T::Sharpen, T::Border},
         0},
        {"moving down within the block shifts the others up",
         {T::GaussianBlur, T::Sharpen, T::Vignette},
         [](const Ids& i) { return MoveEffect(i.sequence, i.video, i.effects[0], 2); },
         kApplied,
         {T::Sharpen, T::Vignette, T::GaussianBlur},
         0},
        {"moving up within the block shifts the others down",
         {T::GaussianBlur, T::Sharpen, T::Vignette},
         [](const Ids& i) { return MoveEffect(i.sequence, i.video, i.effects[2], 0); },
         kApplied,
         {T::Vignette, T::GaussianBlur, T::Sharpen},
         0},
        {"moving to its own index changes nothing",
         {T::GaussianBlur, T::Sharpen},
         [](const Ids& i) { return MoveEffect(i.sequence, i.video, i.effects[1], 1); },
         kNoChange,
         {T::GaussianBlur, T::Sharpen},
         0},
        {"moving to the stack size is refused",
         {T::GaussianBlur, T::Sharpen},
         [](const Ids& i) { return MoveEffect(i.sequence, i.video, i.effects[0], 2); },
         kRefused,
         {T::GaussianBlur, T::Sharpen},
         0},
        {"moving to -1 is refused",
         {T::GaussianBlur, T::Sharpen},
         [](const Ids& i) { return MoveEffect(i.sequence, i.video, i.effects[0], -1); },
         kRefused,
         {T::GaussianBlur, T::Sharpen},
         0},
        {"moving into another unit's block is refused",
         {T::GaussianBlur, T::Border},
         [](const Ids& i) { return MoveEffect(i.sequence, i.video, i.effects[0], 1); },
         kRefused,
         {T::GaussianBlur, T::Border},
         0},
        {"disabling changes the flag",
         {T::GaussianBlur},
         [](const Ids& i) { return SetEffectEnabled(i.sequence, i.video, i.effects[0], false); },
         kApplied,
         {T::GaussianBlur},
         0},
        {"enabling an enabled effect changes nothing",
         {T::GaussianBlur},
         [](const Ids& i) { return SetEffectEnabled(i.sequence, i.video, i.effects[0], true); },
         kNoChange,
         {T::GaussianBlur},
         0},
        {"removing keeps the order of the others",
         {T::GaussianBlur, T::Sharpen, T::Vignette},
         [](const Ids& i) { return RemoveEffect(i.sequence, i.video, i.effects[1]); },
         kApplied,
         {T::GaussianBlur, T::Vignette},
         0},
        {"removing an effect the clip lacks is refused",
         {T::GaussianBlur},
         [](const Ids& i) { return RemoveEffect(i.sequence, i.video, i.lockedEffect); },
         kRefused,
         {T::GaussianBlur},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f(c.start);
        const Ids ids{f.sequence, f.video, f.audio, f.locked, f.lockedEffect, f.EffectIds(f.video)};
        ProjectCommandPtr command = c.make(ids);
        ASSERT_TRUE(command);
        ExpectPush(f, std::move(command), c.push);
        EXPECT_EQ(f.Types(f.video), c.after);
        EXPECT_EQ(f.Get(f.audio).effects.size(), c.audioEffects);
        EXPECT_EQ(f.Get(f.locked).effects.size(), 1u);
    }
}

TEST(EffectStackEditTest, FactoriesGiveNoCommandForArgumentsThatCanNeverEdit) {
    EXPECT_FALSE(AddEffect(1, {}, T::GaussianBlur));
    EXPECT_FALSE(AddEffect(1, {2}, T::ParticleSystem));
    EXPECT_FALSE(AddEffect(1, {2}, T::BackdropAurora));
    EXPECT_FALSE(PasteEffect(1, MakeEffect(T::GaussianBlur, 0), {2}, 3, 4));
    EXPECT_FALSE(PasteEffect(1, MakeEffect(T::ParticleSystem, 0), {2}, 0, 0));
    EXPECT_FALSE(PasteEffect(1, MakeEffect(T::GaussianBlur, 0), {}, 0, 0));
    EXPECT_FALSE(ApplyEffectPreset(1, PresetOf(T::BackdropStarfield), {2}));
    EXPECT_FALSE(DuplicateEffect(1, 0, 3));
    EXPECT_FALSE(DuplicateEffect(1, 2, 0));
    EXPECT_TRUE(RemoveEffect(0, 0, 0));
    EXPECT_TRUE(SetEffectEnabled(0, 0, 0, true));
    EXPECT_TRUE(MoveEffect(0, 0, 0, 0));
}

TEST(EffectStackEditTest, LabelsNameTheTypePresetAndSwitch) {
    EXPECT_EQ(AddEffect(1, {2}, T::GaussianBlur)->Label(),
              L"Add " + std::wstring(EffectName(T::GaussianBlur)));
    EXPECT_EQ(PasteEffect(1, MakeEffect(T::Sharpen, 0), {2}, 0, 0)->Label(), L"Paste Effect");
    EXPECT_EQ(ApplyEffectPreset(1, {L"Warm Glow", T::Bloom, {}, {}}, {2})->Label(), L"Apply Warm Glow");
    EXPECT_EQ(DuplicateEffect(1, 2, 3)->Label(), L"Duplicate Effect");
    EXPECT_EQ(RemoveEffect(1, 2, 3)->Label(), L"Delete Effect");
    EXPECT_EQ(SetEffectEnabled(1, 2, 3, true)->Label(), L"Enable Effect");
    EXPECT_EQ(SetEffectEnabled(1, 2, 3, false)->Label(), L"Disable Effect");
    EXPECT_EQ(MoveEffect(1, 2, 3, 0)->Label(), L"Reorder Effect");
}

TEST(EffectStackEditTest, EachClipOfAnAddDrawsTheNextIdInListOrder) {
    Fixture f;
    const std::uint64_t second = f.Add(f.v1, ClipKind::Video, {}, 25);
    const std::uint64_t third = f.Add(f.v1, ClipKind::Video, {}, 50);
    const std::uint64_t counter = f.project.data().idCounter;

    ExpectRoundTrip(f, AddEffect(f.sequence, {third, f.video, second}, T::Vignette));

    EXPECT_EQ(f.EffectIds(third), std::vector<std::uint64_t>{counter + 1});
    EXPECT_EQ(f.EffectIds(f.video), std::vector<std::uint64_t>{counter + 2});
    EXPECT_EQ(f.EffectIds(second), std::vector<std::uint64_t>{counter + 3});
    EXPECT_EQ(f.Get(f.video).effects[0], MakeEffect(T::Vignette, counter + 2));
}

TEST(EffectStackEditTest, PastedCopiesKeepTheirStateButDropAMaskTheTargetLacks) {
    Fixture f;
    const std::uint64_t masked = f.Add(f.v1, ClipKind::Video, {}, 25);
    Mask mask;
    mask.id = 777;
    f.project.FindSequence(f.sequence)->FindClip(masked)->masks.push_back(mask);

    Effect copied = MakeEffect(T::GaussianBlur, 55);
    copied.enabled = false;
    copied.maskId = 777;
    copied.maskInverted = true;
    copied.params.push_back(DefaultEffectParam(L"Radius"));
    copied.params[0].value.constant = 42;
    ExpectRoundTrip(f, PasteEffect(f.sequence, copied, {f.video, masked}, 0, 0));

    const Effect& onVideo = f.Get(f.video).effects.at(0);
    const Effect& onMasked = f.Get(masked).effects.at(0);
    EXPECT_NE(onVideo.id, 55u);
    EXPECT_NE(onMasked.id, onVideo.id);
    EXPECT_FALSE(onVideo.enabled);
    EXPECT_EQ(onVideo.params, copied.params);
    EXPECT_EQ(onVideo.maskId, 0u);
    EXPECT_FALSE(onVideo.maskInverted);
    EXPECT_EQ(onMasked.maskId, 777u);
    EXPECT_TRUE(onMasked.maskInverted);
}

TEST(EffectStackEditTest, DuplicateSitsDirectlyAfterTheOriginalWithItsValues) {
    Fixture f({T::GaussianBlur, T::Sharpen});
    Effect& original = f.project.FindSequence(f.sequence)->FindClip(f.video)->effects[0];
    original.enabled = false;
    original.params.push_back(DefaultEffectParam(L"Radius"));
    original.params[0].value.constant = 12;
    const Effect before = original;

    ExpectRoundTrip(f, DuplicateEffect(f.sequence, f.video, before.id));

    const std::vector<Effect>& effects = f.Get(f.video).effects;
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[0], before);
    Effect copy = effects[1];
    EXPECT_NE(copy.id, before.id);
    copy.id = before.id;
    EXPECT_EQ(copy, before);
    EXPECT_EQ(effects[2].type, T::Sharpen);
}

TEST(EffectStackEditTest, PresetValuesAreClampedIntoTheirParameters) {
    Fixture f;
    const Effect plain = MakeEffect(T::MusicVisualization, 0);
    const EffectParam& first = plain.params.at(0);
    const EffectPreset preset{
        L"Loud", T::MusicVisualization, {{first.name, first.maximum + 1000}, {L"No Such", 3}}, {}};

    ExpectRoundTrip(f, ApplyEffectPreset(f.sequence, preset, {f.video}));

    const Effect& applied = f.Get(f.video).effects.at(0);
    EXPECT_NE(applied.id, 0u);
    EXPECT_EQ(applied.params[0].value.constant, first.maximum);
}

}  // namespace
}  // namespace kvr::project::commands
