#include "editor/project/commands/CaptionClipEdits.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "editor/project/CaptionStyle.h"
#include "editor/project/Saturating.h"
#include "editor/project/commands/TranscriptTitles.h"

namespace kvr::project::commands {
namespace {

using command_detail::EditResult;
using command_detail::ProjectEdit;
using command_detail::SequenceEdit;

const Clip* TranscriptClip(const Sequence& sequence, std::uint64_t id) {
    const Clip* clip = sequence.FindClip(id);
    return clip && clip->kind == ClipKind::Transcript ? clip : nullptr;
}

using CaptionChange = std::function<EditResult(Clip&)>;

// Finds the caption clip, refusing a missing or locked track and a clip that is missing or no caption.
ProjectCommandPtr CaptionEdit(const wchar_t* label, std::uint64_t sequenceId, std::uint64_t clipId,
                              std::function<bool(const Project&, const Sequence&)> allowed,
                              CaptionChange change) {
    return std::make_unique<SequenceEdit>(
        label, sequenceId,
        [clipId, allowed = std::move(allowed), change = std::move(change)](Project& project,
                                                                           Sequence& sequence) {
            if (!allowed(project, sequence)) return EditResult::Refused;
            Track* track = sequence.FindTrackOfClip(clipId);
            if (!track || (*track)->locked) return EditResult::Refused;
            const Clip* view = std::as_const(*track).FindClip(clipId);
            if (!view || view->kind != ClipKind::Caption) return EditResult::Refused;
            return change(*track->FindClip(clipId));
        },
        true);
}

EditResult AddCaption(Project& project, std::uint64_t sequenceId, std::uint64_t transcriptClipId,
                      const CaptionClipPlacement& placement, std::uint64_t* clipIdSlot) {
    Sequence* sequence = project.FindSequence(sequenceId);
    if (!sequence) return EditResult::Refused;
    const Clip* found = TranscriptClip(*sequence, transcriptClipId);
    const Track* sourceTrack = found ? std::as_const(*sequence).FindTrackOfClip(transcriptClipId) : nullptr;
    if (!sourceTrack) return EditResult::Refused;
    const Clip transcript = *found;
    const std::uint64_t sourceTrackId = (*sourceTrack)->id;
    const bool sourceLocked = (*sourceTrack)->locked;

    const vy::Rational rate = (*sequence)->frameRate;
    const bool usable = rate.num != 0 && rate.den != 0;
    const std::int64_t frame = usable ? vy::FrameToTicks(1, rate) : 0;
    const std::int64_t start = usable ? vy::SnapToFrame(transcript.timelineStart, rate) : 0;
    std::int64_t end = ClipTimelineEnd(transcript);
    const std::int64_t sequenceEnd = sequence->Duration();
    if (sequenceEnd > 0 && sequenceEnd < end) end = sequenceEnd;
    if (frame >= 1 && end % frame != 0) end = detail::SaturatingAdd(vy::SnapToFrame(end, rate), frame);
    const std::int64_t duration = detail::SaturatingSub(end, start);
    if (duration <= 0) return EditResult::Refused;

    std::uint64_t styleId = placement.styleId;
    if (placement.newStyle) {
        styleId = project.AddCaptionStyle(*placement.newStyle)->id;
    } else if (styleId != 0 && !std::as_const(project).FindCaptionStyle(styleId)) {
        return EditResult::Refused;
    }
    sequence = project.FindSequence(sequenceId);
    Track* track = nullptr;
    if (placement.newTrack) {
        track = command_detail::AppendTrack(project, *sequence, TrackKind::Video);
    } else {
        track = sequence->FindTrack(placement.trackId);
        if (!track || (*track)->kind != TrackKind::Video || (*track)->locked ||
            !track->IsRangeFree(start, duration, 0))
            return EditResult::Refused;
    }
    const std::uint64_t trackId = (*track)->id;

    Clip clip;
    clip.id = project.TakeId();
    clip.kind = ClipKind::Caption;
    clip.name = L"Captions";
    clip.transcriptClip = transcriptClipId;
    clip.style = styleId;
    clip.timelineStart = start;
    clip.timelineDuration = duration;
    clip.sourceIn = 0;
    clip.sourceOut = duration;
    clip.motion.CenterIn((*sequence)->width, (*sequence)->height);
    if (!sourceLocked) {
        Clip& linked = *sequence->FindTrack(sourceTrackId)->FindClip(transcriptClipId);
        if (linked.linkGroupId == 0) linked.linkGroupId = project.TakeId();
        clip.linkGroupId = linked.linkGroupId;
    }
    if ((*sequence)->captionsEnabled) {
        const Track* row = CaptionRowFor(*sequence);
        if (row && (*row)->id == sourceTrackId) sequence->MutableData().captionsEnabled = false;
    }
    if (!sequence->FindTrack(trackId)->Insert(clip)) return EditResult::Refused;
    // The slot is written only for an edit the document's invariants let stand.
    if (clipIdSlot && project.CheckInvariants()) *clipIdSlot = clip.id;
    project.SetModified(true);
    return EditResult::Changed;
}

}  // namespace

const Clip* CaptionTranscriptOf(const Sequence& sequence, const Clip& clip) {
    if (clip.kind != ClipKind::Caption) return nullptr;
    return TranscriptClip(sequence, clip.transcriptClip);
}

std::vector<std::uint64_t> CaptionClipsReading(const Sequence& sequence, std::uint64_t transcriptClipId) {
    std::vector<std::uint64_t> ids;
    if (transcriptClipId == 0) return ids;
    for (const Track& track : sequence->videoTracks) {
        for (const auto& clip : track.Clips()) {
            if (clip->kind == ClipKind::Caption && clip->transcriptClip == transcriptClipId)
                ids.push_back(clip->id);
        }
    }
    return ids;
}

ProjectCommandPtr AddCaptionClip(std::uint64_t sequenceId, std::uint64_t transcriptClipId,
                                 CaptionClipPlacement placement, std::shared_ptr<std::uint64_t> clipIdSlot) {
    if (sequenceId == 0 || transcriptClipId == 0) return nullptr;
    return std::make_unique<ProjectEdit>(
        L"Add Captions",
        [sequenceId, transcriptClipId, placement = std::move(placement),
         clipIdSlot = std::move(clipIdSlot)](Project& project) {
            return AddCaption(project, sequenceId, transcriptClipId, placement, clipIdSlot.get());
        },
        true);
}

ProjectCommandPtr ConvertCaptionClipToTitles(std::uint64_t sequenceId, std::uint64_t captionClipId) {
    if (sequenceId == 0 || captionClipId == 0) return nullptr;
    return std::make_unique<SequenceEdit>(
        L"Convert to Title Clips", sequenceId,
        [captionClipId](Project& project, Sequence& sequence) {
            const Clip* found = std::as_const(sequence).FindClip(captionClipId);
            if (!found || found->kind != ClipKind::Caption) return EditResult::Refused;
            const Clip caption = *found;
            Track* track = sequence.FindTrackOfClip(captionClipId);
            if (!track || (*track)->locked) return EditResult::Refused;
            const Clip* transcript = TranscriptClip(sequence, caption.transcriptClip);
            if (!transcript) return EditResult::Refused;
            const Clip::TimelineSpan span{std::max(caption.timelineStart, transcript->timelineStart),
                                          std::min(ClipTimelineEnd(caption), ClipTimelineEnd(*transcript))};
            if (span.start >= span.end) return EditResult::Refused;
            const CaptionStyle* stored = std::as_const(project).FindCaptionStyle(caption.style);
            const CaptionStyle& style = stored ? *stored : CaptionStyleFor(project, sequence);
            const TitleText templateTitle =
                CaptionTitleFor(style, L"Caption", sequence->width, sequence->height);
            const std::uint64_t trackId = (*track)->id;
            if (!track->Remove(captionClipId)) return EditResult::Refused;
            return MakeTitlesInto(project, sequence, caption.transcriptClip, trackId, templateTitle, span,
                                  caption.enabled)
                       ? EditResult::Changed
                       : EditResult::Refused;
        },
        true);
}

ProjectCommandPtr SetCaptionClipStyle(std::uint64_t sequenceId, std::uint64_t captionClipId,
                                      std::uint64_t styleId) {
    if (sequenceId == 0 || captionClipId == 0) return nullptr;
    return CaptionEdit(
        L"Caption Style", sequenceId, captionClipId,
        [styleId](const Project& project, const Sequence&) {
            return styleId == 0 || project.FindCaptionStyle(styleId) != nullptr;
        },
        [styleId](Clip& clip) {
            if (clip.style == styleId) return EditResult::NothingChanged;
            clip.style = styleId;
            return EditResult::Changed;
        });
}

ProjectCommandPtr SetCaptionClipSource(std::uint64_t sequenceId, std::uint64_t captionClipId,
                                       std::uint64_t transcriptClipId) {
    if (sequenceId == 0 || captionClipId == 0 || transcriptClipId == 0) return nullptr;
    return CaptionEdit(
        L"Caption Source", sequenceId, captionClipId,
        [transcriptClipId](const Project&, const Sequence& sequence) {
            return TranscriptClip(sequence, transcriptClipId) != nullptr;
        },
        [transcriptClipId](Clip& clip) {
            if (clip.transcriptClip == transcriptClipId) return EditResult::NothingChanged;
            clip.transcriptClip = transcriptClipId;
            return EditResult::Changed;
        });
}

}  // namespace kvr::project::commands
