#pragma once

#include <cstdint>

#include "editor/project/commands/EditCommand.h"

// Title clips made from a transcript's caption cues.
namespace kvr::project::commands {

// One enabled title per cue of the transcript clip on the video track (a new one when no track has the id),
// overwriting titles and refusing any other clip under them. Cues styled by a preset take the broadcast
// caption look with that preset; others take the style with the cue's bold, italic and alignment. False
// asks the caller to refuse the edit. Enabled titles switch off live captions read from the same clip.
bool MakeTitlesInto(Project& project, Sequence& sequence, std::uint64_t transcriptClipId,
                    std::uint64_t trackId, const TitleText& style);
// Only the parts of cues inside the span, with the titles' enabled flag given.
bool MakeTitlesInto(Project& project, Sequence& sequence, std::uint64_t transcriptClipId,
                    std::uint64_t trackId, const TitleText& style, Clip::TimelineSpan span, bool enabled);
ProjectCommandPtr MakeTitlesFromTranscript(std::uint64_t sequenceId, std::uint64_t transcriptClipId,
                                           std::uint64_t trackId, TitleText style);

}  // namespace kvr::project::commands
