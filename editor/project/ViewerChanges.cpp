#include "editor/project/ViewerChanges.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

namespace kvr::project {

namespace {

constexpr std::size_t kMaxProjectSequences = 128;
constexpr std::size_t kMaxVisitedSequences = 64;
constexpr std::size_t kMaxStackedSequences = 64;
constexpr std::size_t kMaxTracks = 256;
constexpr std::size_t kMaxClips = 4096;

PlaybackChangeSet WholeSequence(std::uint64_t id) {
    PlaybackChangeSet whole;
    whole.ranges.push_back(
        {id, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()});
    return whole;
}

bool PlaysSequence(const Project& project, const Clip& clip) {
    if (clip.sourceId == 0) return false;
    if (clip.kind == ClipKind::Nested) return true;
    return clip.kind == ClipKind::Audio && project.FindSequence(clip.sourceId) != nullptr;
}

}  // namespace

PlaybackChangeSet ChangesForViewer(const Project& project, std::uint64_t viewerSequenceId,
                                   const PlaybackChangeSet& changes) {
    if (viewerSequenceId == 0) return {};
    if (changes.all) return WholeSequence(viewerSequenceId);
    if (changes.ranges.empty()) return {};
    const bool allInViewer =
        std::all_of(changes.ranges.begin(), changes.ranges.end(),
                    [&](const auto& range) { return range.sequenceId == viewerSequenceId; });
    if (allInViewer) return changes;
    if (project.Sequences().size() > kMaxProjectSequences) return WholeSequence(viewerSequenceId);

    PlaybackChangeSet result;
    std::vector<std::uint64_t> stack{viewerSequenceId};
    std::unordered_set<std::uint64_t> visited;
    std::size_t tracksCounted = 0;
    std::size_t clipsCounted = 0;
    while (!stack.empty()) {
        const std::uint64_t id = stack.back();
        stack.pop_back();
        if (!visited.insert(id).second) continue;
        if (visited.size() > kMaxVisitedSequences) return WholeSequence(viewerSequenceId);
        const Sequence* sequence = project.FindSequence(id);
        if (!sequence) return WholeSequence(viewerSequenceId);
        for (const PlaybackChangeRange& range : changes.ranges) {
            if (range.sequenceId != id) continue;
            // A nested sequence the viewer shows has changed: its time maps into the viewer's in
            // ways this walk does not follow.
            if (id != viewerSequenceId) return WholeSequence(viewerSequenceId);
            result.ranges.push_back(range);
        }
        for (const auto* tracks :
             {&(*sequence)->videoTracks, &(*sequence)->audioTracks, &(*sequence)->transcriptTracks}) {
            for (const Track& track : *tracks) {
                if (!track) continue;
                if (++tracksCounted > kMaxTracks) return WholeSequence(viewerSequenceId);
                for (const auto& clip : *track->clips) {
                    if (++clipsCounted > kMaxClips) return WholeSequence(viewerSequenceId);
                    if (!clip || !PlaysSequence(project, *clip)) continue;
                    if (stack.size() >= kMaxStackedSequences) return WholeSequence(viewerSequenceId);
                    stack.push_back(clip->sourceId);
                }
            }
        }
    }
    return result;
}

}  // namespace kvr::project
