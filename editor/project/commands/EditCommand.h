#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/project/PlaybackChangeSet.h"
#include "editor/project/Project.h"
#include "framework/core/Command.h"

namespace kvr::project {

using ProjectCommand = vy::Command<Project>;
using ProjectCommandPtr = std::unique_ptr<ProjectCommand>;

// Second base of commands that can say what they changed for playback.
class PlaybackScopedCommand {
public:
    virtual ~PlaybackScopedCommand() = default;
    virtual PlaybackChangeSet PlaybackChanges() const = 0;
};

namespace command_detail {

// What an edit closure did. Any other value counts as Refused.
enum class EditResult : std::int32_t { Refused = 0, Changed = 1, NothingChanged = 2 };

// An undoable edit of one sequence: the closure runs once on the live document; undo and redo put
// back snapshots of the sequence's tracks, markers and marks, keeping the user's live track choices.
class SequenceEdit : public ProjectCommand, public PlaybackScopedCommand {
public:
    using Edit = std::function<EditResult(Project&, Sequence&)>;

    struct Snapshot {
        std::vector<Track> videoTracks;
        std::vector<Track> transcriptTracks;
        std::vector<Track> audioTracks;
        std::shared_ptr<std::vector<Marker>> markers;
        std::shared_ptr<std::vector<TranscriptGroup>> transcriptGroups;
        std::array<std::uint64_t, 3> activeTracks{};  // video, transcript, audio
        std::wstring transcriptLocale;
        bool captionsEnabled = false;
        std::uint64_t captionSourceTrack = 0;
        std::uint64_t captionStyle = 0;
        std::optional<TranscriptRules> readingRules;
        std::int64_t inPoint = kUnsetTime;
        std::int64_t outPoint = kUnsetTime;
        std::int64_t workAreaIn = 0;
        std::int64_t workAreaOut = 0;
    };

    SequenceEdit(std::wstring label, std::uint64_t sequenceId, Edit edit, bool affectsDerivedOutput);

    const std::wstring& Label() const override { return label; }
    bool Apply(Project& project) override;
    bool Revert(Project& project) override;
    bool NothingToDo() const override { return nothingToDo; }
    bool AffectsDerivedOutput() const override { return affectsDerivedOutput; }
    std::uint64_t MemoryCost() const override;
    PlaybackChangeSet PlaybackChanges() const override { return changes; }
    // The one clip whose playback the edit changes; 0 when it is not limited to one clip.
    virtual std::uint64_t PlaybackClipId() const { return 0; }

    static Snapshot Capture(const Sequence& sequence);
    static void Restore(Sequence& sequence, const Snapshot& snapshot);
    // Restores target but keeps the track choices the user changed since, where other shows the
    // command left them alone.
    void RestoreThroughHistory(Sequence& sequence, const Snapshot& target, const Snapshot& other) const;
    PlaybackChangeSet ClipPlaybackChanges(const Sequence& sequence) const;

    PlaybackChangeSet changes;
    std::wstring label;
    std::uint64_t sequenceId = 0;
    Edit edit;
    bool applied = false;
    bool nothingToDo = false;
    bool affectsDerivedOutput = true;
    Snapshot before;
    Snapshot after;
};

// An undoable edit of the whole document, kept only when the document passes its invariants.
class ProjectEdit : public ProjectCommand {
public:
    using Edit = std::function<EditResult(Project&)>;

    ProjectEdit(std::wstring label, Edit edit, bool affectsDerivedOutput);

    const std::wstring& Label() const override { return label; }
    bool Apply(Project& project) override;
    bool Revert(Project& project) override;
    bool NothingToDo() const override { return nothingToDo; }
    bool AffectsDerivedOutput() const override { return affectsDerivedOutput; }

    void RestoreThroughHistory(Project& project, const Project& target, const Project& other) const;

    std::wstring label;
    Edit edit;
    bool applied = false;
    bool nothingToDo = false;
    bool affectsDerivedOutput = true;
    Project before;
    Project after;
};

// Puts a snapshot back without ever lowering the id counter below what the live document handed out.
void RestoreProjectSnapshot(Project& project, const Project& snapshot);

// A new track of the kind, named after its position ("V3", "A2", "Transcript 1"); null for a value
// outside the three kinds.
Track* AppendTrack(Project& project, Sequence& sequence, TrackKind kind);

}  // namespace command_detail

}  // namespace kvr::project
