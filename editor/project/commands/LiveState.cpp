#include "editor/project/commands/LiveState.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "editor/project/commands/TrackChoices.h"

namespace kvr::project::command_detail {

namespace {

// The item with the id, trying the same position first.
template <typename List, typename IdOf>
std::ptrdiff_t FindSamePlaceFirst(const List& list, std::size_t position, std::uint64_t id, IdOf&& idOf) {
    if (position < list.size() && idOf(list[position]) == id) return static_cast<std::ptrdiff_t>(position);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (idOf(list[i]) == id) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

const Sequence* Counterpart(const Project& project, std::size_t position, std::uint64_t id) {
    const std::vector<Sequence>& list = project.Sequences();
    const std::ptrdiff_t at = FindSamePlaceFirst(list, position, id, [](const Sequence& s) { return s->id; });
    return at < 0 ? nullptr : &list[static_cast<std::size_t>(at)];
}

const MediaItem* MediaCounterpart(const Project& project, std::size_t position, std::uint64_t id) {
    if (position < project.MediaCount() && project.MediaAt(position).id == id)
        return &project.MediaAt(position);
    return project.FindMedia(id);
}

bool SameSource(const MediaItem& a, const MediaItem& b) {
    return a.path == b.path && a.identityHigh == b.identityHigh && a.identityLow == b.identityLow &&
           a.fileSize == b.fileSize && a.sourceWriteStamp == b.sourceWriteStamp &&
           a.sourceChangeStamp == b.sourceChangeStamp;
}

}  // namespace

void KeepLiveTrackChoices(Sequence& restored, const Sequence& other, const Sequence& live) {
    if (!LiveTrackChoicesDiffer(restored, other, live)) return;
    Sequence::Data& data = restored.MutableData();
    KeepLiveChoices(data, ChoicesOf(other.data()), ChoicesOf(live.data()));
}

bool LiveTrackChoicesDiffer(const Sequence& restored, const Sequence& other, const Sequence& live) {
    return VisitLiveChoices(
        ChoicesOf(restored.data()), ChoicesOf(other.data()), ChoicesOf(live.data()),
        [](std::size_t, std::size_t, bool) { return true; }, [](std::size_t, std::uint64_t) { return true; });
}

void KeepLiveTrackChoices(Project& restored, const Project& other, const Project& live) {
    if (restored.data().sequences == live.data().sequences) return;
    std::vector<std::pair<std::size_t, std::uint64_t>> positions;
    const std::vector<Sequence>& sequences = restored.Sequences();
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const Sequence& sequence = sequences[i];
        const Sequence* liveSequence = Counterpart(live, i, sequence->id);
        if (!liveSequence || liveSequence->SharesDataWith(sequence)) continue;
        const Sequence* otherSequence = Counterpart(other, i, sequence->id);
        if (otherSequence && LiveTrackChoicesDiffer(sequence, *otherSequence, *liveSequence))
            positions.emplace_back(i, sequence->id);
    }
    if (positions.empty()) return;
    // Sequence lookups for writing copy the list, so positions and ids were taken first.
    for (const auto& [i, id] : positions) {
        const Sequence* liveSequence = Counterpart(live, i, id);
        const Sequence* otherSequence = Counterpart(other, i, id);
        Sequence* sequence = restored.FindSequence(id);
        if (sequence && liveSequence && otherSequence)
            KeepLiveTrackChoices(*sequence, *otherSequence, *liveSequence);
    }
}

void KeepLiveOperationalMedia(Project& restored, const Project& other, const Project& live) {
    if (restored.MediaCount() == 0) return;
    std::vector<std::uint64_t> ids;
    for (std::size_t i = 0; i < restored.MediaCount(); ++i) {
        const MediaItem& item = restored.MediaAt(i);
        const MediaItem* liveItem = MediaCounterpart(live, i, item.id);
        if (!liveItem || liveItem == &item) continue;
        const MediaItem* otherItem = MediaCounterpart(other, i, item.id);
        if (!otherItem || !SameSource(item, *otherItem)) continue;
        if (OperationalMediaNeedsLiveMerge(item, *otherItem, *liveItem)) ids.push_back(item.id);
    }
    for (const std::uint64_t id : ids) {
        const MediaItem* otherItem = other.FindMedia(id);
        const MediaItem* liveItem = live.FindMedia(id);
        MediaItem* item = restored.FindMedia(id);
        if (item && otherItem && liveItem) KeepLiveOperationalMediaFields(*item, *otherItem, *liveItem);
    }
}

}  // namespace kvr::project::command_detail
