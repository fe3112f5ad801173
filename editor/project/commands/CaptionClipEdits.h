#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "editor/project/commands/EditCommand.h"

// Caption clips: clips on video tracks that show one transcript clip's cues in a caption style.
namespace kvr::project::commands {

// Where a new caption clip goes and how it is styled.
struct CaptionClipPlacement {
    std::uint64_t trackId = 0;             // an existing video track; ignored with newTrack
    bool newTrack = false;                 // append a video track for the clip
    std::uint64_t styleId = 0;             // a project caption style; 0 = the sequence's
    std::optional<CaptionStyle> newStyle;  // added to the project and used instead of styleId
};

// Over the transcript clip's frames (cut at the sequence's end), linked to it unless its track is locked.
// Live captions read from the same track are switched off. The new clip's id goes into the slot.
ProjectCommandPtr AddCaptionClip(std::uint64_t sequenceId, std::uint64_t transcriptClipId,
                                 CaptionClipPlacement placement, std::shared_ptr<std::uint64_t> clipIdSlot);
// Replaces the caption clip with titles for the cues where it and its transcript clip overlap.
ProjectCommandPtr ConvertCaptionClipToTitles(std::uint64_t sequenceId, std::uint64_t captionClipId);
// 0 follows the sequence's caption style.
ProjectCommandPtr SetCaptionClipStyle(std::uint64_t sequenceId, std::uint64_t captionClipId,
                                      std::uint64_t styleId);
ProjectCommandPtr SetCaptionClipSource(std::uint64_t sequenceId, std::uint64_t captionClipId,
                                       std::uint64_t transcriptClipId);

// The transcript clip a caption clip reads, or null.
const Clip* CaptionTranscriptOf(const Sequence& sequence, const Clip& clip);
// The caption clips of the video tracks that read the transcript clip, in track and clip order.
std::vector<std::uint64_t> CaptionClipsReading(const Sequence& sequence, std::uint64_t transcriptClipId);

}  // namespace kvr::project::commands
