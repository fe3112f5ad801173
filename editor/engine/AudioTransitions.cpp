#include "editor/engine/AudioTransitions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/project/Saturating.h"

namespace kvr::engine {

namespace {

using kvr::project::Clip;
using kvr::project::Transition;
using kvr::project::TransitionType;
using kvr::project::detail::SaturatingAdd;
using kvr::project::detail::SaturatingSub;

constexpr std::int64_t kUnlimitedHandle = std::numeric_limits<std::int64_t>::min();
constexpr float kQuarterTurn = 1.5707964f;

bool IsCrossfade(TransitionType type) {
    return type == TransitionType::ConstantPower || type == TransitionType::ConstantGain;
}

bool Touches(const Transition& transition, std::uint64_t clipId) {
    return transition.outgoingClipId == clipId || transition.incomingClipId == clipId;
}

std::int64_t End(const Transition& transition) {
    return SaturatingAdd(transition.Start(), transition.duration);
}

std::int64_t WithinHandle(std::int64_t handle, std::int64_t needed) {
    return handle == kUnlimitedHandle ? needed : std::min(handle, needed);
}

}  // namespace

Clip BuildAudioTransitionDecodeClip(const Clip& clip, std::int64_t mediaDuration,
                                    std::span<const Transition> transitions) {
    const std::int64_t clipEnd = SaturatingAdd(clip.timelineStart, clip.timelineDuration);
    std::int64_t spanStart = clip.timelineStart;
    std::int64_t spanEnd = clipEnd;
    for (const Transition& transition : transitions) {
        if (transition.duration < 1 || !IsCrossfade(transition.type) || !Touches(transition, clip.id))
            continue;
        spanStart = std::min(spanStart, transition.Start());
        spanEnd = std::max(spanEnd, End(transition));
    }
    const std::int64_t head = WithinHandle(
        clip.HeadHandle(mediaDuration),
        std::max<std::int64_t>(SaturatingSub(clip.timelineStart, std::max<std::int64_t>(spanStart, 0)), 0));
    const std::int64_t tail = WithinHandle(clip.TailHandle(mediaDuration),
                                           std::max<std::int64_t>(SaturatingSub(spanEnd, clipEnd), 0));

    Clip decode;
    decode.id = clip.id;
    decode.kind = clip.kind;
    decode.sourceId = clip.sourceId;
    decode.streamIndex = clip.streamIndex;
    decode.rate = clip.rate;
    decode.reverse = clip.reverse;
    decode.preservePitch = clip.preservePitch;
    decode.timelineStart = SaturatingSub(clip.timelineStart, head);
    decode.timelineDuration = SaturatingAdd(SaturatingAdd(head, clip.timelineDuration), tail);
    const std::int64_t headSource = std::max<std::int64_t>(clip.SourceOffsetFor(head), 0);
    const std::int64_t tailSource = std::max<std::int64_t>(clip.SourceOffsetFor(tail), 0);
    // Reversed, the material before the clip's start lies after its source out point.
    decode.sourceIn =
        std::max<std::int64_t>(SaturatingSub(clip.sourceIn, clip.reverse ? tailSource : headSource), 0);
    decode.sourceOut = SaturatingAdd(clip.sourceOut, clip.reverse ? headSource : tailSource);
    if (mediaDuration > 0) decode.sourceOut = std::min(decode.sourceOut, mediaDuration);
    return decode;
}

ActiveAudioTransitions FindActiveAudioTransitions(std::span<const Transition> transitions,
                                                  std::uint64_t clipId, std::int64_t fromTick,
                                                  std::int64_t toTick) {
    ActiveAudioTransitions active;
    for (const Transition& transition : transitions) {
        if (active.count == active.transitions.size()) break;
        if (!Touches(transition, clipId) || transition.Start() >= toTick || fromTick >= End(transition))
            continue;
        active.transitions[active.count++] = &transition;
    }
    return active;
}

float EvaluateAudioTransitionGain(const ActiveAudioTransitions& active, std::uint64_t clipId,
                                  std::int64_t tick) {
    float gain = 1.0f;
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(active.count, active.transitions.size()); ++i) {
        const Transition* transition = active.transitions[i];
        if (transition == nullptr) continue;
        const float p = static_cast<float>(transition->Progress(tick));
        const bool outgoing = transition->outgoingClipId == clipId;
        switch (transition->type) {
            case TransitionType::ConstantGain:
                gain *= outgoing ? 1.0f - p : p;
                break;
            case TransitionType::ConstantPower:
                gain *= outgoing ? std::cos(p * kQuarterTurn) : std::sin(p * kQuarterTurn);
                break;
            default:
                break;
        }
    }
    return gain;
}

}  // namespace kvr::engine
