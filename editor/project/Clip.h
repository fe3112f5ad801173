#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/project/Effect.h"
#include "editor/project/EffectType.h"
#include "editor/project/GraphicParameterValue.h"
#include "editor/project/Mask.h"
#include "editor/project/Motion.h"
#include "editor/project/TitleText.h"
#include "editor/project/Transcript.h"
#include "editor/project/TransitionPackage.h"
#include "editor/project/TransitionParams.h"
#include "editor/project/TransitionType.h"
#include "framework/core/Color.h"
#include "framework/core/Curve.h"
#include "framework/core/TimeBase.h"

namespace kvr::project {

struct GraphicDefinition;

enum class ClipKind : std::uint32_t {
    Video = 0,
    Audio = 1,
    Title = 2,
    Nested = 3,
    Adjustment = 4,
    Transcript = 5,
    Graphic = 6,
    Blank = 7,
    Visualization = 8,
    Backdrop = 9,
    Particle = 10,
    Caption = 11,
};

enum class BlendMode : std::uint32_t {
    Normal = 0,
    Multiply = 1,
    Screen = 2,
    Overlay = 3,
    Darken = 4,
    Lighten = 5,
    ColorDodge = 6,
    ColorBurn = 7,
    HardLight = 8,
    SoftLight = 9,
    Difference = 10,
    Exclusion = 11,
    Add = 12,
    Subtract = 13,
};

// The name a blend mode is stored and shown under; values outside the enumeration read "Normal".
const char* BlendModeName(BlendMode mode);
// Whole, case-sensitive names; anything else gives Normal.
BlendMode BlendModeFromName(std::wstring_view name);

struct GraphicParameterOverride {
    std::string parameterId;  // a user parameter of the definition
    GraphicParameterValue value;

    bool operator==(const GraphicParameterOverride&) const = default;
};

struct GraphicInstance {
    std::uint64_t definitionId = 0;
    std::vector<GraphicParameterOverride> overrides;  // in the order the user set them
    std::int64_t syncOffset = 0;  // shift of the graphic's own timeline against the clip; within 24 hours

    bool operator==(const GraphicInstance&) const = default;
};

struct BackdropInstance {
    EffectType type = EffectType::BackdropDrift;  // one of the backdrop kinds
    std::vector<EffectParam> params;
};

struct ParticleInstance {
    std::vector<EffectParam> params;
};

// Everything that sits on a track. The kind decides which fields matter; every kind's payload
// lives inline at its defaults, so a clip is one plain value.
struct Clip {
    // The edge of a clip that a fit moves.
    enum class Edge : std::uint32_t { Head = 0, Tail = 1 };

    struct TimelineSpan {
        std::int64_t start = 0;
        std::int64_t end = 0;

        bool operator==(const TimelineSpan&) const = default;
    };

    // Source ranges of the two pieces of a split, each half-open.
    struct SourceSplit {
        std::int64_t headIn = 0;
        std::int64_t headOut = 0;
        std::int64_t tailIn = 0;
        std::int64_t tailOut = 0;

        bool operator==(const SourceSplit&) const = default;
    };

    std::uint64_t id = 0;
    ClipKind kind = ClipKind::Video;
    std::uint64_t sourceId = 0;  // media item or sequence the clip plays
    std::int32_t streamIndex = 0;
    std::int64_t nestedSourceDuration = 0;  // 0 = not recorded
    TitleText title;
    kvr::project::Transcript transcript;
    GraphicInstance graphic;
    BackdropInstance backdrop;
    ParticleInstance particle;
    std::uint64_t transcriptClip = 0;  // caption clips: the transcript clip the captions come from
    std::uint64_t style = 0;           // caption clips: the caption style
    vy::Color blankColor{0, 0, 0, 1};
    std::int64_t sourceIn = 0;
    std::int64_t sourceOut = 0;
    std::int64_t timelineStart = 0;
    std::int64_t timelineDuration = 0;
    vy::Rational rate{1, 1};
    bool reverse = false;
    bool preservePitch = true;
    std::int64_t cycleStart = 0;
    std::int64_t cycleDuration = 0;  // 0 = not an animated image
    std::int32_t playCount = 0;      // 0 = loop for the whole clip, n = play n times
    bool pingPong = false;
    bool freezeFrame = false;
    std::int64_t freezeSourceTick = 0;
    std::uint64_t linkGroupId = 0;  // equal non-zero values are linked
    std::uint64_t groupId = 0;      // equal non-zero values form a group
    bool nestedAudioOnTrack = false;
    bool graphicAudioOnTrack = false;
    std::string graphicCueId;
    std::uint64_t graphicHostId = 0;  // the graphic clip that placed this clip; 0 = none
    bool enabled = true;
    bool showBeats = false;
    std::wstring name;
    std::int32_t labelColor = 0;
    kvr::project::Motion motion;
    vy::Curve opacity{100, {}};  // percent
    BlendMode blendMode = BlendMode::Normal;
    kvr::project::Crop crop;
    AudioLevels audio;
    std::vector<Effect> effects;  // in order of application
    std::vector<Mask> masks;
    std::uint64_t alphaMaskId = 0;  // mask whose shape becomes the clip's alpha; 0 = none
    std::int64_t fadeIn = 0;
    std::int64_t fadeOut = 0;
    // The part of the fade-in before the clip's start: the ramp already stands at
    // fadeInOffset / fadeIn at the clip's first tick.
    std::int64_t fadeInOffset = 0;
    // The part of the fade-out after the clip's end.
    std::int64_t fadeOutBeyond = 0;

    Effect* FindEffect(std::uint64_t effectId);
    const Effect* FindEffect(std::uint64_t effectId) const;
    Mask* FindMask(std::uint64_t maskId);
    const Mask* FindMask(std::uint64_t maskId) const;

    // Timeline offsets to source offsets through the rate, and back; a rate with a zero part maps 1:1.
    std::int64_t SourceOffsetFor(std::int64_t offset) const;
    std::int64_t TimelineOffsetForSource(std::int64_t offset) const;
    // The source tick shown at a timeline time, inside the source range.
    std::int64_t SourceTicksAt(std::int64_t time) const;
    std::int64_t SourceTicksIgnoringFreeze(std::int64_t time) const;
    std::int64_t TimelineBoundaryAtSource(std::int64_t sourceTime) const;
    // Not clamped to the clip.
    TimelineSpan TimelineSpanForSource(std::int64_t sourceStart, std::int64_t sourceEnd) const;
    // Unused source before the start and after the end, in timeline ticks; the smallest 64-bit value
    // when it depends on a source length the caller does not know (a length of 0 or less).
    std::int64_t HeadHandle(std::int64_t sourceDuration) const;
    std::int64_t TailHandle(std::int64_t sourceDuration) const;
    SourceSplit SplitSourceAt(std::int64_t offset) const;

    // Whole frames at the sequence rate, except for audio clips.
    std::int64_t DurationForSourceSpan(std::int64_t span, const vy::Rational& frameRate) const;
    std::int64_t DurationForSource(const vy::Rational& frameRate) const;
    // A span whose duration is exactly the one given, or 0 when none exists.
    std::int64_t SourceSpanForDuration(std::int64_t duration, const vy::Rational& frameRate) const;
    // Moves the source bound at that edge; the clip is unchanged when it answers false.
    bool FitSourceToDuration(std::int64_t duration, Edge edge, const vy::Rational& frameRate);
    bool TrimSourceToDuration(std::int64_t duration, const vy::Rational& frameRate);
    std::int64_t SyncDurationToSource(const vy::Rational& frameRate);

    // Overlapping visible fades share the duration in proportion to their lengths.
    void ClampFadesToDuration();
    double FadeGain(std::int64_t offset) const;
    // The same ramps with other fade lengths (a live override), keeping this clip's offsets.
    double FadeGainWith(std::int64_t fadeInLength, std::int64_t fadeOutLength, std::int64_t offset) const;
    // This clip is the piece [from, to) of the source clip (clip-local offsets).
    void AdoptFadesForRange(const Clip& source, std::int64_t from, std::int64_t to);

    // Moves every keyframe of the clip, and re-anchors an animated title's window to the duration.
    void ShiftAnimation(std::int64_t delta);
    void ShiftAnimation(std::int64_t delta, std::int64_t duration);
    // Scales every keyframe from the previous duration to the current one; change the duration first.
    void RetimeAnimation(std::int64_t previousDuration);
};

// The clip's timeline start plus its duration, saturated.
std::int64_t ClipTimelineEnd(const Clip& clip);

// Whether the clip can carry a captions effect: every kind but audio, adjustment, transcript and caption
// clips.
bool ClipAcceptsCaptions(const Clip& clip);

// Places and crops the clip's picture as a capture or import framing asks, for those frame and source sizes.
void ApplySourceFraming(Clip& clip, const vy::SourceFraming& framing, double frameWidth, double frameHeight,
                        double sourceWidth, double sourceHeight);

// The timeline time whose picture is shown at time, after step-rate and frame-hold effects.
std::int64_t ClipPictureTime(const Clip& clip, std::int64_t time, const vy::Rational& frameRate);
// The source time at a timeline time, continued past both ends of the clip at its rate.
std::int64_t ExtendedSourceTime(const Clip& clip, std::int64_t time, std::int64_t sourceLength, bool clamp);
std::int64_t TitleAnimationTime(const Clip& clip, std::int64_t sourceTime);
std::int64_t TitleAnimationTimeAt(const Clip& clip, std::int64_t time, const vy::Rational& frameRate);
// Scene time of a graphic clip in ticks; Lottie scenes may speed up and loop.
std::int64_t GraphicSceneTime(const Clip& clip, const GraphicDefinition& definition, std::int64_t time);

// Where the span sits against its cut; stored as "centered", "startAtCut" and "endAtCut".
enum class TransitionAlignment : std::uint32_t { Centered = 0, StartAtCut = 1, EndAtCut = 2 };

// Values outside the enumeration read "centered", as they are placed.
const char* TransitionAlignmentToken(TransitionAlignment alignment);

// Joins the outgoing and the incoming clip at a cut of one track.
struct Transition {
    Transition() = default;
    Transition(const Transition&) = default;
    Transition& operator=(const Transition&) = default;
    // Written out so that the moved-from transition is known: its scalars stay, and it is left without
    // parameters, package and sound.
    Transition(Transition&& other) noexcept;
    Transition& operator=(Transition&& other) noexcept;
    ~Transition() = default;

    std::uint64_t id = 0;
    TransitionType type = TransitionType::CrossDissolve;
    std::int64_t cutPoint = 0;
    std::int64_t duration = 0;
    TransitionAlignment alignment = TransitionAlignment::Centered;
    std::uint64_t outgoingClipId = 0;
    std::uint64_t incomingClipId = 0;
    std::vector<EffectParam> params;  // in the order of the type's or the package's definition
    std::string package;              // smart-transition package id
    std::int32_t packageVersion = 0;
    std::uint64_t packageSeed = 0;
    std::string soundId;
    std::uint64_t soundMediaId = 0;
    bool freeze = false;  // hold the picture at freezePhase
    double freezePhase = 0.5;

    // The first tick of the span; saturates where project files carry extreme ticks.
    std::int64_t Start() const;
    // Linear progress in [0, 1] at a sequence time.
    double Progress(std::int64_t time) const;
    // The phase pictures are drawn at: the freeze phase while frozen, audio crossfades excepted.
    double VisualProgress(std::int64_t time) const;
    // The parameter of exactly that name.
    EffectParam* Find(std::wstring_view name);
    const EffectParam* Find(std::wstring_view name) const;
    // The parameter's value at the time, else the default of the type's or the package's definition, else 0.
    double Evaluate(std::wstring_view name, std::int64_t time) const;
    // Takes the parameters, package, sound and freeze; keeps its own id, type, placement and clips.
    void CopyAuthoredLookFrom(const Transition& other);
};

// A transition of the type with its default parameters, placed nowhere yet.
Transition MakeTransition(TransitionType type, std::uint64_t id);
// A smart transition of the package at the cut; a package the catalogue lacks gives a parameterless
// cross dissolve, so callers check the package first or test the type.
Transition MakeSmartTransition(std::string_view packageId, std::uint64_t id, std::int64_t cutPoint);
// A smart transition shows its package's name and category while the catalogue has it.
std::wstring TransitionDisplayName(const Transition& transition);
std::wstring TransitionDisplayCategory(const Transition& transition);
// Brings a stored list into line with the current definition, keeping the values and keys of parameters
// whose name and kind still exist; true when the list was replaced.
bool ConformTransitionParams(Transition* transition);

}  // namespace kvr::project
