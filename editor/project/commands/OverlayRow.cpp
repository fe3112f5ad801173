#include "editor/project/commands/OverlayRow.h"

#include <algorithm>

#include "editor/project/commands/EditCommand.h"

namespace kvr::project::command_detail {

Track* ResolveOverlayRow(Project& project, Sequence& sequence, const std::vector<TickRange>& ranges) {
    std::vector<Track>& video = sequence.TracksOfKind(TrackKind::Video);
    std::ptrdiff_t busy = -1;
    for (std::size_t i = 0; i < video.size(); ++i) {
        const bool occupied = std::any_of(ranges.begin(), ranges.end(), [&](const TickRange& range) {
            return range.duration > 0 && !video[i].IsRangeFree(range.start, range.duration, 0);
        });
        if (occupied) busy = static_cast<std::ptrdiff_t>(i);
    }
    if (busy < 0 && !video.empty()) {
        const auto& clips = video.front().Clips();
        if (std::any_of(clips.begin(), clips.end(),
                        [](const auto& clip) { return clip->kind != ClipKind::Title; }))
            busy = 0;
    }
    Track* first = nullptr;
    for (std::size_t i = static_cast<std::size_t>(busy + 1); i < video.size(); ++i) {
        if (video[i]->locked) continue;
        if (video[i]->id == sequence->activeVideoTrack) return &video[i];
        if (!first) first = &video[i];
    }
    return first ? first : AppendTrack(project, sequence, TrackKind::Video);
}

}  // namespace kvr::project::command_detail
