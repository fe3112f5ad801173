#include "editor/project/commands/TitleEdits.h"

#include <functional>
#include <utility>

#include "editor/project/CaptionStyle.h"
#include "editor/project/commands/CoalescingEdits.h"
#include "editor/project/commands/OverlayRow.h"

namespace kvr::project::commands {
namespace {

using command_detail::EditResult;
using command_detail::SequenceEdit;
using command_detail::TitleEdit;
using command_detail::TitleEditField;

constexpr std::int64_t kDefaultTitleDuration = 5 * vy::kTicksPerSecond;

std::wstring NameFor(const std::wstring& text) {
    return text.empty() ? L"Title" : text;
}

// Floored to whole frames; 0 for a rate with a zero part.
std::int64_t FrameFloor(std::int64_t ticks, const vy::Rational& rate) {
    if (rate.num == 0 || rate.den == 0) return 0;
    return vy::SnapToFrame(ticks, rate);
}

Clip NewTitleClip(Project& project, const Sequence& sequence, std::int64_t time, std::int64_t duration,
                  TitleText title) {
    Clip clip;
    clip.id = project.TakeId();
    clip.kind = ClipKind::Title;
    clip.name = NameFor(title.text);
    clip.title = std::move(title);
    clip.motion.CenterIn(sequence->width, sequence->height);
    clip.sourceIn = 0;
    clip.sourceOut = duration > 0 ? duration : kDefaultTitleDuration;
    clip.timelineStart = FrameFloor(std::max<std::int64_t>(time, 0), sequence->frameRate);
    clip.SyncDurationToSource(sequence->frameRate);
    return clip;
}

using TitleChange = std::function<EditResult(const Sequence&, Clip&)>;

// Finds the title clip, refusing a missing or locked track and a clip that is missing or no title.
SequenceEdit::Edit OnTitle(std::uint64_t clipId, TitleChange change) {
    return [clipId, change = std::move(change)](Project&, Sequence& sequence) {
        Track* track = sequence.FindTrackOfClip(clipId);
        if (!track || (*track)->locked) return EditResult::Refused;
        const Clip* view = std::as_const(*track).FindClip(clipId);
        if (!view || view->kind != ClipKind::Title) return EditResult::Refused;
        return change(sequence, *track->FindClip(clipId));
    };
}

ProjectCommandPtr FieldEdit(const wchar_t* label, std::uint64_t sequenceId, std::uint64_t clipId,
                            TitleEditField field, std::uint32_t key, TitleChange change) {
    return std::make_unique<TitleEdit>(label, sequenceId, clipId, field, OnTitle(clipId, std::move(change)),
                                       key);
}

// Replaces title, name and duration; nothing changed when sameWhen holds.
EditResult Update(const Sequence& sequence, Clip& clip, std::int64_t duration, TitleText title,
                  bool compareName) {
    const vy::Rational rate = sequence->frameRate;
    const std::int64_t snapped = FrameFloor(duration, rate);
    if (snapped <= 0) return EditResult::Refused;
    const std::wstring name = NameFor(title.text);
    if (clip.title == title && snapped == clip.timelineDuration && (!compareName || clip.name == name))
        return EditResult::NothingChanged;
    clip.name = name;
    clip.title = std::move(title);
    if (snapped == clip.timelineDuration) return EditResult::Changed;
    const std::int64_t span = clip.SourceSpanForDuration(snapped, rate);
    if (span <= 0) return EditResult::Refused;
    clip.sourceIn = 0;
    clip.sourceOut = span;
    return clip.SyncDurationToSource(rate) > 0 ? EditResult::Changed : EditResult::Refused;
}

ProjectCommandPtr UpdateEdit(std::uint64_t sequenceId, std::uint64_t clipId, std::int64_t duration,
                             std::function<TitleText(const Sequence&)> make, bool compareName) {
    if (sequenceId == 0 || clipId == 0 || duration <= 0) return nullptr;
    return std::make_unique<SequenceEdit>(
        L"Edit Title", sequenceId,
        OnTitle(clipId,
                [duration, make = std::move(make), compareName](const Sequence& sequence, Clip& clip) {
                    return Update(sequence, clip, duration, make(sequence), compareName);
                }),
        true);
}

}  // namespace

bool PlaceTitle(Project& project, Sequence& sequence, std::uint64_t trackId, Clip clip,
                std::uint64_t* reportId, bool addTrack, std::int32_t trackIndex, EditMode mode) {
    const auto place = [&](std::uint64_t target) {
        std::vector<ClipPlacement> placements{{target, clip, false, -1}};
        if (!ApplyPlacements(project, sequence, placements, mode, false, false)) return false;
        clip.id = placements.front().clip.id;
        return true;
    };
    if (addTrack) {
        const std::uint64_t target =
            (*command_detail::InsertTrack(project, sequence, TrackKind::Video, trackIndex))->id;
        if (!place(target)) return false;
    } else if (trackId != 0) {
        const Track* track = std::as_const(sequence).FindTrack(trackId);
        if (!track || (*track)->kind != TrackKind::Video || (*track)->locked || !place(trackId)) return false;
    } else {
        Track* row = command_detail::ResolveOverlayRow(project, sequence,
                                                       {{clip.timelineStart, clip.timelineDuration}});
        if (!row->Insert(clip)) return false;
    }
    if (reportId) *reportId = clip.id;
    return true;
}

ProjectCommandPtr AddTitle(std::uint64_t sequenceId, std::uint64_t trackId, std::int64_t time,
                           std::int64_t duration, TitlePreset preset, std::wstring text,
                           std::shared_ptr<std::uint64_t> clipIdSlot, bool addTrack, std::int32_t trackIndex,
                           EditMode mode) {
    return std::make_unique<SequenceEdit>(
        addTrack ? L"Add Track and Title" : L"Add Title", sequenceId,
        [=, text = std::move(text), clipIdSlot = std::move(clipIdSlot)](Project& project,
                                                                        Sequence& sequence) {
            Clip clip = NewTitleClip(project, sequence, time, duration,
                                     MakeTitle(preset, sequence->width, sequence->height, text));
            if (clip.timelineDuration <= 0) return EditResult::Refused;
            return PlaceTitle(project, sequence, trackId, std::move(clip), clipIdSlot.get(), addTrack,
                              trackIndex, mode)
                       ? EditResult::Changed
                       : EditResult::Refused;
        },
        true);
}

ProjectCommandPtr AddTitle(std::uint64_t sequenceId, std::uint64_t trackId, std::int64_t time,
                           std::int64_t duration, TitleText title,
                           std::shared_ptr<std::uint64_t> clipIdSlot) {
    return std::make_unique<SequenceEdit>(
        L"Add Title", sequenceId,
        [=, title = std::move(title), clipIdSlot = std::move(clipIdSlot)](Project& project,
                                                                          Sequence& sequence) {
            Clip clip = NewTitleClip(project, sequence, time, duration, title);
            if (clip.timelineDuration <= 0) return EditResult::Refused;
            return PlaceTitle(project, sequence, trackId, std::move(clip), clipIdSlot.get(), false, -1,
                              EditMode::Overwrite)
                       ? EditResult::Changed
                       : EditResult::Refused;
        },
        true);
}

ProjectCommandPtr SetTitleText(std::uint64_t sequenceId, std::uint64_t clipId, std::wstring text) {
    return FieldEdit(L"Edit Title Text", sequenceId, clipId, TitleEditField::Text, 0,
                     [text = std::move(text)](const Sequence&, Clip& clip) {
                         const std::wstring name = NameFor(text);
                         if (clip.title.text == text && clip.name == name) return EditResult::NothingChanged;
                         clip.title.text = text;
                         clip.name = name;
                         return EditResult::Changed;
                     });
}

ProjectCommandPtr SetTitleStyle(std::uint64_t sequenceId, std::uint64_t clipId, TitleText style) {
    return FieldEdit(L"Edit Title Style", sequenceId, clipId, TitleEditField::Style, 0,
                     [style = std::move(style)](const Sequence&, Clip& clip) {
                         TitleText title = style;
                         title.text = clip.title.text;
                         if (title == clip.title) return EditResult::NothingChanged;
                         clip.title = std::move(title);
                         return EditResult::Changed;
                     });
}

ProjectCommandPtr SetTitleAnimation(std::uint64_t sequenceId, std::uint64_t clipId, TitleAnimation animation,
                                    TitleAnimationEditField field) {
    return FieldEdit(L"Edit Title Animation", sequenceId, clipId, TitleEditField::Animation,
                     static_cast<std::uint32_t>(field),
                     [animation = std::move(animation)](const Sequence&, Clip& clip) {
                         if (clip.title.animation == animation) return EditResult::NothingChanged;
                         clip.title.animation = animation;
                         return EditResult::Changed;
                     });
}

ProjectCommandPtr UpdateTitle(std::uint64_t sequenceId, std::uint64_t clipId, std::int64_t duration,
                              TitlePreset preset, std::wstring text, TitleAnimation animation) {
    return UpdateEdit(
        sequenceId, clipId, duration,
        [preset, text = std::move(text), animation = std::move(animation)](const Sequence& sequence) {
            TitleText title = MakeTitle(preset, sequence->width, sequence->height, text);
            title.animation = animation;
            return title;
        },
        false);
}

ProjectCommandPtr UpdateTitle(std::uint64_t sequenceId, std::uint64_t clipId, std::int64_t duration,
                              TitleText title) {
    return UpdateEdit(
        sequenceId, clipId, duration, [title = std::move(title)](const Sequence&) { return title; }, true);
}

ProjectCommandPtr ApplyCaptionStyleToTitles(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds) {
    std::wstring label = L"Apply Caption Style to " + std::to_wstring(clipIds.size()) +
                         (clipIds.size() == 1 ? L" Title" : L" Titles");
    return std::make_unique<SequenceEdit>(
        std::move(label), sequenceId,
        [clipIds = std::move(clipIds)](Project& project, Sequence& sequence) {
            const CaptionStyle style = CaptionStyleFor(project, sequence);
            bool changed = false;
            bool skipped = false;
            for (std::uint64_t id : clipIds) {
                Track* track = sequence.FindTrackOfClip(id);
                const Clip* view = track ? std::as_const(*track).FindClip(id) : nullptr;
                if (!view || (*track)->locked) {
                    skipped = true;
                    continue;
                }
                if (view->kind != ClipKind::Title) continue;
                TitleText title = CaptionTitleFor(style, view->title.text, sequence->width, sequence->height);
                if (title == view->title) continue;
                track->FindClip(id)->title = std::move(title);
                changed = true;
            }
            if (changed) return EditResult::Changed;
            return skipped ? EditResult::Refused : EditResult::NothingChanged;
        },
        true);
}

}  // namespace kvr::project::commands
