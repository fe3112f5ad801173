#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/project/TitleLayout.h"
#include "editor/project/commands/ClipPlacement.h"
#include "editor/project/commands/EditCommand.h"

// Adding title clips and editing their text, look and animation. A title clip is named after its text,
// or "Title" when the text is empty.
namespace kvr::project::commands {

// Which animation setting an edit changes; only part of the key that merges a burst of edits.
enum class TitleAnimationEditField : std::uint32_t { Whole = 0, Switch = 1, Choice = 2 };

// A title of the layout preset at the frame holding the time (negative times start at 0), lasting the
// duration (5 s when 0 or less): on a new video track at the index when addTrack is set, else on the
// track, else on the overlay row above what occupies its span. The new clip's id goes into the slot.
ProjectCommandPtr AddTitle(std::uint64_t sequenceId, std::uint64_t trackId, std::int64_t time,
                           std::int64_t duration, TitlePreset preset, std::wstring text,
                           std::shared_ptr<std::uint64_t> clipIdSlot, bool addTrack, std::int32_t trackIndex,
                           EditMode mode);
ProjectCommandPtr AddTitle(std::uint64_t sequenceId, std::uint64_t trackId, std::int64_t time,
                           std::int64_t duration, TitleText title, std::shared_ptr<std::uint64_t> clipIdSlot);
// Bursts of edits of one clip and field merge into one step.
ProjectCommandPtr SetTitleText(std::uint64_t sequenceId, std::uint64_t clipId, std::wstring text);
// The record whole but for the text, which stays the clip's.
ProjectCommandPtr SetTitleStyle(std::uint64_t sequenceId, std::uint64_t clipId, TitleText style);
ProjectCommandPtr SetTitleAnimation(std::uint64_t sequenceId, std::uint64_t clipId, TitleAnimation animation,
                                    TitleAnimationEditField field);
// Text, look and duration (whole frames) together; the start stays.
ProjectCommandPtr UpdateTitle(std::uint64_t sequenceId, std::uint64_t clipId, std::int64_t duration,
                              TitlePreset preset, std::wstring text, TitleAnimation animation);
ProjectCommandPtr UpdateTitle(std::uint64_t sequenceId, std::uint64_t clipId, std::int64_t duration,
                              TitleText title);
// The sequence's caption look on each listed title, keeping its text.
ProjectCommandPtr ApplyCaptionStyleToTitles(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds);

// Places a new title clip as AddTitle describes; true when placed, with its id written to reportId.
bool PlaceTitle(Project& project, Sequence& sequence, std::uint64_t trackId, Clip clip,
                std::uint64_t* reportId, bool addTrack, std::int32_t trackIndex, EditMode mode);

}  // namespace kvr::project::commands
