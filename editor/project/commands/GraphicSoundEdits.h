#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/project/GraphicSounds.h"
#include "editor/project/commands/EditCommand.h"

// Shipped sounds as media items and audio clips: sound effects, transition sounds, and the sound cues of
// graphic clips laid on audio tracks and tied to their graphic.
namespace kvr::project::commands {

// How a graphic clip's laid sounds sit, captured before an edit so that laying them again keeps the
// user's offset, track and unlinking.
struct GraphicCueLayout {
    bool found = false;         // some audio clip is hosted by the graphic clip
    bool linked = true;         // the first hosted clip shares the graphic clip's link group
    bool locked = false;        // some hosted clip lies on a locked track
    std::uint64_t trackId = 0;  // the first hosted clip's track
    std::int64_t offset = 0;    // ticks from where the plan puts the sounds

    bool operator==(const GraphicCueLayout&) const = default;
};

// One cue as planned: the sound's anchor lands on the timeline at `time`.
struct PlannedCue {
    const GraphicSoundAsset* sound = nullptr;  // never null in a plan
    std::string cueId;
    double gainDb = 0;
    std::int64_t time = 0;
};

// The media item that plays the sound (found by its file, else added to the root bin); 0 when the sound
// does not resolve to a file or the item found has no audio stream.
std::uint64_t EnsureBundledSoundMedia(Project& project, const GraphicSoundAsset& sound);
// Makes the clip an audio clip of the sound whose anchor frame lands at anchorTime, its head cut at 0.
bool FillBundledSoundClip(Project& project, const GraphicSoundAsset& sound, std::int64_t anchorTime,
                          Clip* clip);

GraphicCueLayout CaptureGraphicCueLayout(const Project& project, const Sequence& sequence,
                                         const Clip& graphicClip);
// The cues the graphic clip plays inside its span, in plan order.
std::vector<PlannedCue> PlanGraphicSoundCues(const Project& project, const Sequence& sequence,
                                             const Clip& graphicClip);
// Removes every clip the graphic clip hosts (locked tracks included) and lays the planned sounds anew.
void PlaceGraphicSoundCues(Project& project, Sequence& sequence, std::uint64_t graphicClipId,
                           const GraphicCueLayout& layout);
void PlaceGraphicSoundCues(Project& project, Sequence& sequence, std::uint64_t graphicClipId);

// A shipped sound on the first free unlocked audio track (a new one when none is free); the new clip's id
// goes into the slot.
ProjectCommandPtr AddSoundEffect(std::uint64_t sequenceId, std::string soundId, std::int64_t time,
                                 std::shared_ptr<std::uint64_t> clipIdSlot);
// An empty sound id removes the sound. Refused on audio crossfades.
ProjectCommandPtr SetTransitionSound(std::uint64_t sequenceId, std::uint64_t trackId,
                                     std::uint64_t transitionId, std::string soundId);

}  // namespace kvr::project::commands
