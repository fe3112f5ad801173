#include "editor/project/commands/CoalescingEdits.h"

#include <utility>

namespace kvr::project::command_detail {
namespace {

// The newer command's outcome becomes the older one's; its own before state and label stay.
bool Absorb(SequenceEdit& older, const SequenceEdit& newer) {
    older.after = newer.after;
    older.changes.Merge(newer.changes);
    older.applied = true;
    return true;
}

// The newer command when it is of the older one's class (or derived from it).
template <typename T>
const T* Same(const ProjectCommand& later) {
    return dynamic_cast<const T*>(&later);
}

}  // namespace

GainNudgeEdit::GainNudgeEdit(std::wstring label, std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds,
                             bool raise, Edit edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), true),
      clipIds(std::move(clipIds)),
      raise(raise) {}

bool GainNudgeEdit::CoalesceWith(const ProjectCommand& later) {
    const auto* other = Same<GainNudgeEdit>(later);
    if (!other || other->clipIds != clipIds || other->raise != raise) return false;
    return Absorb(*this, *other);
}

ParameterEdit::ParameterEdit(std::wstring label, std::uint64_t sequenceId, std::uint64_t clipId,
                             ParamId param, std::int64_t time, Edit edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), true),
      clipId(clipId),
      param(param),
      time(time) {}

bool ParameterEdit::CoalesceWith(const ProjectCommand& later) {
    const auto* other = Same<ParameterEdit>(later);
    if (!other || other->clipId != clipId || other->param != param || other->time != time) return false;
    return Absorb(*this, *other);
}

BackgroundEdit::BackgroundEdit(std::wstring label, std::uint64_t sequenceId,
                               std::vector<std::uint64_t> clipIds, Edit edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), true), clipIds(std::move(clipIds)) {}

bool BackgroundEdit::CoalesceWith(const ProjectCommand& later) {
    const auto* other = Same<BackgroundEdit>(later);
    if (!other || other->clipIds != clipIds) return false;
    return Absorb(*this, *other);
}

BlankColorEdit::BlankColorEdit(std::wstring label, std::uint64_t sequenceId,
                               std::vector<std::uint64_t> clipIds, Edit edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), true), clipIds(std::move(clipIds)) {}

bool BlankColorEdit::CoalesceWith(const ProjectCommand& later) {
    const auto* other = Same<BlankColorEdit>(later);
    if (!other || other->clipIds != clipIds) return false;
    return Absorb(*this, *other);
}

TitleEdit::TitleEdit(std::wstring label, std::uint64_t sequenceId, std::uint64_t clipId, TitleEditField field,
                     Edit edit, std::uint32_t subField)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), true),
      clipId(clipId),
      field(field),
      subField(subField) {}

bool TitleEdit::CoalesceWith(const ProjectCommand& later) {
    const auto* other = Same<TitleEdit>(later);
    if (!other || other->clipId != clipId || other->field != field || other->subField != subField)
        return false;
    return Absorb(*this, *other);
}

TranscriptEdit::TranscriptEdit(std::wstring label, std::uint64_t sequenceId, std::uint64_t transcriptClipId,
                               Edit edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), true), transcriptClipId(transcriptClipId) {}

bool TranscriptEdit::CoalesceWith(const ProjectCommand& later) {
    const auto* other = Same<TranscriptEdit>(later);
    if (!other || other->transcriptClipId != transcriptClipId) return false;
    return Absorb(*this, *other);
}

TranscribeEdit::TranscribeEdit(std::wstring label, std::uint64_t sequenceId, Edit edit,
                               std::uint64_t mergeKey)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), true), mergeKey(mergeKey) {}

bool TranscribeEdit::CoalesceWith(const ProjectCommand& later) {
    const auto* other = Same<TranscribeEdit>(later);
    if (!other || other->mergeKey == 0 || other->mergeKey != mergeKey) return false;
    return Absorb(*this, *other);
}

EffectParameterEdit::EffectParameterEdit(std::wstring label, std::uint64_t sequenceId, std::uint64_t clipId,
                                         std::uint64_t effectId, std::wstring parameter, std::int64_t time,
                                         Edit edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), true),
      clipId(clipId),
      effectId(effectId),
      parameter(std::move(parameter)),
      time(time) {}

bool EffectParameterEdit::CoalesceWith(const ProjectCommand& later) {
    const auto* other = Same<EffectParameterEdit>(later);
    if (!other || other->clipId != clipId || other->effectId != effectId || other->parameter != parameter ||
        other->time != time)
        return false;
    return Absorb(*this, *other);
}

TransitionParameterEdit::TransitionParameterEdit(std::wstring label, std::uint64_t sequenceId,
                                                 std::uint64_t trackId, std::uint64_t transitionId,
                                                 std::wstring parameter, Edit edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), true),
      trackId(trackId),
      transitionId(transitionId),
      parameter(std::move(parameter)) {}

bool TransitionParameterEdit::CoalesceWith(const ProjectCommand& later) {
    const auto* other = Same<TransitionParameterEdit>(later);
    if (!other || other->trackId != trackId || other->transitionId != transitionId ||
        other->parameter != parameter)
        return false;
    return Absorb(*this, *other);
}

TrackHeightEdit::TrackHeightEdit(std::wstring label, std::uint64_t sequenceId, std::uint64_t trackId,
                                 Edit edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit), false), trackId(trackId) {}

bool TrackHeightEdit::CoalesceWith(const ProjectCommand& later) {
    const auto* other = Same<TrackHeightEdit>(later);
    if (!other || other->trackId != trackId) return false;
    return Absorb(*this, *other);
}

bool MaterializeDefaultMotionAnchor(Project& project, Sequence& sequence, Clip& clip) {
    switch (clip.kind) {
        case ClipKind::Video:
        case ClipKind::Title:
        case ClipKind::Nested:
        case ClipKind::Adjustment:
        case ClipKind::Graphic:
        case ClipKind::Blank:
        case ClipKind::Visualization:
        case ClipKind::Backdrop:
        case ClipKind::Particle:
        case ClipKind::Caption:
            break;
        default:
            return false;
    }
    if (!clip.motion.IsDefaultFor(sequence->width, sequence->height)) return false;
    double width = sequence->width;
    double height = sequence->height;
    if (clip.kind == ClipKind::Nested) {
        if (const Sequence* nested = project.FindSequence(clip.sourceId)) {
            width = (*nested)->width;
            height = (*nested)->height;
        }
    } else if (clip.kind == ClipKind::Video) {
        const MediaItem* item = project.FindMedia(clip.sourceId);
        if (item && item->width > 0 && item->height >= 1) {
            width = item->width;
            height = item->height;
        }
    }
    const double anchorX = width < 2 ? 0.5 : width / 2;
    const double anchorY = height < 2 ? 0.5 : height / 2;
    if (clip.motion.anchorX.constant == anchorX && clip.motion.anchorY.constant == anchorY) return false;
    clip.motion.anchorX = vy::Curve{anchorX, {}};
    clip.motion.anchorY = vy::Curve{anchorY, {}};
    return true;
}

}  // namespace kvr::project::command_detail
