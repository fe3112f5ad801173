#include "editor/project/commands/TranscriptTitles.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "editor/project/CaptionStyle.h"
#include "editor/project/Saturating.h"
#include "editor/project/TitleSpan.h"
#include "editor/project/commands/OverlayRow.h"

namespace kvr::project::commands {
namespace {

using command_detail::EditResult;
using command_detail::TickRange;

// The override's bold, italic and alignment on a copy of the style.
TitleText StyledFor(const TitleText& style, const TranscriptCueStyleOverride* override, std::wstring text) {
    TitleText title = style;
    title.text = std::move(text);
    if (!override) return title;
    if (override->bold.present) title.bold = override->bold.value;
    if (override->italic.present) title.italic = override->italic.value;
    if (override->align >= 1 && override->align <= 3)
        title.align = static_cast<TextAlign>(override->align - 1);
    return title;
}

struct CueTitle {
    Clip::TimelineSpan span;
    std::size_t cue = 0;
};

bool MakeTitles(Project& project, Sequence& sequence, std::uint64_t transcriptClipId, std::uint64_t trackId,
                const TitleText& style, std::optional<TickRange> range, bool enabled) {
    const Clip* found = std::as_const(sequence).FindClip(transcriptClipId);
    if (!found || found->kind != ClipKind::Transcript) return false;
    const Clip source = *found;
    const Track* target = std::as_const(sequence).FindTrack(trackId);
    const bool existing = target != nullptr;
    if (existing && ((*target)->kind != TrackKind::Video || (*target)->locked)) return false;
    if (!existing) trackId = (*command_detail::AppendTrack(project, sequence, TrackKind::Video))->id;

    const TranscriptRules rules = ResolveTranscriptRules(sequence, source.transcript);
    const TranscriptSegmentation segmentation = SegmentTranscriptDocument(source.transcript, rules);
    if (segmentation.cues.empty()) return false;
    const vy::Rational rate = sequence->frameRate;
    std::vector<CueTitle> titles;
    for (std::size_t i = 0; i < segmentation.cues.size(); ++i) {
        const TranscriptCueView& cue = segmentation.cues[i];
        Clip::TimelineSpan span = source.TimelineSpanForSource(cue.startTick, cue.endTick);
        if (range) {
            span.start = std::max(span.start, range->start);
            span.end = std::min(span.end, detail::SaturatingAdd(range->start, range->duration));
        }
        if (span.end <= span.start) continue;
        span = TitleSpanForCue(span, rate);
        if (span.end <= span.start) return false;
        if (range) {
            span.start = std::max(span.start, range->start);
            span.end = std::min(span.end, detail::SaturatingAdd(range->start, range->duration));
        }
        if (span.end > span.start) titles.push_back({span, i});
    }
    if (titles.empty()) return false;

    if (existing) {
        const Track& track = *std::as_const(sequence).FindTrack(trackId);
        for (const CueTitle& title : titles) {
            const TrackRange under = track.ClipRange(title.span.start, title.span.end);
            for (std::size_t p = under.first; p < under.last; ++p) {
                if (track.Clips()[p]->kind != ClipKind::Title) return false;
            }
        }
    }
    for (const CueTitle& title : titles) {
        const TranscriptCueView& cue = segmentation.cues[title.cue];
        Clip clip;
        clip.id = project.TakeId();
        clip.kind = ClipKind::Title;
        std::wstring text = CaptionLineText(CueText(segmentation.words, cue), rules);
        const TranscriptCueStyleOverride* override = TranscriptCueStyleAt(source.transcript, cue.startTick);
        clip.title = override && override->preset != 0
                         ? CaptionTitleFor(CaptionStyleForCue(BroadcastCaptionStyle(), override),
                                           std::move(text), sequence->width, sequence->height)
                         : StyledFor(style, override, std::move(text));
        clip.name = clip.title.text.empty() ? L"Title" : clip.title.text;
        clip.timelineStart = title.span.start;
        clip.timelineDuration = title.span.end - title.span.start;
        clip.sourceIn = 0;
        clip.sourceOut = clip.timelineDuration;
        clip.linkGroupId = 0;
        clip.enabled = enabled;
        Track& track = *sequence.FindTrack(trackId);
        if (existing) {
            track.Overwrite(clip, project.TakeId(), rate);
        } else if (!track.Insert(clip)) {
            return false;
        }
    }
    if (enabled && sequence->captionsEnabled) {
        const Track* row = CaptionRowFor(sequence);
        if (row && row->FindClip(transcriptClipId)) sequence.MutableData().captionsEnabled = false;
    }
    return true;
}

}  // namespace

bool MakeTitlesInto(Project& project, Sequence& sequence, std::uint64_t transcriptClipId,
                    std::uint64_t trackId, const TitleText& style) {
    return MakeTitles(project, sequence, transcriptClipId, trackId, style, std::nullopt, true);
}

bool MakeTitlesInto(Project& project, Sequence& sequence, std::uint64_t transcriptClipId,
                    std::uint64_t trackId, const TitleText& style, Clip::TimelineSpan span, bool enabled) {
    return MakeTitles(project, sequence, transcriptClipId, trackId, style,
                      TickRange{span.start, span.end - span.start}, enabled);
}

ProjectCommandPtr MakeTitlesFromTranscript(std::uint64_t sequenceId, std::uint64_t transcriptClipId,
                                           std::uint64_t trackId, TitleText style) {
    return std::make_unique<command_detail::SequenceEdit>(
        L"Make Titles", sequenceId,
        [transcriptClipId, trackId, style = std::move(style)](Project& project, Sequence& sequence) {
            return MakeTitlesInto(project, sequence, transcriptClipId, trackId, style) ? EditResult::Changed
                                                                                       : EditResult::Refused;
        },
        true);
}

}  // namespace kvr::project::commands
