#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "editor/project/Clip.h"
#include "editor/project/GraphicDefinition.h"

namespace {

using kvr::project::Clip;
using kvr::project::ClipKind;
using kvr::project::EffectParam;
using kvr::project::EffectParamKind;
using kvr::project::EffectType;

constexpr int64_t kSecond = vy::kTicksPerSecond;
constexpr vy::Rational k25{25, 1};
constexpr vy::Rational kNtsc{30000, 1001};
constexpr int64_t F = 10'160'640'000;  // one frame at 25/1
constexpr int64_t N = 8'475'667'200;   // one frame at 30000/1001
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// A clip at 10 frames playing source frames 5 to 25.
Clip Plain() {
    Clip c;
    c.timelineStart = 10 * F;
    c.timelineDuration = 20 * F;
    c.sourceIn = 5 * F;
    c.sourceOut = 25 * F;
    return c;
}

// An animated image of 100 frames with a 4-frame cycle, placed at 0.
Clip Animated(bool pingPong, int32_t playCount) {
    Clip c;
    c.timelineDuration = 100 * F;
    c.sourceOut = 100 * F;
    c.cycleDuration = 4 * F;
    c.pingPong = pingPong;
    c.playCount = playCount;
    return c;
}

TEST(ClipTiming, SourceTicksFollowRateReverseFreezeAndAnimatedCycles) {
    struct Case {
        const char* label;
        std::function<Clip()> make;
        int64_t time;
        int64_t expected;
    };
    const auto reversed = [] {
        Clip c = Plain();
        c.reverse = true;
        return c;
    };
    const auto doubled = [] {
        Clip c = Plain();
        c.rate = {2, 1};
        c.timelineDuration = 10 * F;
        return c;
    };
    const auto frozen = [](int64_t tick) {
        return [tick] {
            Clip c = Plain();
            c.freezeFrame = true;
            c.freezeSourceTick = tick;
            return c;
        };
    };
    const Case cases[] = {
        {"start shows the in point", Plain, 10 * F, 5 * F},
        {"three frames in", Plain, 13 * F, 8 * F},
        {"the end shows the last source tick", Plain, 30 * F, 25 * F - 1},
        {"before the clip holds the in point", Plain, 0, 5 * F},
        {"reversed start shows the last tick", reversed, 10 * F, 25 * F - 1},
        {"reversed three frames in", reversed, 13 * F, 22 * F - 1},
        {"double speed", doubled, 13 * F, 11 * F},
        {"freeze frame", frozen(7 * F), 29 * F, 7 * F},
        {"negative freeze tick reads 0", frozen(-5), 12 * F, 0},
        {"looping cycle, second round", [] { return Animated(false, 0); }, 6 * F, 2 * F},
        {"ping-pong runs backwards on odd cycles", [] { return Animated(true, 2); }, 6 * F, 2 * F - 1},
        {"ping-pong forward on the first cycle", [] { return Animated(true, 2); }, 2 * F, 2 * F},
        {"ping-pong, two plays, then holds the first picture", [] { return Animated(true, 2); }, 9 * F, 0},
        {"reverse inverts every cycle",
         [] {
             Clip c = Animated(false, 0);
             c.reverse = true;
             return c;
         },
         1 * F, 3 * F - 1},
        {"reversed at 30000/1001",
         [] {
             Clip c;
             c.timelineDuration = 10 * N;
             c.sourceOut = 10 * N;
             c.reverse = true;
             return c;
         },
         3 * N, 7 * N - 1},
        {"an NTSC ping-pong image holds its first picture after two plays",
         [] {
             Clip c;
             c.timelineDuration = 30 * N;
             c.sourceIn = 2 * N;
             c.sourceOut = 32 * N;
             c.cycleStart = 2 * N;
             c.cycleDuration = 5 * N;
             c.pingPong = true;
             c.playCount = 2;
             return c;
         },
         11 * N, 2 * N},
        {"a huge play count saturates",
         [] {
             Clip c = Animated(false, std::numeric_limits<int32_t>::max());
             c.cycleDuration = kMax / 4;
             return c;
         },
         5 * F, 5 * F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.make().SourceTicksAt(c.time), c.expected);
    }
    Clip frozenClip = frozen(7 * F)();
    EXPECT_EQ(frozenClip.SourceTicksIgnoringFreeze(13 * F), 8 * F);
}

TEST(ClipTiming, SourceRangesMapToTimelineSpansHandlesAndSplits) {
    Clip c = Plain();
    EXPECT_EQ(c.TimelineBoundaryAtSource(8 * F), 13 * F);
    EXPECT_EQ(c.TimelineBoundaryAtSource(0), 10 * F);  // clamped to the in point
    EXPECT_EQ(c.TimelineSpanForSource(12 * F, 7 * F), (Clip::TimelineSpan{12 * F, 17 * F}));
    EXPECT_EQ(c.HeadHandle(0), 5 * F);
    EXPECT_EQ(c.TailHandle(0), kMin);
    EXPECT_EQ(c.TailHandle(40 * F), 15 * F);
    EXPECT_EQ(c.SplitSourceAt(4 * F), (Clip::SourceSplit{5 * F, 9 * F, 9 * F, 25 * F}));
    EXPECT_EQ(c.SplitSourceAt(99 * F), (Clip::SourceSplit{5 * F, 25 * F, 25 * F, 25 * F}));

    c.reverse = true;
    EXPECT_EQ(c.TimelineBoundaryAtSource(8 * F), 27 * F);
    EXPECT_EQ(c.TimelineSpanForSource(7 * F, 12 * F), (Clip::TimelineSpan{23 * F, 28 * F}));
    EXPECT_EQ(c.HeadHandle(0), kMin);
    EXPECT_EQ(c.HeadHandle(40 * F), 15 * F);
    EXPECT_EQ(c.TailHandle(0), 5 * F);
    EXPECT_EQ(c.SplitSourceAt(4 * F), (Clip::SourceSplit{21 * F, 25 * F, 5 * F, 21 * F}));

    c.rate = {1, 2};  // half speed: source offsets take twice the timeline
    EXPECT_EQ(c.HeadHandle(40 * F), 30 * F);
    EXPECT_EQ(c.SourceOffsetFor(4 * F), 2 * F);
    c.rate = {0, 1};
    EXPECT_EQ(c.SourceOffsetFor(3), 3);
    EXPECT_EQ(c.TimelineOffsetForSource(3), 3);
}

// A clip of a kind at a rate, one input at a sequence frame rate, and the answer.
struct SpanCase {
    const char* label;
    ClipKind kind;
    vy::Rational rate;
    vy::Rational frameRate;
    int64_t input;
    int64_t expected;
};

void ExpectSpans(std::initializer_list<SpanCase> cases,
                 int64_t (Clip::*answer)(int64_t, const vy::Rational&) const) {
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.label);
        Clip clip;
        clip.kind = c.kind;
        clip.rate = c.rate;
        EXPECT_EQ((clip.*answer)(c.input, c.frameRate), c.expected);
    }
}

TEST(ClipTiming, DurationsRoundUpToWholeFramesExceptForSound) {
    ExpectSpans(
        {
            {"one tick at 30 fps is one frame", ClipKind::Video, {1, 1}, {30, 1}, 1, 8'467'200'000},
            {"one tick of sound is one tick", ClipKind::Audio, {1, 1}, {30, 1}, 1, 1},
            {"one and a half frames become two", ClipKind::Video, {1, 1}, k25, F + F / 2, 2 * F},
            {"one tick at 30000/1001", ClipKind::Video, {1, 1}, kNtsc, 1, N},
            {"three frames at 30000/1001 without drift",
             ClipKind::Video,
             {1, 1},
             kNtsc,
             3 * N,
             25'427'001'600},
            {"half speed doubles", ClipKind::Video, {1, 2}, k25, F, 2 * F},
            {"no frame rate gives the exact ticks", ClipKind::Video, {1, 1}, {0, 0}, F + 1, F + 1},
            {"an empty span", ClipKind::Video, {1, 1}, k25, 0, 0},
        },
        &Clip::DurationForSourceSpan);
}

TEST(ClipTiming, SourceSpanForDurationIsExactOrZero) {
    ExpectSpans(
        {
            {"whole frames at 25", ClipKind::Video, {1, 1}, k25, 3 * F, 3 * F},
            {"whole frames at 30000/1001, double speed", ClipKind::Video, {2, 1}, kNtsc, 2 * N, 4 * N},
            {"not a whole number of frames", ClipKind::Video, {1, 1}, k25, 2 * F + 1, 0},
            {"sound at 2/3 speed searches below the estimate", ClipKind::Audio, {2, 3}, k25, 3, 2},
            {"no span of sound at 2/3 lasts 4 ticks", ClipKind::Audio, {2, 3}, k25, 4, 0},
            {"nothing for a zero duration", ClipKind::Video, {1, 1}, k25, 0, 0},
        },
        &Clip::SourceSpanForDuration);
}

TEST(ClipTiming, FittingMovesTheSourceBoundAtTheEdgeOrFallsBack) {
    struct Case {
        const char* label;
        bool reverse;
        int64_t cycle;
        Clip::Edge edge;
        int64_t duration;
        bool ok;
        int64_t in;
        int64_t out;
        int64_t timelineDuration;
        vy::Rational frameRate = k25;
    };
    const Case cases[] = {
        {"tail keeps the in point", false, 0, Clip::Edge::Tail, 4 * F, true, 5 * F, 9 * F, 4 * F},
        {"head keeps the out point", false, 0, Clip::Edge::Head, 4 * F, true, 21 * F, 25 * F, 4 * F},
        {"reversed head keeps the in point", true, 0, Clip::Edge::Head, 4 * F, true, 5 * F, 9 * F, 4 * F},
        {"reversed tail keeps the out point", true, 0, Clip::Edge::Tail, 4 * F, true, 21 * F, 25 * F, 4 * F},
        {"a cycle keeps the in point at the tail", true, 4 * F, Clip::Edge::Tail, 4 * F, true, 5 * F, 9 * F,
         4 * F},
        {"a cycle keeps the out point at the head", true, 4 * F, Clip::Edge::Head, 4 * F, true, 21 * F,
         25 * F, 4 * F},
        {"no exact span falls back to the largest that fits", false, 0, Clip::Edge::Tail, 2 * F + 1, true,
         5 * F, 7 * F, 2 * F},
        {"at 30000/1001 a partial frame falls back to whole frames", false, 0, Clip::Edge::Tail, 2 * N + 1,
         true, 5 * F, 5 * F + 2 * N, 2 * N, kNtsc},
        {"an in point before 0 is refused", false, 0, Clip::Edge::Head, 30 * F, false, 5 * F, 25 * F, 20 * F},
        {"a zero duration is refused", false, 0, Clip::Edge::Tail, 0, false, 5 * F, 25 * F, 20 * F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Clip clip = Plain();
        clip.reverse = c.reverse;
        clip.cycleDuration = c.cycle;
        EXPECT_EQ(clip.FitSourceToDuration(c.duration, c.edge, c.frameRate), c.ok);
        EXPECT_EQ(clip.sourceIn, c.in);
        EXPECT_EQ(clip.sourceOut, c.out);
        EXPECT_EQ(clip.timelineDuration, c.timelineDuration);
    }

    Clip sound;
    sound.kind = ClipKind::Audio;
    sound.rate = {2, 3};
    sound.sourceOut = 100;
    EXPECT_FALSE(sound.FitSourceToDuration(1, Clip::Edge::Tail, k25));  // no span plays for one tick
    EXPECT_EQ(sound.sourceOut, 100);
}

TEST(ClipTiming, TrimmingShortensTheSourceAndSyncingFollowsIt) {
    Clip c = Plain();
    EXPECT_TRUE(c.TrimSourceToDuration(4 * F + 7, k25));
    EXPECT_EQ(c.sourceIn, 5 * F);
    EXPECT_EQ(c.sourceOut, 9 * F);
    EXPECT_EQ(c.timelineDuration, 4 * F);

    Clip r = Plain();
    r.reverse = true;
    EXPECT_TRUE(r.TrimSourceToDuration(4 * F, k25));
    EXPECT_EQ(r.sourceIn, 21 * F);
    EXPECT_EQ(r.sourceOut, 25 * F);

    Clip longer = Plain();
    longer.timelineDuration = 3;
    EXPECT_TRUE(longer.TrimSourceToDuration(99 * F, k25));
    EXPECT_EQ(longer.timelineDuration, 20 * F);
    EXPECT_FALSE(longer.TrimSourceToDuration(0, k25));

    Clip ntsc;
    ntsc.sourceOut = 10 * N + 5;
    EXPECT_EQ(ntsc.SyncDurationToSource(kNtsc), 84'756'672'000 + N);  // 10 frames and a bit make 11
    EXPECT_EQ(ntsc.DurationForSource(kNtsc), 11 * N);
}

TEST(ClipTiming, OverlappingFadesSplitTheDurationInProportion) {
    Clip c;
    c.timelineDuration = 2 * kSecond;
    c.fadeIn = 3 * kSecond;
    c.fadeOut = 1 * kSecond;
    c.ClampFadesToDuration();
    EXPECT_EQ(c.fadeIn, 338'688'000'000);
    EXPECT_EQ(c.fadeOut, 169'344'000'000);

    Clip hidden;
    hidden.timelineDuration = 10 * F;
    hidden.fadeIn = -4;
    hidden.fadeOut = 20 * F;
    hidden.fadeOutBeyond = 5 * F;
    hidden.ClampFadesToDuration();
    EXPECT_EQ(hidden.fadeIn, 0);
    EXPECT_EQ(hidden.fadeOut, 15 * F);  // the whole duration plus the part beyond the end

    Clip huge;
    huge.timelineDuration = 10;
    huge.fadeIn = kMax;
    huge.fadeInOffset = kMax;  // the limit overflows, so the fade is kept
    huge.ClampFadesToDuration();
    EXPECT_EQ(huge.fadeIn, kMax);
}

TEST(ClipTiming, FadeGainRampsLinearlyAtBothEnds) {
    Clip c;
    c.timelineDuration = 10 * F;
    c.fadeIn = 2 * F;
    c.fadeOut = 4 * F;
    struct Case {
        const char* label;
        int64_t offset;
        int64_t fadeInOffset;
        double expected;
    };
    const Case cases[] = {
        {"silent at the start", 0, 0, 0.0},
        {"half way into the fade-in", F, 0, 0.5},
        {"a trimmed fade-in starts part way", 0, F, 0.5},
        {"full in the middle", 5 * F, 0, 1.0},
        {"half way through the fade-out", 8 * F, 0, 0.5},
        {"silent at the end", 10 * F, 0, 0.0},
        {"past the end counts as the end", 12 * F, 0, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        c.fadeInOffset = k.fadeInOffset;
        EXPECT_DOUBLE_EQ(c.FadeGain(k.offset), k.expected);
    }
}

TEST(ClipTiming, PiecesAdoptTheFadesOfThePartTheyCameFrom) {
    Clip source;
    source.timelineDuration = 10 * F;
    source.fadeIn = 2 * F;
    source.fadeOut = 2 * F;
    struct Case {
        const char* label;
        int64_t from;
        int64_t to;
        int64_t fadeIn, fadeInOffset, fadeOut, fadeOutBeyond;
    };
    const Case cases[] = {
        {"head piece keeps the fade-in", 0, 5 * F, 2 * F, 0, 0, 0},
        {"tail piece keeps the fade-out", 5 * F, 10 * F, 0, 0, 2 * F, 0},
        {"a cut inside the fade-in", F, 10 * F, 2 * F, F, 2 * F, 0},
        {"a cut inside the fade-out", 0, 9 * F, 2 * F, 0, 2 * F, F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Clip piece;
        piece.AdoptFadesForRange(source, c.from, c.to);
        EXPECT_EQ(piece.fadeIn, c.fadeIn);
        EXPECT_EQ(piece.fadeInOffset, c.fadeInOffset);
        EXPECT_EQ(piece.fadeOut, c.fadeOut);
        EXPECT_EQ(piece.fadeOutBeyond, c.fadeOutBeyond);
    }
}

EffectParam NumberParam(const wchar_t* name, double value) {
    EffectParam p;
    p.name = name;
    p.value = vy::Curve{value, {}};
    return p;
}

TEST(ClipTiming, PictureTimeHoldsFramesThroughStepRateAndFrameHold) {
    Clip c = Plain();
    kvr::project::Effect step;
    step.type = EffectType::StepRate;
    step.params = {NumberParam(L"Rate", 12.5)};  // every picture held for two frames at 25
    c.effects = {step};
    EXPECT_EQ(ClipPictureTime(c, 13 * F + 5, k25), 12 * F);
    EXPECT_EQ(ClipPictureTime(c, 13 * F + 5, {0, 1}), 13 * F + 5);
    c.effects[0].enabled = false;
    EXPECT_EQ(ClipPictureTime(c, 13 * F + 5, k25), 13 * F + 5);

    kvr::project::Effect hold;
    hold.type = EffectType::FrameHold;
    EffectParam holds = NumberParam(L"Holds", 0);
    holds.value.SetKey(4 * F, 1, vy::Interpolation::Hold);
    holds.value.SetKey(8 * F, 1, vy::Interpolation::Hold);
    hold.params = {NumberParam(L"Mode", 0), holds};
    c.effects = {hold};
    EXPECT_EQ(ClipPictureTime(c, 16 * F, k25), 14 * F);
    EXPECT_EQ(ClipPictureTime(c, 12 * F, k25), 10 * F);  // before the first hold: the clip's start
    c.effects[0].params[0].value.constant = 1;           // hold to the next key
    EXPECT_EQ(ClipPictureTime(c, 16 * F, k25), 18 * F);
    EXPECT_EQ(ClipPictureTime(c, 25 * F, k25), 30 * F - 1);

    c.freezeFrame = true;
    EXPECT_EQ(ClipPictureTime(c, 16 * F, k25), 16 * F);
}

TEST(ClipTiming, NeighbouringEffectServicesHoldAsTheirLinesSay) {
    EXPECT_EQ(kvr::project::StepRateHoldFrames(25, 12.5), 2);
    EXPECT_EQ(kvr::project::StepRateHoldFrames(25, 30), 1);
    EXPECT_EQ(kvr::project::StepRateHoldFrames(0.5, 0), 24);  // 24 fps at rate 1
    EXPECT_EQ(kvr::project::StepRateHeldTime(-7, F, 3), 0);
    EXPECT_EQ(kvr::project::StepRateHeldTime(-7, F, 1), -7);
    const vy::Curve none;
    EXPECT_EQ(kvr::project::FrameHoldHeldTime(5, 100, true, none), 99);
    EXPECT_EQ(kvr::project::FrameHoldHeldTime(5, 100, false, none), 0);
    EXPECT_EQ(kvr::project::FrameHoldHeldTime(5, 0, true, none), 0);
    kvr::project::Effect e;
    e.params = {NumberParam(L"Rate", 6)};
    EXPECT_EQ(e.Evaluate(L"Rate", 0), 6);
    EXPECT_EQ(e.Evaluate(L"rate", 0), 0);
    EXPECT_EQ(e.Find(L"Missing"), nullptr);
}

TEST(ClipTiming, ExtendedSourceTimeContinuesPastBothEndsAndSaturates) {
    struct Case {
        const char* label;
        bool reverse;
        int64_t time;
        int64_t sourceLength;
        bool clamp;
        int64_t expected;
    };
    const Case cases[] = {
        {"inside", false, 13 * F, 0, false, 8 * F},
        {"before a forward clip runs back from the in point", false, 8 * F, 0, false, 3 * F},
        {"after a forward clip runs on from the out point", false, 32 * F, 0, false, 27 * F},
        {"before a reversed clip runs on from the out point", true, 8 * F, 0, false, 27 * F},
        {"after a reversed clip runs back from the in point", true, 32 * F, 0, false, 3 * F},
        {"clamped to the source", false, 32 * F, 26 * F, true, 26 * F - 1},
        {"clamped at 0", false, 0, 26 * F, true, 0},
        {"far after stays exact", false, kMax, 0, false, kMax - 5 * F},
        {"far before a reversed clip saturates", true, kMin, 0, false, kMax},
        {"saturated then clamped", false, kMax, 26 * F, true, 26 * F - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Clip clip = Plain();
        clip.reverse = c.reverse;
        EXPECT_EQ(ExtendedSourceTime(clip, c.time, c.sourceLength, c.clamp), c.expected);
    }
}

TEST(ClipTiming, TitleAnimationTimeIsTheClipLocalTimeOfTheSource) {
    Clip c = Plain();
    c.kind = ClipKind::Title;
    EXPECT_EQ(TitleAnimationTime(c, 8 * F), 3 * F);
    EXPECT_EQ(TitleAnimationTimeAt(c, 13 * F, k25), 3 * F);
    EXPECT_EQ(TitleAnimationTimeAt(c, 8 * F, k25), -2 * F);
    EXPECT_EQ(TitleAnimationTimeAt(c, 32 * F, k25), 22 * F);
    c.reverse = true;
    EXPECT_EQ(TitleAnimationTimeAt(c, 32 * F, k25), -2 * F);
    c.freezeFrame = true;
    c.freezeSourceTick = 9 * F;
    EXPECT_EQ(TitleAnimationTimeAt(c, 32 * F, k25), 4 * F);
}

kvr::project::GraphicDefinition Scene(const char* presetId) {
    kvr::project::GraphicDefinition d;
    d.presetId = presetId;
    d.defaultDuration = 50 * F;
    return d;
}

void SetParameter(kvr::project::GraphicDefinition& d, const char* key, double number, bool toggle) {
    kvr::project::GraphicParameterDefinition p;
    p.id = key;
    p.defaultValue.number = vy::Curve{number, {}};
    p.defaultValue.toggle = toggle;
    d.parameters.push_back(p);
}

void SetOverride(Clip& c, const char* key, double number, bool toggle) {
    kvr::project::GraphicParameterOverride o;
    o.parameterId = key;
    o.value.number = vy::Curve{number, {}};
    o.value.toggle = toggle;
    c.graphic.overrides.push_back(o);
}

TEST(ClipTiming, GraphicSceneTimeLoopsLottieScenesAndClampsOthers) {
    Clip c;
    c.kind = ClipKind::Graphic;
    c.timelineStart = 10 * F;
    c.timelineDuration = 100 * F;
    c.sourceOut = 100 * F;
    struct Case {
        const char* label;
        const char* preset;
        std::function<void(Clip&, kvr::project::GraphicDefinition&)> setup;
        int64_t time;
        int64_t expected;
    };
    const auto nothing = [](Clip&, kvr::project::GraphicDefinition&) {};
    const Case cases[] = {
        {"a preset scene is clamped to its length", "lower-third", nothing, 80 * F, 50 * F - 1},
        {"a preset scene before the clip starts at 0", "lower-third", nothing, 5 * F, 0},
        {"a looping lottie scene before the clip wraps to its end", "lottie.a", nothing, 10 * F - 1,
         50 * F - 1},
        {"a looping lottie scene wraps past its end", "lottie.a", nothing, 70 * F, 10 * F},
        {"the clip's speed override", "lottie.a",
         [](Clip& clip, kvr::project::GraphicDefinition&) { SetOverride(clip, "speed", 2, false); }, 40 * F,
         10 * F},
        {"the definition's speed default", "lottie.a",
         [](Clip&, kvr::project::GraphicDefinition& d) { SetParameter(d, "speed", 0.5, false); }, 40 * F,
         15 * F},
        {"a speed that is not positive counts as 1", "lottie.a",
         [](Clip& clip, kvr::project::GraphicDefinition&) { SetOverride(clip, "speed", -3, false); }, 40 * F,
         30 * F},
        {"loop turned off by the clip clamps", "lottie.a",
         [](Clip& clip, kvr::project::GraphicDefinition& d) {
             SetParameter(d, "loop", 0, true);
             SetOverride(clip, "loop", 0, false);
         },
         70 * F, 50 * F - 1},
        {"loop turned off by the definition clamps", "lottie.a",
         [](Clip&, kvr::project::GraphicDefinition& d) { SetParameter(d, "loop", 0, false); }, 70 * F,
         50 * F - 1},
        {"the sync offset shifts the scene", "lower-third",
         [](Clip& clip, kvr::project::GraphicDefinition&) { clip.graphic.syncOffset = 3 * F; }, 20 * F,
         13 * F},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Clip clip = c;
        kvr::project::GraphicDefinition d = Scene(k.preset);
        k.setup(clip, d);
        EXPECT_EQ(GraphicSceneTime(clip, d, k.time), k.expected);
    }
}

TEST(ClipTiming, TitleAnimationWindowFallsBackFromEndToLengthToClip) {
    using Window = std::pair<int64_t, int64_t>;
    kvr::project::TitleAnimation a;
    a.begin = 100;
    a.end = 400;
    EXPECT_EQ(ResolveTitleAnimationWindow(a, 1000), (Window{100, 400}));
    a.end = 100;
    a.entranceDuration = 50;
    EXPECT_EQ(ResolveTitleAnimationWindow(a, 1000), (Window{100, 150}));
    a.entranceDuration = 0;
    EXPECT_EQ(ResolveTitleAnimationWindow(a, 1000), (Window{100, 1000}));
    EXPECT_EQ(ResolveTitleAnimationWindow(a, 0), (Window{100, 101}));
}

}  // namespace

namespace {

using kvr::project::Mask;
using kvr::project::MaskContour;
using kvr::project::MaskPoint;

constexpr int64_t kKey = 1000;

vy::Curve Keyed(double value) {
    vy::Curve c{value, {}};
    c.SetKey(kKey, value, vy::Interpolation::Linear);
    return c;
}

EffectParam GradientParam() {
    EffectParam p;
    p.name = L"Color";
    p.kind = EffectParamKind::Gradient;
    p.value = Keyed(1);
    kvr::project::Gradient& g = p.gradient;
    for (vy::Curve* c : {&g.angle, &g.centerX, &g.centerY, &g.scale, &g.aspect}) *c = Keyed(2);
    kvr::project::GradientColorStop color;
    for (vy::Curve* c : {&color.offset, &color.red, &color.green, &color.blue, &color.midpoint})
        *c = Keyed(3);
    kvr::project::GradientOpacityStop opacity;
    for (vy::Curve* c : {&opacity.offset, &opacity.alpha, &opacity.midpoint}) *c = Keyed(4);
    g.colorStops = {color, color};
    g.opacityStops = {opacity};
    return p;
}

EffectParam KeyedParam(const wchar_t* name, EffectParamKind kind) {
    EffectParam p;
    p.name = name;
    p.kind = kind;
    p.value = Keyed(5);
    return p;
}

// Every curve family a clip holds, each with one key at kKey.
Clip AnimatedClip() {
    Clip c;
    c.kind = ClipKind::Title;
    c.timelineDuration = 2000;
    kvr::project::Motion& m = c.motion;
    for (vy::Curve* k :
         {&m.positionX,   &m.positionY,    &m.scale,      &m.scaleWidth,   &m.rotation,     &m.anchorX,
          &m.anchorY,     &m.uv.offsetU,   &m.uv.offsetV, &m.uv.velocityU, &m.uv.velocityV, &m.uv.tileU,
          &m.uv.tileV,    &m.uv.rotation,  &c.opacity,    &c.crop.left,    &c.crop.top,     &c.crop.right,
          &c.crop.bottom, &c.audio.gainDb, &c.audio.pan}) {
        *k = Keyed(7);
    }
    m.positionSpatial = {{kKey, kvr::project::SpatialInterpolation::Bezier, 1, 2, 3, 4}};

    Mask mask;
    mask.id = 1;
    for (vy::Curve* k : {&mask.feather, &mask.expand, &mask.opacity, &mask.threshold}) *k = Keyed(0);
    mask.optionCurves[L"Falloff"] = Keyed(1);
    MaskContour contour;
    contour.id = 2;
    for (vy::Curve* k : {&contour.x, &contour.y, &contour.width, &contour.height, &contour.rotation,
                         &contour.brushSize, &contour.opacity, &contour.blur}) {
        *k = Keyed(0.5);
    }
    contour.optionCurves[L"Combine"] = Keyed(0);
    MaskPoint point;
    point.id = 3;
    for (vy::Curve* k : {&point.x, &point.y, &point.inX, &point.inY, &point.outX, &point.outY})
        *k = Keyed(0.25);
    contour.points = {point, point};
    mask.contours = {contour};
    c.masks = {mask};

    kvr::project::Effect effect;
    effect.params = {GradientParam(), KeyedParam(L"Amount", EffectParamKind::Number),
                     KeyedParam(L"Mode", EffectParamKind::Choice)};
    c.effects = {effect};
    c.backdrop.params = {GradientParam(), KeyedParam(L"Speed", EffectParamKind::Number)};
    c.particle.params = {KeyedParam(L"Particles", EffectParamKind::Number), GradientParam()};

    kvr::project::TitleAnimation& a = c.title.animation;
    a.enabled = true;
    a.begin = 100;
    a.end = 100;
    a.entranceDuration = 300;
    a.marks = {150, 250};
    return c;
}

// Lists the curves independently of the code under test, so a family it forgets shows up here.
std::vector<const vy::Curve*> AllCurves(const Clip& c) {
    const kvr::project::Motion& m = c.motion;
    std::vector<const vy::Curve*> out = {
        &m.positionX,   &m.positionY,    &m.scale,      &m.scaleWidth,   &m.rotation,     &m.anchorX,
        &m.anchorY,     &m.uv.offsetU,   &m.uv.offsetV, &m.uv.velocityU, &m.uv.velocityV, &m.uv.tileU,
        &m.uv.tileV,    &m.uv.rotation,  &c.opacity,    &c.crop.left,    &c.crop.top,     &c.crop.right,
        &c.crop.bottom, &c.audio.gainDb, &c.audio.pan};
    EXPECT_EQ(out.size(), 21u);
    for (const Mask& mask : c.masks) {
        for (const vy::Curve* k : {&mask.feather, &mask.expand, &mask.opacity, &mask.threshold})
            out.push_back(k);
        for (const auto& entry : mask.optionCurves) out.push_back(&entry.second);
        for (const MaskContour& contour : mask.contours) {
            for (const vy::Curve* k :
                 {&contour.x, &contour.y, &contour.width, &contour.height, &contour.rotation,
                  &contour.brushSize, &contour.opacity, &contour.blur}) {
                out.push_back(k);
            }
            for (const auto& entry : contour.optionCurves) out.push_back(&entry.second);
            for (const MaskPoint& p : contour.points) {
                for (const vy::Curve* k : {&p.x, &p.y, &p.inX, &p.inY, &p.outX, &p.outY}) out.push_back(k);
            }
        }
    }
    const auto addParams = [&out](const std::vector<EffectParam>& params) {
        for (const EffectParam& p : params) {
            out.push_back(&p.value);
            const kvr::project::Gradient& g = p.gradient;
            if (p.kind != EffectParamKind::Gradient) continue;
            for (const vy::Curve* k : {&g.angle, &g.centerX, &g.centerY, &g.scale, &g.aspect})
                out.push_back(k);
            for (const auto& s : g.colorStops) {
                for (const vy::Curve* k : {&s.offset, &s.red, &s.green, &s.blue, &s.midpoint})
                    out.push_back(k);
            }
            for (const auto& s : g.opacityStops) {
                for (const vy::Curve* k : {&s.offset, &s.alpha, &s.midpoint}) out.push_back(k);
            }
        }
    };
    for (const kvr::project::Effect& e : c.effects) addParams(e.params);
    addParams(c.backdrop.params);
    addParams(c.particle.params);
    return out;
}

void ExpectEveryKeyAt(const Clip& c, int64_t time) {
    const std::vector<const vy::Curve*> curves = AllCurves(c);
    // Built-in 21, the mask 26, then each gradient 19 with one or two plain parameters beside it.
    EXPECT_EQ(curves.size(), 21u + 26 + (19 + 2) + (19 + 1) + (19 + 1));
    for (std::size_t i = 0; i < curves.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(curves[i]->keys.size(), 1u);
        EXPECT_EQ(curves[i]->keys[0].time, time);
    }
    ASSERT_EQ(c.motion.positionSpatial.size(), 1u);
    EXPECT_EQ(c.motion.positionSpatial[0].time, time);
}

TEST(ClipAnimation, ShiftingMovesEveryKeyOfEveryFamilyAndTheTitleWindow) {
    Clip c = AnimatedClip();
    EffectParam text = KeyedParam(L"Text", EffectParamKind::Text);
    c.effects[0].params.push_back(text);
    c.ShiftAnimation(500);
    c.effects[0].params.pop_back();
    EXPECT_EQ(text.value.keys[0].time, kKey);  // text parameters hold no animation
    ExpectEveryKeyAt(c, kKey + 500);
    const kvr::project::TitleAnimation& a = c.title.animation;
    EXPECT_EQ(a.begin, 600);
    EXPECT_EQ(a.end, 900);
    EXPECT_EQ(a.entranceDuration, 300);
    EXPECT_EQ(a.marks, (std::vector<int64_t>{650, 750}));
}

TEST(ClipAnimation, ShiftingByNothingStillReanchorsTheTitleWindowToTheDuration) {
    Clip c = AnimatedClip();
    c.title.animation.entranceDuration = 0;
    c.ShiftAnimation(0, 800);
    ExpectEveryKeyAt(c, kKey);
    EXPECT_EQ(c.title.animation.begin, 100);
    EXPECT_EQ(c.title.animation.end, 800);
    EXPECT_EQ(c.title.animation.entranceDuration, 700);
}

TEST(ClipAnimation, RetimingScalesEveryKeyFromTheOldDurationToTheNew) {
    Clip c = AnimatedClip();
    c.timelineDuration = 6000;
    c.RetimeAnimation(4000);
    ExpectEveryKeyAt(c, 1500);
    const kvr::project::TitleAnimation& a = c.title.animation;
    EXPECT_EQ(a.begin, 150);
    EXPECT_EQ(a.end, 150);
    EXPECT_EQ(a.entranceDuration, 450);
    EXPECT_EQ(a.marks, (std::vector<int64_t>{225, 375}));

    for (int64_t previous : {int64_t{6000}, int64_t{0}, int64_t{-5}}) {
        SCOPED_TRACE(previous);
        Clip same = AnimatedClip();
        same.timelineDuration = 6000;
        same.RetimeAnimation(previous);
        ExpectEveryKeyAt(same, kKey);
        EXPECT_EQ(same.title.animation.entranceDuration, 300);
    }
}

TEST(ClipAnimation, ReconcilingCarriesSpatialKeysWithMovedPositionKeys) {
    kvr::project::Motion m;
    for (int64_t t : {100, 200, 300}) m.positionX.SetKey(t, 0, vy::Interpolation::Linear);
    m.positionSpatial = {{100, kvr::project::SpatialInterpolation::Bezier, 1, 1, 1, 1},
                         {200, kvr::project::SpatialInterpolation::ContinuousBezier, 2, 2, 2, 2},
                         {300, kvr::project::SpatialInterpolation::Bezier, 3, 3, 3, 3}};
    const std::vector<int64_t> before = m.PositionKeyTimes();
    m.positionX.RemoveKeyAt(200);
    m.positionX.SetKey(250, 0, vy::Interpolation::Linear);
    m.ReconcilePositionSpatialKeys(before);
    ASSERT_EQ(m.positionSpatial.size(), 3u);
    EXPECT_EQ(m.positionSpatial[1].time, 250);
    EXPECT_EQ(m.positionSpatial[1].interpolation, kvr::project::SpatialInterpolation::ContinuousBezier);

    const std::vector<int64_t> again = m.PositionKeyTimes();
    m.positionX.RemoveKeyAt(300);
    m.ReconcilePositionSpatialKeys(again);
    ASSERT_EQ(m.positionSpatial.size(), 2u);  // a removed key without a partner loses its spatial key
    EXPECT_EQ(m.positionSpatial[1].time, 250);
}

}  // namespace
