#include "editor/engine/AudioTransitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using kvr::engine::ActiveAudioTransitions;
using kvr::engine::BuildAudioTransitionDecodeClip;
using kvr::engine::EvaluateAudioTransitionGain;
using kvr::engine::FindActiveAudioTransitions;
using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::Transition;
using kvr::project::TransitionAlignment;
using kvr::project::TransitionType;

constexpr std::uint64_t kClip = 7;
constexpr std::uint64_t kOther = 9;

Transition Crossfade(std::uint64_t id, TransitionType type, std::int64_t cut, std::int64_t duration,
                     std::uint64_t outgoing, std::uint64_t incoming,
                     TransitionAlignment alignment = TransitionAlignment::Centered) {
    Transition transition;
    transition.id = id;
    transition.type = type;
    transition.cutPoint = cut;
    transition.duration = duration;
    transition.alignment = alignment;
    transition.outgoingClipId = outgoing;
    transition.incomingClipId = incoming;
    return transition;
}

// An audio clip on [1000, 1500) playing source [200, 700).
Clip AudioClip() {
    Clip clip;
    clip.id = kClip;
    clip.kind = ClipKind::Audio;
    clip.sourceId = 42;
    clip.streamIndex = 1;
    clip.timelineStart = 1000;
    clip.timelineDuration = 500;
    clip.sourceIn = 200;
    clip.sourceOut = 700;
    clip.fadeIn = 50;
    clip.audio.gainDb = vy::Curve{-6, {}};
    return clip;
}

TEST(BuildAudioTransitionDecodeClip, WidensTheClipUnderItsCrossfadesAsFarAsItsHandlesReach) {
    struct Case {
        const char* label;
        bool reverse;
        vy::Rational rate;
        std::int64_t mediaDuration;
        std::vector<Transition> transitions;
        std::int64_t start, duration, sourceIn, sourceOut;
    };
    const TransitionType power = TransitionType::ConstantPower;
    const Case cases[] = {
        {"no crossfade: the source is cut to the media", false, {1, 1}, 600, {}, 1000, 500, 200, 600},
        {"a crossfade of no duration",
         false,
         {1, 1},
         10000,
         {Crossfade(1, power, 1500, 0, kClip, kOther)},
         1000,
         500,
         200,
         700},
        {"another clip's crossfade",
         false,
         {1, 1},
         10000,
         {Crossfade(1, power, 1500, 200, 3, kOther)},
         1000,
         500,
         200,
         700},
        {"a picture transition",
         false,
         {1, 1},
         10000,
         {Crossfade(1, TransitionType::CrossDissolve, 1500, 200, kClip, kOther)},
         1000,
         500,
         200,
         700},
        {"outgoing: the tail continues under the second half",
         false,
         {1, 1},
         10000,
         {Crossfade(1, power, 1500, 200, kClip, kOther)},
         1000,
         600,
         200,
         800},
        {"incoming: the head starts with the crossfade",
         false,
         {1, 1},
         10000,
         {Crossfade(1, TransitionType::ConstantGain, 1000, 100, kOther, kClip,
                    TransitionAlignment::EndAtCut)},
         900,
         600,
         100,
         700},
        {"a head handle shorter than the crossfade",
         false,
         {1, 1},
         10000,
         {Crossfade(1, power, 1000, 600, kOther, kClip)},
         800,
         700,
         0,
         700},
        {"both ends at double speed",
         false,
         {2, 1},
         10000,
         {Crossfade(1, power, 1000, 100, kOther, kClip), Crossfade(2, power, 1500, 100, kClip, kOther)},
         950,
         600,
         100,
         800},
        {"reversed head: source after the out point",
         true,
         {1, 1},
         1000,
         {Crossfade(1, power, 1000, 200, kOther, kClip)},
         900,
         600,
         200,
         800},
        {"reversed tail: source before the in point",
         true,
         {1, 1},
         1000,
         {Crossfade(1, power, 1500, 200, kClip, kOther)},
         1000,
         600,
         100,
         700},
        {"an unknown media length leaves the tail unlimited",
         false,
         {1, 1},
         0,
         {Crossfade(1, power, 1500, 4000, kClip, kOther)},
         800,
         2700,
         0,
         2700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Clip clip = AudioClip();
        clip.reverse = c.reverse;
        clip.rate = c.rate;
        const Clip decode = BuildAudioTransitionDecodeClip(clip, c.mediaDuration, c.transitions);
        EXPECT_EQ(decode.timelineStart, c.start);
        EXPECT_EQ(decode.timelineDuration, c.duration);
        EXPECT_EQ(decode.sourceIn, c.sourceIn);
        EXPECT_EQ(decode.sourceOut, c.sourceOut);
        EXPECT_EQ(decode.id, kClip);
        EXPECT_EQ(decode.kind, ClipKind::Audio);
        EXPECT_EQ(decode.sourceId, 42u);
        EXPECT_EQ(decode.streamIndex, 1);
        EXPECT_EQ(decode.reverse, c.reverse);
        EXPECT_EQ(decode.rate.num, c.rate.num);
        // Only where the decoder reads is carried over.
        EXPECT_EQ(decode.fadeIn, 0);
        EXPECT_EQ(decode.audio.gainDb.Evaluate(0), 0.0);
    }
}

TEST(FindActiveAudioTransitions, TakesTheFirstTwoOfTheClipThatOverlapTheBlock) {
    const std::vector<Transition> transitions = {
        Crossfade(1, TransitionType::ConstantPower, 1000, 200, kOther, 3),  // not this clip
        Crossfade(2, TransitionType::ConstantPower, 1000, 200, kOther, kClip),
        Crossfade(3, TransitionType::ConstantGain, 1050, 200, kClip, kOther),
        Crossfade(4, TransitionType::ConstantGain, 1100, 200, kClip, kOther),
    };
    struct Case {
        const char* label;
        std::int64_t from, to;
        std::vector<std::uint64_t> ids;
    };
    const Case cases[] = {
        {"three overlap: the first two in plan order", 1000, 1100, {2, 3}},
        {"a block ending where a crossfade starts", 700, 900, {}},
        {"a block starting where the first ends", 1100, 1120, {3, 4}},
        {"after all of them", 1200, 1300, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ActiveAudioTransitions active = FindActiveAudioTransitions(transitions, kClip, c.from, c.to);
        ASSERT_EQ(active.count, c.ids.size());
        for (std::size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(active.transitions[i]->id, c.ids[i]);
    }
}

TEST(EvaluateAudioTransitionGain, FadesTheOutgoingClipOutAndTheIncomingClipIn) {
    const Transition power = Crossfade(1, TransitionType::ConstantPower, 1000, 200, kClip, kOther);
    const Transition gain = Crossfade(2, TransitionType::ConstantGain, 1000, 200, kClip, kOther);
    const Transition dissolve = Crossfade(3, TransitionType::CrossDissolve, 1000, 200, kClip, kOther);
    const Transition instant = Crossfade(4, TransitionType::ConstantGain, 1000, 0, kClip, kOther);
    struct Case {
        const char* label;
        std::vector<const Transition*> active;
        std::uint64_t clip;
        std::int64_t tick;
        float gain;
    };
    const float half = std::cos(0.7853982f);
    const Case cases[] = {
        {"nothing active", {}, kClip, 1000, 1.0f},
        {"constant power midpoint, outgoing", {&power}, kClip, 1000, half},
        {"constant power midpoint, incoming", {&power}, kOther, 1000, half},
        {"constant power start, outgoing", {&power}, kClip, 900, 1.0f},
        {"constant power start, incoming", {&power}, kOther, 900, 0.0f},
        {"constant power end, outgoing", {&power}, kClip, 1100, std::cos(1.5707964f)},
        {"constant gain midpoint", {&gain}, kClip, 1000, 0.5f},
        {"constant gain quarter, incoming", {&gain}, kOther, 950, 0.25f},
        {"constant gain before its start, outgoing", {&gain}, kClip, 0, 1.0f},
        {"a picture transition leaves the gain", {&dissolve}, kClip, 1000, 1.0f},
        {"no duration counts as finished", {&instant}, kClip, 500, 0.0f},
        {"two crossfades multiply", {&gain, &power}, kClip, 1000, 0.5f * half},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ActiveAudioTransitions active;
        for (const Transition* transition : c.active) active.transitions[active.count++] = transition;
        EXPECT_NEAR(EvaluateAudioTransitionGain(active, c.clip, c.tick), c.gain, 1e-6f);
    }
    EXPECT_NEAR(half, 0.7071068f, 1e-6f);
}

}  // namespace
