#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editor/project/commands/EditCommand.h"

// Placing, changing, moving and removing transitions at cuts. Every transition is found by its track
// and its own id; a missing track or transition, or a locked track, refuses the edit.
namespace kvr::project::commands {

// At the frame holding the time, on the track (0: every targeted track) where it fits, with a
// constant-power crossfade on each audio track linked at the cut; a duration below one tick is one
// second. A sound id makes it a project edit, since the sound's media item may be added. A freeze phase
// outside 0..1 refuses.
ProjectCommandPtr AddTransition(std::uint64_t sequenceId, std::uint64_t trackId, std::int64_t time,
                                TransitionType type, std::int64_t duration, TransitionAlignment alignment,
                                std::string packageId, std::string soundId, std::optional<bool> freeze,
                                std::optional<double> freezePhase);
ProjectCommandPtr RemoveTransition(std::uint64_t sequenceId, std::uint64_t trackId,
                                   std::uint64_t transitionId);
// Whole frames; refused when the clips or media cannot carry the new length.
ProjectCommandPtr SetTransitionDuration(std::uint64_t sequenceId, std::uint64_t trackId,
                                        std::uint64_t transitionId, std::int64_t duration);
ProjectCommandPtr SetTransitionAlignment(std::uint64_t sequenceId, std::uint64_t trackId,
                                         std::uint64_t transitionId, TransitionAlignment alignment);
// Keeps duration and alignment; a smart transition needs a known package.
ProjectCommandPtr SetTransitionType(std::uint64_t sequenceId, std::uint64_t trackId,
                                    std::uint64_t transitionId, TransitionType type, std::string packageId);
ProjectCommandPtr SetTransitionFreeze(std::uint64_t sequenceId, std::uint64_t trackId,
                                      std::uint64_t transitionId, bool freeze, std::optional<double> phase);
ProjectCommandPtr SetTransitionFreezePhase(std::uint64_t sequenceId, std::uint64_t trackId,
                                           std::uint64_t transitionId, double phase);
// Clamped into the parameter's range as its static value; keys stay. A value that is not finite refuses.
ProjectCommandPtr SetTransitionParameter(std::uint64_t sequenceId, std::uint64_t trackId,
                                         std::uint64_t transitionId, std::wstring name, double value);
ProjectCommandPtr ResetTransitionParameters(std::uint64_t sequenceId, std::uint64_t trackId,
                                            std::uint64_t transitionId);
// To the frame holding the cut on the target track (0: the same track), shortened to what the media
// allow there.
ProjectCommandPtr MoveTransitionToCut(std::uint64_t sequenceId, std::uint64_t trackId,
                                      std::uint64_t transitionId, std::uint64_t targetTrackId,
                                      std::int64_t cut);

}  // namespace kvr::project::commands
