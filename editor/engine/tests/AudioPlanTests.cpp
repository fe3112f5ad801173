#include "editor/engine/AudioPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "editor/project/Project.h"
#include "editor/project/tests/ProjectTesting.h"

namespace {

using kvr::engine::AudioClipPlan;
using kvr::engine::AudioDspSignature;
using kvr::engine::AudioMixSignature;
using kvr::engine::AudioSequencePlan;
using kvr::engine::BuildAudioPlan;
using kvr::engine::BuildSourceAudioPlan;
using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::Effect;
using kvr::project::EffectParam;
using kvr::project::EffectType;
using kvr::project::MediaItem;
using kvr::project::Project;
using kvr::project::Sequence;
using kvr::project::Track;
using kvr::project::TrackKind;
using kvr::project::Transition;
using kvr::project::TransitionAlignment;
using kvr::project::TransitionType;
using kvr::project::testing::CutTransition;
using kvr::project::testing::MakeSequence;
using kvr::project::testing::MakeTrack;

constexpr std::uint64_t kMedia = 500;  // never a sequence id
constexpr std::int64_t kLong = 1'000'000'000;

MediaItem AudioMedia(std::uint64_t id, std::int64_t duration = kLong) {
    MediaItem media;
    media.id = id;
    media.name = L"tone";
    media.audioStreams = 1;
    media.sampleRate = 48000;
    media.channelCount = 2;
    media.duration = duration;
    media.optimizedPath = "/cache/tone.mov";
    media.optimizedState = kvr::project::MediaOptimizedState::Ready;
    return media;
}

Clip ClipOf(std::uint64_t id, ClipKind kind, std::uint64_t sourceId, std::int64_t start,
            std::int64_t duration) {
    Clip clip;
    clip.id = id;
    clip.kind = kind;
    clip.sourceId = sourceId;
    clip.timelineStart = start;
    clip.timelineDuration = duration;
    clip.sourceOut = duration;
    return clip;
}

// A nested sequence id n holding one audio clip (id 100 + n) of the media and, when `inner` is set, an
// audio clip (id 200 + n) that nests sequence `inner`.
Sequence Level(std::uint64_t n, std::uint64_t inner) {
    std::vector<Clip> clips{ClipOf(100 + n, ClipKind::Audio, kMedia, 0, 1000)};
    // Long enough that its window shows all of the nested sequence.
    if (inner != 0) clips.push_back(ClipOf(200 + n, ClipKind::Audio, inner, 1000, 100'000));
    return MakeSequence(n, {{}, {MakeTrack(n * 10, TrackKind::Audio, clips)}, {}});
}

std::vector<std::uint64_t> Ids(const AudioSequencePlan& plan) {
    std::vector<std::uint64_t> ids;
    for (const AudioClipPlan& entry : plan.clips) ids.push_back(entry.clip.id);
    return ids;
}

Project WithMedia(std::vector<MediaItem> media = {AudioMedia(kMedia)}) {
    Project project;
    for (MediaItem& item : media) project.AppendMediaForProjectIO(std::move(item));
    return project;
}

TEST(BuildAudioPlan, PlaysAudibleTracksAndTheSoundsOfTransitions) {
    struct Case {
        const char* label;
        std::function<void(Sequence&)> change;
        std::vector<std::uint64_t> ids;
    };
    const auto flags = [](int audio, int index, bool video, auto set) {
        return [=](Sequence& sequence) {
            auto& tracks = video ? sequence.MutableData().videoTracks : sequence.MutableData().audioTracks;
            set(tracks[static_cast<std::size_t>(index)].MutableData());
            (void)audio;
        };
    };
    const Case cases[] = {
        {"everything audible", [](Sequence&) {}, {11, 12, 90}},
        {"a muted track", flags(0, 0, false, [](Track::Data& d) { d.muted = true; }), {12, 90}},
        {"a disabled track", flags(0, 1, false, [](Track::Data& d) { d.enabled = false; }), {11, 90}},
        {"a soloed audio track silences the rest, video too",
         flags(0, 1, false, [](Track::Data& d) { d.soloed = true; }),
         {12}},
        {"a soloed video track alone silences nothing",
         flags(0, 0, true, [](Track::Data& d) { d.soloed = true; }),
         {11, 12, 90}},
        {"a muted video track has no transition sound",
         flags(0, 0, true, [](Track::Data& d) { d.muted = true; }),
         {11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Project project = WithMedia({AudioMedia(kMedia), AudioMedia(2)});
        Clip disabled = ClipOf(13, ClipKind::Audio, kMedia, 5000, 100);
        disabled.enabled = false;
        Track video = MakeTrack(
            3, TrackKind::Video,
            {ClipOf(21, ClipKind::Video, kMedia, 0, 1000), ClipOf(22, ClipKind::Video, kMedia, 1000, 1000)},
            {CutTransition{90, 1000, 200}});
        Transition* transition = video.FindTransition(90);
        transition->soundId = "pop-soft";
        transition->soundMediaId = 2;
        Sequence sequence = MakeSequence(
            7, {{video},
                {MakeTrack(1, TrackKind::Audio, {ClipOf(11, ClipKind::Audio, kMedia, 0, 100), disabled}),
                 MakeTrack(2, TrackKind::Audio,
                           {ClipOf(12, ClipKind::Audio, kMedia, 0, 100),
                            ClipOf(14, ClipKind::Audio, 99, 200, 100)})},
                {}});
        c.change(sequence);
        project.AddSequence(sequence, 0);
        const AudioSequencePlan plan = BuildAudioPlan(project, sequence, true);
        EXPECT_EQ(Ids(plan), c.ids);
        EXPECT_EQ(plan.sampleRate, 48000);
        EXPECT_EQ(plan.channelCount, 2);
        EXPECT_EQ(plan.duration, 5100) << "disabled clips count";
        for (const AudioClipPlan& entry : plan.clips) {
            if (entry.clip.id == 90) {
                EXPECT_EQ(entry.media.optimizedPath, "/cache/tone.mov")
                    << "transition sounds are taken unchanged";
            } else {
                EXPECT_TRUE(entry.media.optimizedPath.empty());
                EXPECT_EQ(entry.media.optimizedState, kvr::project::MediaOptimizedState::NotRequested);
            }
        }
    }
}

TEST(BuildAudioPlan, SkipsMissingOfflineAndSilentMediaAndKeepsOnlyCrossfades) {
    MediaItem offline = AudioMedia(2);
    offline.offline = true;
    MediaItem silent = AudioMedia(3);
    silent.audioStreams = 0;
    Project project = WithMedia({AudioMedia(kMedia), offline, silent});
    Sequence sequence = MakeSequence(
        7, {{},
            {MakeTrack(
                1, TrackKind::Audio,
                {ClipOf(11, ClipKind::Audio, kMedia, 0, 1000), ClipOf(12, ClipKind::Audio, 2, 1000, 1000),
                 ClipOf(13, ClipKind::Audio, 3, 2000, 1000), ClipOf(14, ClipKind::Audio, 42, 3000, 1000),
                 ClipOf(15, ClipKind::Video, kMedia, 4000, 1000),
                 ClipOf(16, ClipKind::Audio, kMedia, 5000, 1000),
                 ClipOf(17, ClipKind::Audio, kMedia, 6000, 1000)},
                {CutTransition{80, 6000, 200, TransitionAlignment::Centered, TransitionType::ConstantGain}})},
            {}});
    // A picture transition where no edit would put one: the plan still takes crossfades only.
    Track& track = sequence.MutableData().audioTracks[0];
    track.EnsureUniqueTransitions();
    Transition dissolve = *track.FindTransition(80);
    dissolve.id = 81;
    dissolve.type = TransitionType::CrossDissolve;
    track.MutableData().transitions->push_back(dissolve);
    project.AddSequence(sequence, 0);
    const AudioSequencePlan plan = BuildAudioPlan(project, sequence, false);
    EXPECT_EQ(Ids(plan), (std::vector<std::uint64_t>{11, 16, 17}));
    ASSERT_EQ(plan.transitions.size(), 1u);
    EXPECT_EQ(plan.transitions[0].id, 80u);
    EXPECT_EQ(plan.clips[0].media.optimizedPath, "/cache/tone.mov");
}

TEST(BuildAudioPlan, HearsNestingDownToTheEighthLevelAndNeverRepeatsACycle) {
    Project project = WithMedia();
    // Sequences 1..10, each nesting the next: the top is 1, level k below it is sequence 1 + k.
    for (std::uint64_t n = 1; n <= 10; ++n) project.AddSequence(Level(n, n < 10 ? n + 1 : 0), 0);
    const AudioSequencePlan deep = BuildAudioPlan(project, *project.FindSequence(1), false);
    std::vector<std::uint64_t> ids = Ids(deep);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{101, 102, 103, 104, 105, 106, 107, 108, 109}));
    for (const AudioClipPlan& entry : deep.clips) {
        EXPECT_EQ(entry.containerClipId, entry.clip.id == 101 ? 0u : 201u) << entry.clip.id;
    }

    // 20 nests 21, which nests 20 again.
    project.AddSequence(Level(20, 21), 0);
    project.AddSequence(Level(21, 20), 0);
    const AudioSequencePlan cycle = BuildAudioPlan(project, *project.FindSequence(20), false);
    EXPECT_EQ(Ids(cycle), (std::vector<std::uint64_t>{120, 121}));
    EXPECT_EQ(cycle.clips[1].clip.timelineStart, 1000);
}

// Nested sequence 2 with one clip; the top sequence 1 shows it through `container` (id 50).
AudioSequencePlan PlanThrough(const Clip& inner, Clip container) {
    Project project = WithMedia();
    project.AddSequence(MakeSequence(2, {{}, {MakeTrack(20, TrackKind::Audio, {inner})}, {}}), 0);
    container.id = 50;
    container.kind = ClipKind::Audio;
    container.sourceId = 2;
    const Sequence top = MakeSequence(1, {{}, {MakeTrack(10, TrackKind::Audio, {container})}, {}});
    project.AddSequence(top, 0);
    return BuildAudioPlan(project, top, false);
}

TEST(BuildAudioPlan, FoldsAReversedHalfSpeedContainerIntoTheClip) {
    Clip inner = ClipOf(7, ClipKind::Audio, kMedia, 0, 1000);
    inner.sourceOut = 3000;
    inner.rate = {3, 1};
    inner.fadeIn = 100;
    inner.audio.gainDb.SetKey(0, -6, vy::Interpolation::Hold);
    inner.audio.gainDb.SetKey(1000, 0, vy::Interpolation::Linear);
    Clip container = ClipOf(0, ClipKind::Audio, 0, 5000, 2000);
    container.sourceOut = 1000;
    container.rate = {1, 2};
    container.reverse = true;
    const AudioSequencePlan plan = PlanThrough(inner, container);
    ASSERT_EQ(plan.clips.size(), 1u);
    const Clip& clip = plan.clips[0].clip;
    EXPECT_EQ(clip.rate, (vy::Rational{3, 2}));
    EXPECT_TRUE(clip.reverse);
    EXPECT_EQ(clip.timelineStart, 5000);
    EXPECT_EQ(clip.timelineDuration, 2000);
    EXPECT_EQ(clip.sourceIn, 0);
    EXPECT_EQ(clip.sourceOut, 3000);
    EXPECT_EQ(clip.fadeIn, 0) << "fades exchange";
    EXPECT_EQ(clip.fadeOut, 200) << "and stretch with the clip";
    // Mirrored, each key taking the interpolation of the key before it, and the held stretch kept by
    // a key one tick after the jump; then stretched to the new duration.
    vy::Curve expected{0, {}};
    expected.SetKey(0, 0, vy::Interpolation::Hold);
    expected.SetKey(2, -6, vy::Interpolation::Linear);
    expected.SetKey(2000, -6, vy::Interpolation::Linear);
    EXPECT_EQ(clip.audio.gainDb, expected);
    EXPECT_EQ(plan.clips[0].containerClipId, 50u);
    EXPECT_EQ(plan.clips[0].containerStart, 5000);
}

TEST(BuildAudioPlan, TrimsTheClipToTheContainersWindowAndAddsItsFades) {
    Clip inner = ClipOf(7, ClipKind::Audio, kMedia, 0, 1000);
    inner.sourceIn = 10'000;
    inner.sourceOut = 11'000;
    inner.audio.gainDb.SetKey(400, -3, vy::Interpolation::Linear);
    Clip container = ClipOf(0, ClipKind::Audio, 0, 3000, 500);
    container.sourceIn = 300;
    container.sourceOut = 800;
    container.fadeIn = 100;
    container.fadeOut = 50;
    const AudioSequencePlan plan = PlanThrough(inner, container);
    ASSERT_EQ(plan.clips.size(), 1u);
    const Clip& clip = plan.clips[0].clip;
    EXPECT_EQ(clip.timelineStart, 3000);
    EXPECT_EQ(clip.timelineDuration, 500);
    EXPECT_EQ(clip.sourceIn, 10'300);
    EXPECT_EQ(clip.sourceOut, 10'800);
    EXPECT_EQ(clip.fadeIn, 100);
    EXPECT_EQ(clip.fadeOut, 50);
    ASSERT_EQ(clip.audio.gainDb.keys.size(), 1u);
    EXPECT_EQ(clip.audio.gainDb.keys[0].time, 100) << "keys move with the head trim";
}

TEST(BuildAudioPlan, AddsTheContainersGainAndMultipliesChannelLevels) {
    struct Case {
        const char* label;
        vy::Curve clipGain;
        vy::Curve containerGain;
        std::vector<double> clipLevels;
        std::vector<double> containerLevels;
        vy::Curve gain;
        std::vector<double> levels;
    };
    vy::Curve keyedClip{0, {}};
    keyedClip.SetKey(500, -3, vy::Interpolation::Linear);
    vy::Curve keyedContainer{0, {}};
    keyedContainer.SetKey(0, 0, vy::Interpolation::Linear);
    keyedContainer.SetKey(1000, -12, vy::Interpolation::Linear);
    vy::Curve merged{0, {}};
    merged.SetKey(0, -3, vy::Interpolation::Linear);
    merged.SetKey(500, -9, vy::Interpolation::Linear);
    merged.SetKey(1000, -15, vy::Interpolation::Linear);
    const Case cases[] = {
        {"constants add", {-3, {}}, {-6, {}}, {0.5}, {0.5}, {-9, {}}, {0.25}},
        {"a container at 0 dB changes nothing", keyedClip, {0, {}}, {}, {}, keyedClip, {}},
        {"keys sampled at the union of both key sets", keyedClip, keyedContainer, {}, {}, merged, {}},
        {"products of 1 at the end are dropped", {0, {}}, {0, {}}, {0.5, 0.5}, {1.0, 2.0}, {0, {}}, {0.5}},
        {"a missing level reads 1", {0, {}}, {0, {}}, {}, {1.0, 0.3}, {0, {}}, {1.0, 0.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Clip inner = ClipOf(7, ClipKind::Audio, kMedia, 0, 1000);
        inner.audio.gainDb = c.clipGain;
        inner.audio.channelLevels = c.clipLevels;
        Clip container = ClipOf(0, ClipKind::Audio, 0, 1000, 1000);
        container.audio.gainDb = c.containerGain;
        container.audio.channelLevels = c.containerLevels;
        const AudioSequencePlan plan = PlanThrough(inner, container);
        ASSERT_EQ(plan.clips.size(), 1u);
        EXPECT_EQ(plan.clips[0].clip.audio.gainDb, c.gain);
        EXPECT_EQ(plan.clips[0].clip.audio.channelLevels, c.levels);
        EXPECT_EQ(plan.clips[0].containerGain, c.containerGain);
    }
}

TEST(BuildAudioPlan, PlacesATransitionSoundsAccentOnTheCut) {
    // "pop-soft": 2133 frames, accent at frame 362, at 48 kHz.
    const std::int64_t hit = vy::detail::MulDivRound(362, vy::kTicksPerSecond, 48000);
    const std::int64_t length = vy::detail::MulDivRound(2133, vy::kTicksPerSecond, 48000);
    struct Case {
        const char* label;
        std::int64_t cut;
        std::string sound;
        bool planned;
        std::int64_t start, sourceIn;
    };
    const Case cases[] = {
        {"the accent on the cut", 10 * hit, "pop-soft", true, 9 * hit, 0},
        {"an accent before tick 0", hit / 2, "pop-soft", true, 0, hit - hit / 2},
        {"nothing left after tick 0", hit - length, "pop-soft", false, 0, 0},
        {"an unknown sound", 10 * hit, "no-such-sound", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Project project = WithMedia({AudioMedia(kMedia), AudioMedia(2)});
        Track video = MakeTrack(
            3, TrackKind::Video,
            {ClipOf(21, ClipKind::Video, kMedia, 0, 1000), ClipOf(22, ClipKind::Video, kMedia, 1000, 1000)},
            {CutTransition{90, 1000, 200}});
        Transition* transition = video.FindTransition(90);
        transition->soundId = c.sound;
        transition->soundMediaId = 2;
        transition->cutPoint = c.cut;
        const Sequence sequence = MakeSequence(7, {{video}, {}, {}});
        project.AddSequence(sequence, 0);
        const AudioSequencePlan plan = BuildAudioPlan(project, sequence, false);
        ASSERT_EQ(plan.clips.size(), c.planned ? 1u : 0u);
        if (!c.planned) continue;
        const Clip& clip = plan.clips[0].clip;
        EXPECT_EQ(clip.id, 90u);
        EXPECT_EQ(clip.kind, ClipKind::Audio);
        EXPECT_EQ(clip.sourceId, 2u);
        EXPECT_EQ(clip.name, L"Soft Pop");
        EXPECT_EQ(clip.timelineStart, c.start);
        EXPECT_EQ(clip.sourceIn, c.sourceIn);
        EXPECT_EQ(clip.sourceOut, length);
        EXPECT_EQ(clip.timelineDuration, length - c.sourceIn);
    }
}

TEST(BuildAudioPlan, StopsAtItsBudgetOnWideAndDeepNesting) {
    // Eight levels of ten nested uses each: 10^8 clips if nothing stopped it.
    Project project = WithMedia();
    project.AddSequence(
        MakeSequence(
            9, {{}, {MakeTrack(90, TrackKind::Audio, {ClipOf(1, ClipKind::Audio, kMedia, 0, 1000)})}, {}}),
        0);
    for (std::uint64_t level = 8; level >= 1; --level) {
        std::vector<Clip> uses;
        for (std::uint64_t i = 0; i < 10; ++i) {
            Clip use = ClipOf(level * 100 + i, ClipKind::Audio, level + 1,
                              static_cast<std::int64_t>(i) * 1000, 1000);
            Effect gain{};
            gain.id = level * 1000 + i;
            gain.type = EffectType::Denoise;
            use.effects.push_back(gain);
            uses.push_back(use);
        }
        project.AddSequence(MakeSequence(level, {{}, {MakeTrack(level * 10, TrackKind::Audio, uses)}, {}}),
                            0);
    }
    const AudioSequencePlan plan = BuildAudioPlan(project, *project.FindSequence(1), false);
    EXPECT_GT(plan.clips.size(), 0u);
    EXPECT_LE(plan.clips.size(), kvr::engine::kAudioPlanBudget);
    EXPECT_NE(AudioDspSignature(project, *project.FindSequence(1)), 0u);
}

TEST(BuildSourceAudioPlan, PlansTheWholeMediaItemWhenItHasSound) {
    struct Case {
        const char* label;
        std::function<void(MediaItem&)> change;
        int rate, channels;
        std::size_t entries;
    };
    const Case cases[] = {
        {"stereo at 48 kHz", [](MediaItem&) {}, 48000, 2, 1},
        {"no rate, six channels", [](MediaItem& m) { m.sampleRate = 0, m.channelCount = 6; }, 48000, 6, 1},
        {"no channels", [](MediaItem& m) { m.sampleRate = 44100, m.channelCount = 0; }, 44100, 2, 1},
        {"offline", [](MediaItem& m) { m.offline = true; }, 48000, 2, 0},
        {"no sound", [](MediaItem& m) { m.audioStreams = 0; }, 48000, 2, 0},
        {"no duration", [](MediaItem& m) { m.duration = 0; }, 48000, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MediaItem media = AudioMedia(5, 9000);
        c.change(media);
        const AudioSequencePlan plan = BuildSourceAudioPlan(media);
        EXPECT_EQ(plan.sampleRate, c.rate);
        EXPECT_EQ(plan.channelCount, c.channels);
        EXPECT_EQ(plan.duration, media.duration);
        ASSERT_EQ(plan.clips.size(), c.entries);
        if (c.entries == 0) continue;
        const Clip& clip = plan.clips[0].clip;
        EXPECT_EQ(clip.kind, ClipKind::Audio);
        EXPECT_EQ(clip.id, 0u);
        EXPECT_EQ(clip.sourceId, 5u);
        EXPECT_EQ(clip.sourceOut, 9000);
        EXPECT_EQ(clip.timelineDuration, 9000);
        EXPECT_EQ(clip.name, L"tone");
        EXPECT_EQ(plan.clips[0].media.optimizedPath, "/cache/tone.mov");
    }
}

TEST(AudioSignatures, ChangeWithWhatTheyWatchAndNothingElse) {
    Clip clip = ClipOf(11, ClipKind::Audio, kMedia, 0, 1000);
    Effect denoise;
    denoise.id = 70;
    denoise.type = EffectType::Denoise;
    EffectParam amount;
    amount.name = L"Amount";
    amount.value.SetKey(100, 0.5, vy::Interpolation::Linear);
    denoise.params.push_back(amount);
    clip.effects.push_back(denoise);
    Effect transform;
    transform.id = 71;
    transform.type = EffectType::Transform;
    transform.params.push_back(amount);
    clip.effects.push_back(transform);
    Project project = WithMedia();
    const Sequence base =
        MakeSequence(7, {{MakeTrack(3, TrackKind::Video, {})},
                         {MakeTrack(1, TrackKind::Audio, {clip}), MakeTrack(2, TrackKind::Audio, {})},
                         {}});
    project.AddSequence(base, 0);
    const std::uint64_t mix = AudioMixSignature(base);
    const std::uint64_t dsp = AudioDspSignature(project, base);

    struct Case {
        const char* label;
        std::function<void(Sequence&)> change;
        bool mixChanges;
        bool dspChanges;
    };
    const auto track = [](std::size_t index, std::function<void(Track::Data&)> set) {
        return [=](Sequence& s) { set(s.MutableData().audioTracks[index].MutableData()); };
    };
    const auto firstClip = [](std::function<void(Clip&)> set) {
        return [=](Sequence& s) { set(s.MutableData().audioTracks[0].MutableClipAt(0)); };
    };
    const Case cases[] = {
        {"a muted track", track(1, [](Track::Data& d) { d.muted = true; }), true, false},
        {"a soloed track", track(1, [](Track::Data& d) { d.soloed = true; }), true, true},
        {"a disabled track", track(0, [](Track::Data& d) { d.enabled = false; }), true, true},
        {"an added track",
         [](Sequence& s) { s.MutableData().audioTracks.push_back(MakeTrack(4, TrackKind::Audio, {})); }, true,
         false},
        {"a removed track", [](Sequence& s) { s.MutableData().audioTracks.pop_back(); }, true, false},
        {"reordered tracks",
         [](Sequence& s) { std::swap(s.MutableData().audioTracks[0], s.MutableData().audioTracks[1]); }, true,
         false},
        {"a clip's volume", firstClip([](Clip& c) { c.audio.gainDb.constant = -12; }), false, false},
        {"an audio effect key moved",
         firstClip([](Clip& c) { c.effects[0].params[0].value.keys[0].time = 200; }), false, true},
        {"an audio effect switched off", firstClip([](Clip& c) { c.effects[0].enabled = false; }), false,
         true},
        {"a video effect", firstClip([](Clip& c) { c.effects[1].params[0].value.keys[0].time = 200; }), false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Sequence changed = base;
        c.change(changed);
        EXPECT_EQ(AudioMixSignature(changed) != mix, c.mixChanges);
        EXPECT_EQ(AudioDspSignature(project, changed) != dsp, c.dspChanges);
    }
    EXPECT_EQ(AudioMixSignature(base), mix) << "the base is untouched";
}

TEST(BuildAudioPlan, HearsNestedClipsOnVideoTracksUnlessTheirSoundIsOnATrackOrSoloElsewhere) {
    struct Case {
        const char* label;
        bool audioOnTrack;
        bool soloAudio;
        std::vector<std::uint64_t> ids;
    };
    const Case cases[] = {
        {"a nested clip on a video track", false, false, {11, 102}},
        {"its sound is on an audio track instead", true, false, {11}},
        {"a soloed audio track silences it", false, true, {11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Project project = WithMedia();
        project.AddSequence(Level(2, 0), 0);
        Clip nested = ClipOf(60, ClipKind::Nested, 2, 0, 1000);
        nested.nestedAudioOnTrack = c.audioOnTrack;
        Track audio = MakeTrack(1, TrackKind::Audio, {ClipOf(11, ClipKind::Audio, kMedia, 0, 100)});
        audio.MutableData().soloed = c.soloAudio;
        const Sequence top = MakeSequence(1, {{MakeTrack(3, TrackKind::Video, {nested})}, {audio}, {}});
        project.AddSequence(top, 0);
        EXPECT_EQ(Ids(BuildAudioPlan(project, top, false)), c.ids);
    }
}

}  // namespace
