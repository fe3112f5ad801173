#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "editor/project/VisualizationStyle.h"
#include "editor/project/commands/EditCommand.h"

namespace kvr::project {

enum class EditMode : std::uint32_t { Overwrite = 0, Insert = 1 };

namespace commands {

// One clip to put on a track.
struct ClipPlacement {
    std::uint64_t trackId = 0;  // 0 when the clip goes onto a new track
    Clip clip;                  // id 0 takes a new id when placed
    bool onNewTrack = false;
    std::int32_t newTrackRow = -1;  // row of the request's rows; -1 = none
};

// Tracks to create before placing.
struct NewTrackRequest {
    struct Row {
        TrackKind kind = TrackKind::Video;
        std::int32_t index = 0;
    };

    TrackKind kind = TrackKind::Video;
    TrackKind pairedKind = TrackKind::Audio;
    bool paired = false;
    std::int32_t index = 0;
    std::int32_t pairedIndex = 0;
    std::vector<Row> rows;  // when not empty, replaces the four fields above
};

// Validates the placements as a whole, opens room in insert mode, links clips that belong together,
// frames new clips and places them; updates the placements as it goes. For use inside edit closures.
bool ApplyPlacements(Project& project, Sequence& sequence, std::vector<ClipPlacement>& placements,
                     EditMode mode, bool linkMatchingPairs, bool linkAll);

// Null when the placements cannot be valid whatever the document holds.
ProjectCommandPtr AddClips(std::uint64_t sequenceId, std::vector<ClipPlacement> placements, EditMode mode,
                           bool linkMatchingPairs, std::optional<NewTrackRequest> newTracks,
                           std::wstring label, bool linkAll);
ProjectCommandPtr AddClip(std::uint64_t sequenceId, std::uint64_t trackId, Clip clip, EditMode mode);

// The timeline length of a media range: 5 s for stills, the looped length for animated images.
std::int64_t MediaPlacementDuration(const MediaItem& media, std::int64_t in, std::int64_t out);

// The placements for a media range: its picture (or a visualization of its sound), then its sound.
std::vector<ClipPlacement> MakePlacements(const MediaItem& media, std::int64_t in, std::int64_t out,
                                          std::int64_t start, std::uint64_t videoTrackId,
                                          std::uint64_t audioTrackId, bool videoOnNewTrack,
                                          bool audioOnNewTrack, std::optional<VisualizationStyle> style,
                                          std::int32_t streamIndex, ClipKind streamKind,
                                          bool allAudioStreams);

}  // namespace commands

namespace command_detail {

// A new track of the kind at that position among its kind; last when the index is out of range.
Track* InsertTrack(Project& project, Sequence& sequence, TrackKind kind, std::int32_t index);
// Opens [start, start + length) on the unlocked target and sync-locked tracks.
void InsertGapOnRippleTracks(Project& project, Sequence& sequence,
                             const std::unordered_set<std::uint64_t>& targets, std::int64_t start,
                             std::int64_t length);
// A cut leaves both pieces of a clip with the same effect ids, which the sequence check refuses:
// the new piece takes fresh ones. Nothing happens when no clip has that id.
void GiveSplitPieceFreshEffectIds(Project& project, Track& track, std::uint64_t pieceId);

}  // namespace command_detail

}  // namespace kvr::project
