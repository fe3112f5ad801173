#include "editor/project/commands/TransitionFit.h"

#include <algorithm>
#include <array>
#include <optional>

#include "editor/project/Saturating.h"

namespace kvr::project::commands {
namespace {

using Limit = TransitionFitLimit;

constexpr std::int64_t kDoublingCap = std::int64_t{1} << 62;

struct LimitText {
    const char* code;
    const wchar_t* message;
};

constexpr std::array<LimitText, 10> kLimitTexts = {{
    {"transition_fit_rejected", L""},
    {"invalid_transition_duration", L"Transition duration must be greater than zero"},
    {"locked_track", L"The track is locked"},
    {"wrong_track_domain", L"This transition belongs on a different track type"},
    {"no_edit_point", L"There is no edit point here"},
    {"occupied_edit_point", L"This edit point already has a transition"},
    {"outgoing_clip_too_short", L"The outgoing clip is too short before the edit point"},
    {"incoming_clip_too_short", L"The incoming clip is too short after the edit point"},
    {"outgoing_handle_exhausted", L"The outgoing clip has no more source after its Out point"},
    {"incoming_handle_exhausted", L"The incoming clip has no more source before its In point"},
}};

// A length with the limit it stands for; kUnboundedTicks is no limit.
struct Measure {
    std::int64_t value = kUnboundedTicks;
    Limit limit = Limit::None;

    bool Bounded() const { return value != kUnboundedTicks; }
    // A strictly smaller bounded value replaces the current one.
    void Narrow(std::int64_t candidate, Limit candidateLimit) {
        if (candidate == kUnboundedTicks) return;
        candidate = std::max<std::int64_t>(candidate, 0);
        if (!Bounded() || candidate < value) *this = {candidate, candidateLimit};
    }
};

// Twice the smaller side, a side past 2^62 counting as no limit; `tieGoesTo` wins on equal values.
Measure TwiceSmaller(const Measure& a, const Measure& b, const Measure& tieGoesTo) {
    Measure smaller;
    if (a.Bounded() && b.Bounded()) {
        smaller = a.value == b.value ? tieGoesTo : (a.value < b.value ? a : b);
    } else if (a.Bounded()) {
        smaller = a;
    } else if (b.Bounded()) {
        smaller = b;
    }
    if (!smaller.Bounded() || smaller.value > kDoublingCap) return {};
    return {smaller.value * 2, smaller.limit};
}

bool IsGeneratedPicture(ClipKind kind) {
    switch (kind) {
        case ClipKind::Title:
        case ClipKind::Adjustment:
        case ClipKind::Transcript:
        case ClipKind::Graphic:
        case ClipKind::Blank:
        case ClipKind::Backdrop:
        case ClipKind::Particle:
        case ClipKind::Caption:
            return true;
        default:
            return false;
    }
}

bool WrongKind(const Track& track, TransitionType type) {
    return IsAudioCrossfade(type) != ((track)->kind == TrackKind::Audio);
}

struct CutClips {
    const Clip* outgoing = nullptr;
    const Clip* incoming = nullptr;
};

// The last clip in track order that ends at the cut, and the last that starts there.
CutClips ClipsAt(const Track& track, std::int64_t cut) {
    CutClips found;
    for (const auto& clip : track.Clips()) {
        if (clip->timelineStart == cut) found.incoming = clip.get();
        if (ClipTimelineEnd(*clip) == cut) found.outgoing = clip.get();
    }
    return found;
}

bool HasTransitionAt(const Track& track, std::int64_t cut, std::uint64_t ignoredId) {
    return std::any_of(track.Transitions().begin(), track.Transitions().end(), [&](const Transition& t) {
        return t.cutPoint == cut && (ignoredId == 0 || t.id != ignoredId);
    });
}

TransitionFit Refusal(Limit limit) {
    TransitionFit fit;
    fit.limit = limit;
    return fit;
}

TransitionFit Unlimited(bool beyondHandles) {
    return {true, kUnboundedTicks, Limit::None, kUnboundedTicks, beyondHandles};
}

std::int64_t FrameStart(std::int64_t time, const vy::Rational& rate) {
    if (rate.num == 0 || rate.den == 0) return 0;
    return vy::SnapToFrame(time, rate);
}

}  // namespace

std::wstring_view TransitionFitMessage(TransitionFitLimit limit) {
    const auto index = static_cast<std::size_t>(limit);
    if (static_cast<std::int32_t>(limit) < 0 || index >= kLimitTexts.size())
        return L"The transition does not fit at this edit point";
    return kLimitTexts[index].message;
}

std::string_view TransitionFitCode(TransitionFitLimit limit) {
    const auto index = static_cast<std::size_t>(limit);
    if (static_cast<std::int32_t>(limit) < 0 || index >= kLimitTexts.size()) return kLimitTexts[0].code;
    return kLimitTexts[index].code;
}

std::int64_t TransitionHandle(const Project& project, const Clip& clip, bool head) {
    if (IsGeneratedPicture(clip.kind)) return kUnboundedTicks;
    if (clip.kind == ClipKind::Video) {
        const MediaItem* media = project.FindMedia(clip.sourceId);
        if (media && media->stillImage) return kUnboundedTicks;
    }
    if (clip.kind == ClipKind::Nested) {
        const Sequence* nested = project.FindSequence(clip.sourceId);
        if (!nested || nested->Duration() < 1) return 0;
    }
    const std::int64_t sourceDuration = project.KnownSourceDurationFor(clip);
    return head ? clip.HeadHandle(sourceDuration) : clip.TailHandle(sourceDuration);
}

std::vector<std::uint64_t> LinkedAudioTracksAtCut(const Sequence& sequence, const Track& track,
                                                  std::int64_t cut) {
    std::vector<std::uint64_t> tracks;
    const auto collect = [&](bool ending) {
        for (const auto& clip : track.Clips()) {
            const bool meets = ending ? ClipTimelineEnd(*clip) == cut : clip->timelineStart == cut;
            if (!meets || clip->linkGroupId == 0) continue;
            for (const Track& audio : sequence->audioTracks) {
                const bool linked =
                    std::any_of(audio.Clips().begin(), audio.Clips().end(), [&](const auto& other) {
                        return other->linkGroupId == clip->linkGroupId &&
                               (ending ? ClipTimelineEnd(*other) == cut : other->timelineStart == cut);
                    });
                if (linked && std::find(tracks.begin(), tracks.end(), audio->id) == tracks.end())
                    tracks.push_back(audio->id);
            }
        }
    };
    collect(true);
    collect(false);
    return tracks;
}

TransitionFit EvaluateTransitionFit(const Project& project, const Sequence&, const Track& track,
                                    std::int64_t cut, TransitionType type, std::int64_t duration,
                                    TransitionAlignment alignment, std::uint64_t ignoredTransitionId) {
    if (duration < 1) return Refusal(Limit::InvalidDuration);
    if (track->locked) return Refusal(Limit::LockedTrack);
    if (WrongKind(track, type)) return Refusal(Limit::WrongTrackDomain);
    const CutClips clips = ClipsAt(track, cut);
    if (!clips.outgoing && !clips.incoming) return Refusal(Limit::NoEditPoint);
    if (HasTransitionAt(track, cut, ignoredTransitionId)) return Refusal(Limit::OccupiedEditPoint);

    Measure before{kUnboundedTicks, Limit::IncomingHandleExhausted};
    Measure after{kUnboundedTicks, Limit::OutgoingHandleExhausted};
    Measure outgoing{kUnboundedTicks, Limit::OutgoingClipTooShort};
    Measure incoming{kUnboundedTicks, Limit::IncomingClipTooShort};
    // Each side starts from the media handle and gives way to a strictly shorter clip.
    if (clips.incoming)
        before.Narrow(TransitionHandle(project, *clips.incoming, true), Limit::IncomingHandleExhausted);
    if (clips.outgoing) {
        before.Narrow(clips.outgoing->timelineDuration, Limit::OutgoingClipTooShort);
        after.Narrow(TransitionHandle(project, *clips.outgoing, false), Limit::OutgoingHandleExhausted);
        outgoing.Narrow(clips.outgoing->timelineDuration, Limit::OutgoingClipTooShort);
    }
    if (clips.incoming) {
        after.Narrow(clips.incoming->timelineDuration, Limit::IncomingClipTooShort);
        incoming.Narrow(clips.incoming->timelineDuration, Limit::IncomingClipTooShort);
    }

    Measure handles;
    Measure lengths;
    switch (alignment) {
        case TransitionAlignment::StartAtCut:
            handles = after;
            lengths = incoming;
            break;
        case TransitionAlignment::EndAtCut:
            handles = before;
            lengths = outgoing;
            break;
        case TransitionAlignment::Centered:
            handles = TwiceSmaller(after, before, before);
            lengths = TwiceSmaller(outgoing, incoming, outgoing);
            break;
        default:
            break;
    }
    if (!handles.Bounded()) handles.limit = Limit::None;
    if (!lengths.Bounded()) lengths.limit = Limit::None;

    TransitionFit fit;
    fit.handleMaxDuration = handles.value;
    fit.clipMaxDuration = lengths.value;
    fit.fits = !lengths.Bounded() || duration <= lengths.value;
    if (fit.fits) {
        fit.limit = handles.limit;
        fit.beyondHandles = handles.Bounded() && duration > handles.value;
    } else {
        fit.limit = lengths.limit;
    }
    return fit;
}

TransitionFit EvaluateAddTransitionFit(const Project& project, const Sequence& sequence,
                                       std::uint64_t trackId, std::int64_t time, TransitionType type,
                                       std::int64_t duration, TransitionAlignment alignment) {
    const std::int64_t cut = FrameStart(time, sequence->frameRate);
    if (duration < 1) duration = vy::kTicksPerSecond;
    const bool picture = !IsAudioCrossfade(type);

    std::optional<TransitionFit> failure;
    bool anyFits = false;
    bool beyondHandles = false;
    std::vector<std::uint64_t> linkedAudio;
    for (const Track* track : sequence.AllTracks()) {
        if (trackId != 0 ? (*track)->id != trackId : !(*track)->targeted) continue;
        TransitionFit fit = WrongKind(*track, type) ? Refusal(Limit::WrongTrackDomain)
                                                    : EvaluateTransitionFit(project, sequence, *track, cut,
                                                                            type, duration, alignment, 0);
        if (!fit.fits) {
            if (!failure) failure = fit;
            continue;
        }
        anyFits = true;
        beyondHandles = beyondHandles || fit.beyondHandles;
        if (!picture) continue;
        for (std::uint64_t audio : LinkedAudioTracksAtCut(sequence, *track, cut)) {
            if (std::find(linkedAudio.begin(), linkedAudio.end(), audio) == linkedAudio.end())
                linkedAudio.push_back(audio);
        }
    }
    if (!anyFits) return failure ? *failure : Refusal(Limit::NoEditPoint);

    for (std::uint64_t audioId : linkedAudio) {
        const Track* audio = sequence.FindTrack(audioId);
        if (!audio || HasTransitionAt(*audio, cut, 0)) continue;
        const TransitionFit fit = EvaluateTransitionFit(
            project, sequence, *audio, cut, TransitionType::ConstantPower, duration, alignment, 0);
        if (!fit.fits) return fit;
        beyondHandles = beyondHandles || fit.beyondHandles;
    }
    return Unlimited(beyondHandles);
}

AutoCrossfadePlan PlanAutoCrossfade(const Track& track, std::uint64_t movedClipId, std::int64_t start,
                                    std::int64_t duration) {
    const AutoCrossfadePlan none;
    if (duration <= 0) return none;
    const std::int64_t end = detail::SaturatingAdd(start, duration);
    const Clip* other = nullptr;
    for (const auto& clip : track.Clips()) {
        if (clip->id == movedClipId || ClipTimelineEnd(*clip) <= start || clip->timelineStart >= end)
            continue;
        if (other) return none;
        other = clip.get();
    }
    if (!other) return none;
    const std::int64_t s = other->timelineStart;
    const std::int64_t e = ClipTimelineEnd(*other);
    if (s < start && e <= end) return {start, e - start, TransitionAlignment::StartAtCut};
    if (s >= start && e > end) return {end, end - s, TransitionAlignment::EndAtCut};
    return none;
}

}  // namespace kvr::project::commands
