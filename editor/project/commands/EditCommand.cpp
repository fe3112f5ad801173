#include "editor/project/commands/EditCommand.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "editor/project/commands/LiveState.h"
#include "editor/project/commands/TrackChoices.h"

namespace kvr::project::command_detail {

namespace {

constexpr std::size_t kMaxTransitionsExamined = 256;
constexpr std::uint64_t kSequenceEditCost = 640;
constexpr std::uint64_t kRangeCost = 24;

PlaybackChangeSet AllChanged() {
    PlaybackChangeSet set;
    set.all = true;
    return set;
}

}  // namespace

SequenceEdit::SequenceEdit(std::wstring label, std::uint64_t sequenceId, Edit edit, bool affectsDerivedOutput)
    : changes(AllChanged()),
      label(std::move(label)),
      sequenceId(sequenceId),
      edit(std::move(edit)),
      affectsDerivedOutput(affectsDerivedOutput) {}

bool SequenceEdit::Apply(Project& project) {
    nothingToDo = false;
    Sequence* sequence = project.FindSequence(sequenceId);
    if (!sequence) return false;
    if (applied) {
        RestoreThroughHistory(*sequence, after, before);
        return true;
    }
    before = Capture(*sequence);
    changes = ClipPlaybackChanges(*sequence);
    const EditResult result = edit ? edit(project, *sequence) : EditResult::Refused;
    // The closure may have added sequences, so the handle is looked up again.
    sequence = project.FindSequence(sequenceId);
    if (!sequence) return false;
    if (result == EditResult::Changed) {
        for (Track* track : sequence->AllTracks()) track->ReanchorTransitions();
        DropBondsWithOneMember(*sequence);
        if (!sequence->CheckInvariants()) {
            Restore(*sequence, before);
            return false;
        }
        changes.Merge(ClipPlaybackChanges(*sequence));
        after = Capture(*sequence);
        applied = true;
        return true;
    }
    Restore(*sequence, before);
    nothingToDo = result == EditResult::NothingChanged;
    return false;
}

bool SequenceEdit::Revert(Project& project) {
    Sequence* sequence = project.FindSequence(sequenceId);
    if (!sequence) return false;
    RestoreThroughHistory(*sequence, before, after);
    return true;
}

std::uint64_t SequenceEdit::MemoryCost() const {
    return kSequenceEditCost + kRangeCost * static_cast<std::uint64_t>(changes.ranges.capacity());
}

SequenceEdit::Snapshot SequenceEdit::Capture(const Sequence& sequence) {
    const Sequence::Data& data = sequence.data();
    Snapshot snapshot;
    snapshot.videoTracks = data.videoTracks;
    snapshot.transcriptTracks = data.transcriptTracks;
    snapshot.audioTracks = data.audioTracks;
    snapshot.markers = data.markers;
    snapshot.transcriptGroups = data.transcriptGroups;
    snapshot.activeTracks = ChoicesOf(data).active;
    snapshot.transcriptLocale = data.transcriptLocale;
    snapshot.captionsEnabled = data.captionsEnabled;
    snapshot.captionSourceTrack = data.captionSourceTrack;
    snapshot.captionStyle = data.captionStyle;
    snapshot.readingRules = data.readingRules;
    snapshot.inPoint = data.inPoint;
    snapshot.outPoint = data.outPoint;
    snapshot.workAreaIn = data.workAreaIn;
    snapshot.workAreaOut = data.workAreaOut;
    return snapshot;
}

void SequenceEdit::Restore(Sequence& sequence, const Snapshot& snapshot) {
    Sequence::Data& data = sequence.MutableData();
    data.videoTracks = snapshot.videoTracks;
    data.transcriptTracks = snapshot.transcriptTracks;
    data.audioTracks = snapshot.audioTracks;
    data.markers = snapshot.markers;
    data.transcriptGroups = snapshot.transcriptGroups;
    const std::array<std::uint64_t*, 3> active = ActiveChoicesOf(data);
    for (std::size_t kind = 0; kind < 3; ++kind) *active[kind] = snapshot.activeTracks[kind];
    data.transcriptLocale = snapshot.transcriptLocale;
    data.captionsEnabled = snapshot.captionsEnabled;
    data.captionSourceTrack = snapshot.captionSourceTrack;
    data.captionStyle = snapshot.captionStyle;
    data.readingRules = snapshot.readingRules;
    data.inPoint = snapshot.inPoint;
    data.outPoint = snapshot.outPoint;
    data.workAreaIn = std::max<std::int64_t>(0, snapshot.workAreaIn);
    data.workAreaOut = std::max(data.workAreaIn, snapshot.workAreaOut);
}

void SequenceEdit::RestoreThroughHistory(Sequence& sequence, const Snapshot& target,
                                         const Snapshot& other) const {
    const Snapshot live = Capture(sequence);
    Restore(sequence, target);
    const auto view = [](const Snapshot& s) {
        return TrackChoiceView{{&s.videoTracks, &s.transcriptTracks, &s.audioTracks}, s.activeTracks};
    };
    KeepLiveChoices(sequence.MutableData(), view(other), view(live));
}

PlaybackChangeSet SequenceEdit::ClipPlaybackChanges(const Sequence& sequence) const {
    const std::uint64_t clipId = PlaybackClipId();
    if (clipId == 0) return AllChanged();
    PlaybackChangeSet set;
    const Track* track = sequence.FindTrackOfClip(clipId);
    const Clip* clip = track ? track->FindClip(clipId) : nullptr;
    if (clip && track->Transitions().size() <= kMaxTransitionsExamined) {
        std::int64_t start = clip->timelineStart;
        std::int64_t end = start + clip->timelineDuration;
        for (const Transition& transition : track->Transitions()) {
            if (transition.outgoingClipId != clipId && transition.incomingClipId != clipId) continue;
            start = std::min(start, transition.Start());
            end = std::max(end, transition.Start() + transition.duration);
        }
        if (start < end) {
            set.ranges.push_back({sequenceId, start, end});
            return set;
        }
    }
    set.ranges.push_back(
        {sequenceId, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()});
    return set;
}

ProjectEdit::ProjectEdit(std::wstring label, Edit edit, bool affectsDerivedOutput)
    : label(std::move(label)), edit(std::move(edit)), affectsDerivedOutput(affectsDerivedOutput) {}

void RestoreProjectSnapshot(Project& project, const Project& snapshot) {
    const std::uint64_t liveCounter = project.data().idCounter;
    project = snapshot;
    if (liveCounter > project.data().idCounter) project.AdoptId(liveCounter);
}

bool ProjectEdit::Apply(Project& project) {
    nothingToDo = false;
    if (applied) {
        RestoreThroughHistory(project, after, before);
        return true;
    }
    before = project;
    const EditResult result = edit ? edit(project) : EditResult::Refused;
    if (result == EditResult::Changed && project.CheckInvariants()) {
        after = project;
        applied = true;
        return true;
    }
    RestoreProjectSnapshot(project, before);
    nothingToDo = result == EditResult::NothingChanged;
    return false;
}

bool ProjectEdit::Revert(Project& project) {
    RestoreThroughHistory(project, before, after);
    return true;
}

void ProjectEdit::RestoreThroughHistory(Project& project, const Project& target, const Project& other) const {
    const Project live = project;
    RestoreProjectSnapshot(project, target);
    KeepLiveTrackChoices(project, other, live);
    KeepLiveOperationalMedia(project, other, live);
}

Track* AppendTrack(Project& project, Sequence& sequence, TrackKind kind) {
    Track* track = nullptr;
    if (kind == TrackKind::Video || kind == TrackKind::Audio || kind == TrackKind::Transcript) {
        const std::uint64_t id = project.TakeId();
        const std::wstring number = std::to_wstring(sequence.TracksOfKind(kind).size() + 1);
        switch (kind) {
            case TrackKind::Video:
                track = &sequence.AddVideoTrack(id, L"V" + number);
                break;
            case TrackKind::Audio:
                track = &sequence.AddAudioTrack(id, L"A" + number);
                break;
            default:
                track = &sequence.AddTranscriptTrack(id, L"Transcript " + number);
                break;
        }
    }
    sequence.NormalizeActiveTracks();
    return track;
}

}  // namespace kvr::project::command_detail
