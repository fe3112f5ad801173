#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/project/EffectPreset.h"
#include "editor/project/commands/EditCommand.h"

// Changes of a clip's effect stack: adding, pasting, duplicating, removing, switching and reordering
// whole effects. Factories return null when their arguments alone show no edit can come of them.
namespace kvr::project::commands {

// Skips clips that are missing, on locked tracks, of the wrong domain or (for captions) unable to carry
// captions; captions and music visualizations refuse the whole list when any clip fails those tests or
// already holds four of the two.
ProjectCommandPtr AddEffect(std::uint64_t sequenceId, std::vector<std::uint64_t> clipIds, EffectType type);
// At most one anchor; see InsertPastedEffect.
ProjectCommandPtr PasteEffect(std::uint64_t sequenceId, Effect effect, std::vector<std::uint64_t> clipIds,
                              std::uint64_t beforeEffectId, std::uint64_t afterEffectId);
ProjectCommandPtr ApplyEffectPreset(std::uint64_t sequenceId, const EffectPreset& preset,
                                    std::vector<std::uint64_t> clipIds);
ProjectCommandPtr DuplicateEffect(std::uint64_t sequenceId, std::uint64_t clipId, std::uint64_t effectId);
ProjectCommandPtr RemoveEffect(std::uint64_t sequenceId, std::uint64_t clipId, std::uint64_t effectId);
ProjectCommandPtr SetEffectEnabled(std::uint64_t sequenceId, std::uint64_t clipId, std::uint64_t effectId,
                                   bool enabled);
// Only within the effect's own program-unit block.
ProjectCommandPtr MoveEffect(std::uint64_t sequenceId, std::uint64_t clipId, std::uint64_t effectId,
                             std::int32_t newIndex);

// Inserts a copy of the effect, under a fresh id each, into every listed clip that can take it. A mask
// binding the target clip has no mask for is dropped.
ProjectCommandPtr InsertEffectCopy(std::wstring label, std::uint64_t sequenceId, Effect effect,
                                   std::vector<std::uint64_t> clipIds, std::uint64_t beforeEffectId,
                                   std::uint64_t afterEffectId);
// Next to the anchor (before when beforeEffectId is given, else after afterEffectId) when the anchor is on
// the clip in the effect's program unit; otherwise at the end of that unit's block.
void InsertPastedEffect(Clip& clip, Effect effect, std::uint64_t beforeEffectId, std::uint64_t afterEffectId);

}  // namespace kvr::project::commands
